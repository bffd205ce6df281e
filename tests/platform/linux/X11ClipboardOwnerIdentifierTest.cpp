// Owners are identified off the clipboard thread: an identification stuck in a read is given up
// on, and never holds the next owner's, nor the identifier's end.

#include "platform/linux/X11ClipboardOwnerIdentifier.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Holds every identification of an owner listed in `stuck` until opened, as a read of a
// process in uninterruptible sleep would. Shared with the threads, which may outlive the test's
// identifier.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int waiting = 0;

    void pass() {
        std::unique_lock lock(mutex);
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        --waiting;
    }
    bool waitForWaiting(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return waiting >= count; });
    }
    void release() {
        const std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// Each thread's identify: names the owner by its window number, held at the gate for windows
// from 1000 on. `token` lives as long as some thread keeps what it identifies with.
X11ClipboardOwnerIdentifier::MakeIdentify identifying(const std::shared_ptr<Gate>& gate,
                                                      const std::shared_ptr<int>& token) {
    return [gate, token] {
        return [gate, token](xcb_window_t owner) {
            if (owner >= 1000) {
                gate->pass();
            }
            X11ClipboardOwner identified;
            identified.kind = X11ClipboardOwner::Kind::process;
            identified.ownsWindows = owner % 2 == 1;
            return identified;
        };
    };
}

// Waits for the identifier's result `number`, polling its descriptor as the clipboard thread does.
std::optional<X11ClipboardOwner> result(X11ClipboardOwnerIdentifier& identifier, quint64 number,
                                        int polls = 50) {
    for (int i = 0; i < polls; ++i) {
        pollfd ready{identifier.readyFd(), POLLIN, 0};
        poll(&ready, 1, 100);
        if (auto owner = identifier.take(number)) {
            return owner;
        }
    }
    return std::nullopt;
}

template <class Predicate>
bool eventually(Predicate done) {
    for (int i = 0; i < 500 && !done(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

TEST(X11ClipboardOwnerIdentifier, EachOwnerIsIdentifiedUnderItsNumber) {
    const auto gate = std::make_shared<Gate>();
    X11ClipboardOwnerIdentifier identifier(identifying(gate, std::make_shared<int>()), 1000ms);
    for (const xcb_window_t owner : {xcb_window_t(3), xcb_window_t(4)}) {
        const std::optional<quint64> number = identifier.start(owner);
        ASSERT_TRUE(number);
        const std::optional<X11ClipboardOwner> identified = result(identifier, *number);
        ASSERT_TRUE(identified);
        EXPECT_EQ(identified->ownsWindows, owner % 2 == 1);
        // Taken once.
        EXPECT_FALSE(identifier.take(*number));
    }
}

TEST(X11ClipboardOwnerIdentifier, AStuckIdentificationIsGivenUpOnAndTheNextOwnerIsIdentified) {
    const auto gate = std::make_shared<Gate>();
    const auto token = std::make_shared<int>();
    {
        X11ClipboardOwnerIdentifier identifier(identifying(gate, token), 50ms);
        const std::optional<quint64> stuck = identifier.start(1001);
        ASSERT_TRUE(stuck && gate->waitForWaiting(1));
        std::this_thread::sleep_for(60ms);  // past the wait
        const std::optional<quint64> next = identifier.start(5);
        ASSERT_TRUE(next);
        EXPECT_EQ(identifier.abandonedThreads(), 1);
        const std::optional<X11ClipboardOwner> identified = result(identifier, *next);
        ASSERT_TRUE(identified);
        EXPECT_TRUE(identified->ownsWindows);
        EXPECT_FALSE(identifier.take(*stuck));

        // The stuck thread ends once its read returns, and posts nothing.
        gate->release();
        EXPECT_TRUE(eventually([&] { return identifier.abandonedThreads() == 0; }));
        EXPECT_FALSE(result(identifier, *stuck, 3));
    }
    // Every thread has let go of what it identified with.
    EXPECT_TRUE(eventually([&] { return token.use_count() == 1; }));
}

TEST(X11ClipboardOwnerIdentifier, ABusyIdentificationWithinItsWaitIsNotGivenUpOn) {
    const auto gate = std::make_shared<Gate>();
    X11ClipboardOwnerIdentifier identifier(identifying(gate, std::make_shared<int>()), 10s);
    ASSERT_TRUE(identifier.start(1001));
    ASSERT_TRUE(gate->waitForWaiting(1));
    // Waits for the thread, and replaces nothing but a request not yet begun.
    const std::optional<quint64> queued = identifier.start(6);
    const std::optional<quint64> latest = identifier.start(7);
    ASSERT_TRUE(queued && latest);
    EXPECT_EQ(identifier.abandonedThreads(), 0);
    gate->release();
    const std::optional<X11ClipboardOwner> identified = result(identifier, *latest);
    ASSERT_TRUE(identified);
    EXPECT_TRUE(identified->ownsWindows);
    EXPECT_FALSE(identifier.take(*queued));
}

TEST(X11ClipboardOwnerIdentifier, PastAFewStuckThreadsOwnersGoUnidentified) {
    const auto gate = std::make_shared<Gate>();
    const auto token = std::make_shared<int>();
    {
        X11ClipboardOwnerIdentifier identifier(identifying(gate, token), 20ms);
        int stuck = 0;
        std::optional<quint64> number;
        while ((number = identifier.start(xcb_window_t(1000 + stuck))) && stuck < 100) {
            ++stuck;
            ASSERT_TRUE(gate->waitForWaiting(stuck));
            std::this_thread::sleep_for(30ms);
        }
        EXPECT_FALSE(number);
        EXPECT_EQ(identifier.abandonedThreads(), stuck);
        EXPECT_LT(stuck, 10);
    }
    gate->release();
    EXPECT_TRUE(eventually([&] { return token.use_count() == 1; }));
}

TEST(X11ClipboardOwnerIdentifier, ItsEndDoesNotWaitForAThreadStuckInARead) {
    const auto gate = std::make_shared<Gate>();
    const auto token = std::make_shared<int>();
    {
        X11ClipboardOwnerIdentifier identifier(identifying(gate, token), 10s);
        ASSERT_TRUE(identifier.start(1001));
        ASSERT_TRUE(gate->waitForWaiting(1));
    }
    // The thread carries on with what it owns, and lets it go when its read returns.
    EXPECT_GT(token.use_count(), 1);
    gate->release();
    EXPECT_TRUE(eventually([&] { return token.use_count() == 1; }));
}

}  // namespace
