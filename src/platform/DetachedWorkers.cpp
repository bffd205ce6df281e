#include "platform/DetachedWorkers.h"

#include <unistd.h>
#include <chrono>
#include <cstdio>

void DetachedWorkers::exitNowIfBusy(int code) {
    using namespace std::chrono_literals;
    constexpr auto patience = 100ms;  // most work ends within a few milliseconds
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (running_.load() > 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fflush(nullptr);
            _exit(code);
        }
        std::this_thread::sleep_for(1ms);
    }
}
