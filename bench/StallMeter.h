#pragma once

#include <QtGlobal>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// When the whole machine stood still: a thread that sleeps 1 ms at a time and wakes more than
// 2 ms late saw a stall no work of the application caused (on a virtual machine all its CPUs pause
// together, tens of milliseconds at a time, and a timer of an idle event loop fires that late too).
class StallMeter {
public:
    StallMeter() : thread_([this] { run(); }) {}
    ~StallMeter() {
        stop_ = true;
        thread_.join();
    }
    StallMeter(const StallMeter&) = delete;
    StallMeter& operator=(const StallMeter&) = delete;

    // The steady clock the stalls are recorded in, in ns.
    static qint64 nowNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // The time in [from, to] (steady-clock ns) that fell in stalls, in ns.
    qint64 overlapNs(qint64 from, qint64 to) const {
        const std::lock_guard lock(mutex_);
        qint64 overlap = 0;
        for (const auto& [start, end] : stalls_) {
            overlap += std::max<qint64>(0, std::min(end, to) - std::max(start, from));
        }
        return overlap;
    }
    // The longest stall that ended after `from`, in ms.
    double longestSinceMs(qint64 from) const {
        const std::lock_guard lock(mutex_);
        qint64 longest = 0;
        for (const auto& [start, end] : stalls_) {
            if (end > from) {
                longest = std::max(longest, end - std::max(start, from));
            }
        }
        return double(longest) / 1e6;
    }

private:
    void run() {
        constexpr qint64 sleepNs = 1'000'000;
        qint64 last = StallMeter::nowNs();
        while (!stop_) {
            const timespec nap{0, sleepNs};
            nanosleep(&nap, nullptr);
            const qint64 now = StallMeter::nowNs();
            if (now - last > sleepNs + 2'000'000) {
                const std::lock_guard lock(mutex_);
                stalls_.emplace_back(last + sleepNs, now);
            }
            last = now;
        }
    }

    mutable std::mutex mutex_;
    std::vector<std::pair<qint64, qint64>> stalls_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
