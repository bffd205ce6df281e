#include "platform/DetachedWorkers.h"

#include <unistd.h>
#include <cstdio>

void DetachedWorkers::exitNowIfBusy(int code) {
    if (running_.load() > 0) {
        std::fflush(nullptr);
        _exit(code);
    }
}
