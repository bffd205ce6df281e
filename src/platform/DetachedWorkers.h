#pragma once

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

// Runs work that may take long, or block for ever in a read, on threads of its own that nothing
// joins: the owner does not wait for them, and quitting waits a moment at most (Qt's global
// thread pool is waited for without a bound when the application ends, so it is not used). Each
// result is handed to `deliver` on the context's thread while the owner lives; once the owner is
// gone, results are dropped and the work still running is asked to stop through its stop token.
class DetachedWorkers {
public:
    // `context` owns this object: results are delivered through its event loop.
    explicit DetachedWorkers(QObject* context) : shared_(std::make_shared<Shared>(context)) {}
    ~DetachedWorkers() {
        const std::lock_guard lock(shared_->mutex);
        shared_->context = nullptr;
        shared_->stop.request_stop();
    }
    DetachedWorkers(const DetachedWorkers&) = delete;
    DetachedWorkers& operator=(const DetachedWorkers&) = delete;

    // Waits until no work runs anywhere, neither here nor in Qt's global pool (a temporary
    // file's removal), or until `deadline`; true when all of it finished. Work still running
    // may be stuck in a read that blocks, and may use the static objects a normal exit destroys
    // (Qt's MIME database, its plugin loaders).
    static bool waitUntilIdle(std::chrono::steady_clock::time_point deadline);
    // For the end of a main() with no other threads to stop: waits a moment for work still
    // running anywhere, and when some does not finish, ends the process with `code` at once.
    // Otherwise returns, and the process ends as usual.
    static void exitNowIfBusy(int code);

    // Runs `work(stop_token)` on a new thread, then `deliver(result)` on the context's thread.
    // What `work` gives must be safe to hand to that thread (a QObject moved to it, for one).
    // When the system can make no thread, the work is not done and nothing is delivered.
    template <class Work, class Deliver>
    void run(Work work, Deliver deliver) {
        running_.fetch_add(1);
        try {
            start(std::move(work), std::move(deliver));
        } catch (const std::system_error&) {
            running_.fetch_sub(1);
        }
    }

private:
    template <class Work, class Deliver>
    void start(Work work, Deliver deliver) {
        std::thread([shared = shared_, work = std::move(work),
                     deliver = std::move(deliver)]() mutable {
            const Finished finished;  // last of all, when the result is gone too
            auto result = work(shared->stop.get_token());
            const std::lock_guard lock(shared->mutex);
            if (shared->context == nullptr) {
                return;  // the result goes with this thread
            }
            // The owner cannot go while the lock is held; a call posted just before it goes is
            // removed with the context's other posted events.
            QMetaObject::invokeMethod(
                shared->context,
                [shared, deliver = std::move(deliver), result = std::move(result)]() mutable {
                    if (shared->context != nullptr) {
                        deliver(std::move(result));
                    }
                },
                Qt::QueuedConnection);
        }).detach();
    }

    static inline std::atomic<int> running_{0};
    // Counts a worker out when it has delivered or dropped its result.
    struct Finished {
        ~Finished() { running_.fetch_sub(1); }
    };

    struct Shared {
        explicit Shared(QObject* context) : context(context) {}
        std::mutex mutex;
        QObject* context;
        std::stop_source stop;
    };
    std::shared_ptr<Shared> shared_;
};
