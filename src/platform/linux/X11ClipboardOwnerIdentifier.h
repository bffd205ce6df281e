#pragma once

#include "platform/linux/X11ClipboardOwner.h"

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

// Identifies the CLIPBOARD's owners on a thread of its own, for the clipboard thread, which must
// never wait on a read that can block: /proc of a process in uninterruptible sleep, a hung mount
// in a process's root. The latest owner asked about is identified next; one asked about before
// it and not begun is dropped. An identification still running `wait` after it was asked for
// is given up on: its thread is left to end on its own, keeping everything it uses (its reader
// and X connection), and a new thread serves the next owner. Past a few threads given up on at
// once, owners are no longer identified, rather than piling up threads.
class X11ClipboardOwnerIdentifier {
public:
    using Clock = std::chrono::steady_clock;
    using Identify = std::function<X11ClipboardOwner(xcb_window_t)>;
    // Makes what one thread identifies with; the thread owns it alone.
    using MakeIdentify = std::function<Identify()>;

    X11ClipboardOwnerIdentifier(MakeIdentify make, std::chrono::milliseconds wait);
    // Stops the thread, waiting for it no more than a few milliseconds.
    ~X11ClipboardOwnerIdentifier();

    X11ClipboardOwnerIdentifier(const X11ClipboardOwnerIdentifier&) = delete;
    X11ClipboardOwnerIdentifier& operator=(const X11ClipboardOwnerIdentifier&) = delete;

    // Asks for `owner` to be identified, and returns the number its result will carry; none
    // when no thread can take it.
    std::optional<quint64> start(xcb_window_t owner);
    // Readable when a result is ready; to be polled with the clipboard connection.
    int readyFd() const { return readyFd_; }
    // The result for `number`, once there; clears the readiness.
    std::optional<X11ClipboardOwner> take(quint64 number);
    // How long an identification is waited for.
    std::chrono::milliseconds wait() const { return wait_; }
    // The threads given up on that have not ended yet.
    int abandonedThreads() const { return abandoned_->load(); }
    // The same for every identifier in the process, those already destroyed included: the end of
    // the process must not destroy what such a thread may still use.
    static int threadsGivenUpAlive();

private:
    struct Channel;
    void startThread();
    void abandonThread();

    const MakeIdentify make_;
    const std::chrono::milliseconds wait_;
    const int readyFd_;
    quint64 lastNumber_ = 0;
    std::shared_ptr<Channel> channel_;
    std::thread thread_;
    const std::shared_ptr<std::atomic<int>> abandoned_;
};
