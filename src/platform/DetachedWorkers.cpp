#include "platform/DetachedWorkers.h"

#include <QThreadPool>

#include <unistd.h>
#include <chrono>
#include <cstdio>

bool DetachedWorkers::waitUntilIdle(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono_literals;
    // Qt's own pool is waited for when the application goes, without a bound.
    const auto busy = [] {
        const QThreadPool* const pool = QThreadPool::globalInstance();
        return running_.load() > 0 || (pool != nullptr && pool->activeThreadCount() > 0);
    };
    while (busy()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void DetachedWorkers::exitNowIfBusy(int code) {
    using namespace std::chrono_literals;
    constexpr auto patience = 100ms;  // most work ends within a few milliseconds
    if (!waitUntilIdle(std::chrono::steady_clock::now() + patience)) {
        std::fflush(nullptr);
        _exit(code);
    }
}
