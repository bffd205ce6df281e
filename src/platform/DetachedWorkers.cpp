#include "platform/DetachedWorkers.h"

#include <cstdio>
#include <unistd.h>

void DetachedWorkers::exitNowIfBusy(int code) {
    if (running_.load() > 0) {
        std::fflush(nullptr);
        _exit(code);
    }
}
