#include "platform/DetachedWorkers.h"

#include <QThreadPool>

#include <unistd.h>
#include <chrono>
#include <cstdio>

void DetachedWorkers::exitNowIfBusy(int code) {
    using namespace std::chrono_literals;
    constexpr auto patience = 100ms;  // most work ends within a few milliseconds
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // Qt's own pool (a temporary file's removal) is waited for when the application goes.
    const auto busy = [] {
        return running_.load() > 0 || QThreadPool::globalInstance()->activeThreadCount() > 0;
    };
    while (busy()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fflush(nullptr);
            _exit(code);
        }
        std::this_thread::sleep_for(1ms);
    }
}
