#pragma once

#include "platform/linux/X11ClipboardOffer.h"
#include "platform/linux/X11ClipboardOwnerIdentifier.h"
#include "platform/linux/X11ClipboardSnapshot.h"
#include "platform/linux/X11SelectionLimits.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class X11ClipboardSession;
class X11SelectionConnection;

// The clipboard thread: its own X connection and an event loop that waits on nothing but that
// connection, its own deadlines and the application's writes. Snapshots are handed to
// `deliver` on this thread. This object owns the thread: stop() ends it within a bound, and
// whatever the thread owns in turn (the thread that identifies the owners, with what `identify`
// makes) is ended before it counts as stopped.
class X11ClipboardWorker {
public:
    using Clock = std::chrono::steady_clock;

    X11ClipboardWorker(X11SelectionLimits limits, std::function<void(X11ClipboardSnapshot)> deliver,
                       X11ClipboardOwnerIdentifier::MakeIdentify identify);
    // Stops the thread, waiting for it as long as it takes.
    ~X11ClipboardWorker();

    X11ClipboardWorker(const X11ClipboardWorker&) = delete;
    X11ClipboardWorker& operator=(const X11ClipboardWorker&) = delete;

    // Takes the clipboard for `offer` before it returns, so that other clients see the write
    // at once; the clipboard thread serves it. Waits on the X server only, never on a client.
    void offer(X11ClipboardOffer offer);
    // Adds targets to an offer made before, without taking the clipboard again.
    void add(X11ClipboardAddition addition);
    // Whether another client owned the clipboard when the worker connected.
    bool hasInitialOwner() const;
    // Asks the thread to stop and waits for it until `deadline`. True once it has ended (or
    // never ran); false when it is still busy (a read that blocks, a long conversion), in which
    // case it keeps running and may still use what it was given.
    bool stop(Clock::time_point deadline);

private:
    void run();
    void wake();

    void takeOffer(X11ClipboardSession& session);

    const X11SelectionLimits limits_;
    const std::function<void(X11ClipboardSnapshot)> deliver_;
    const X11ClipboardOwnerIdentifier::MakeIdentify identify_;
    const std::unique_ptr<X11SelectionConnection> connection_;
    std::mutex mutex_;
    // The latest write not yet taken up by the clipboard thread, and how many times the
    // selection was taken for writes in all.
    std::optional<X11ClipboardOffer> offer_;
    std::optional<X11ClipboardAddition> addition_;
    quint64 takeovers_ = 0;
    bool stopping_ = false;
    // Set by the thread as the very last thing it does, under the mutex.
    bool finished_ = false;
    std::condition_variable finishedChanged_;
    int wakeFd_ = -1;
    std::thread thread_;
};
