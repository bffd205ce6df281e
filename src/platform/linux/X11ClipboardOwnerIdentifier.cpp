#include "platform/linux/X11ClipboardOwnerIdentifier.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

namespace {

// Threads given up on that may still be alive at once: each is stuck in the kernel for a
// hostile or broken owner, and holds an X connection.
constexpr int mostAbandoned = 4;
// How long the destructor waits for a thread that is not stuck to end.
constexpr std::chrono::milliseconds stopWait{20};
// Threads given up on, of every identifier, that have not ended yet. Trivially destroyed, so
// valid until the process is gone.
constinit std::atomic<int> givenUpAlive{0};

}  // namespace

// What the identifying thread and its owner share; the thread keeps it alive when given up on.
struct X11ClipboardOwnerIdentifier::Channel {
    std::mutex mutex;
    std::condition_variable changed;
    struct Request {
        quint64 number;
        xcb_window_t owner;
        Clock::time_point asked;
    };
    std::optional<Request> request;
    std::optional<std::pair<quint64, X11ClipboardOwner>> result;
    // When the identification under way was asked for: its wait runs from then.
    std::optional<Clock::time_point> busySince;
    // Given up on, or stopping: the thread posts nothing more and ends after its current work.
    bool stopping = false;
    // Given up on, and counted among the threads given up on until it ends.
    bool abandoned = false;
    bool ended = false;
};

X11ClipboardOwnerIdentifier::X11ClipboardOwnerIdentifier(MakeIdentify make,
                                                         std::chrono::milliseconds wait)
    : make_(std::move(make)),
      wait_(wait),
      readyFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      abandoned_(std::make_shared<std::atomic<int>>(0)) {}

X11ClipboardOwnerIdentifier::~X11ClipboardOwnerIdentifier() {
    if (channel_) {
        std::unique_lock lock(channel_->mutex);
        channel_->stopping = true;
        channel_->changed.notify_all();
        const bool ended =
            channel_->changed.wait_for(lock, stopWait, [this] { return channel_->ended; });
        if (!ended) {
            channel_->abandoned = true;
            abandoned_->fetch_add(1);
            givenUpAlive.fetch_add(1);
        }
        lock.unlock();
        if (ended) {
            thread_.join();
        } else {
            // Stuck in a read: it uses only what it owns, and writes to readyFd_ no more.
            thread_.detach();
        }
    }
    if (readyFd_ >= 0) {
        close(readyFd_);
    }
}

void X11ClipboardOwnerIdentifier::startThread() {
    channel_ = std::make_shared<Channel>();
    thread_ = std::thread(
        [channel = channel_, identify = make_(), readyFd = readyFd_, abandoned = abandoned_] {
            std::unique_lock lock(channel->mutex);
            for (;;) {
                channel->changed.wait(lock, [&] { return channel->stopping || channel->request; });
                if (channel->stopping) {
                    break;
                }
                const auto [number, owner, asked] = *std::exchange(channel->request, std::nullopt);
                channel->busySince = asked;
                lock.unlock();
                X11ClipboardOwner identified = identify(owner);
                lock.lock();
                channel->busySince.reset();
                if (channel->stopping) {
                    break;
                }
                channel->result.emplace(number, std::move(identified));
                const uint64_t one = 1;
                // Under the lock: once its owner has set `stopping`, the descriptor may be closed.
                [[maybe_unused]] const ssize_t written = write(readyFd, &one, sizeof one);
            }
            channel->ended = true;
            if (channel->abandoned) {
                abandoned->fetch_sub(1);
                givenUpAlive.fetch_sub(1);
            }
            channel->changed.notify_all();
        });
}

void X11ClipboardOwnerIdentifier::abandonThread() {
    {
        const std::lock_guard lock(channel_->mutex);
        channel_->stopping = true;
        channel_->changed.notify_all();
        if (!channel_->ended) {
            channel_->abandoned = true;
            abandoned_->fetch_add(1);
            givenUpAlive.fetch_add(1);
        }
    }
    // One that ended meanwhile is only joined.
    if (channel_->abandoned) {
        thread_.detach();
    } else {
        thread_.join();
    }
    channel_.reset();
}

int X11ClipboardOwnerIdentifier::threadsGivenUpAlive() {
    return givenUpAlive.load();
}

std::optional<quint64> X11ClipboardOwnerIdentifier::start(xcb_window_t owner) {
    if (readyFd_ < 0) {
        return std::nullopt;
    }
    if (channel_) {
        std::unique_lock lock(channel_->mutex);
        const bool stuck = channel_->busySince && Clock::now() - *channel_->busySince >= wait_;
        lock.unlock();
        if (stuck) {
            abandonThread();
        }
    }
    if (!channel_) {
        if (abandoned_->load() >= mostAbandoned) {
            return std::nullopt;
        }
        startThread();
    }
    const std::lock_guard lock(channel_->mutex);
    channel_->request = Channel::Request{++lastNumber_, owner, Clock::now()};
    channel_->result.reset();
    channel_->changed.notify_all();
    return lastNumber_;
}

std::optional<X11ClipboardOwner> X11ClipboardOwnerIdentifier::take(quint64 number) {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(readyFd_, &count, sizeof count);
    if (!channel_) {
        return std::nullopt;
    }
    const std::lock_guard lock(channel_->mutex);
    if (!channel_->result || channel_->result->first != number) {
        return std::nullopt;
    }
    return std::exchange(channel_->result, std::nullopt)->second;
}
