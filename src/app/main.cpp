#include <cstdio>

int main() {
    std::fputs("Keepsnap's window is not built yet.\n", stderr);
    return 1;
}
