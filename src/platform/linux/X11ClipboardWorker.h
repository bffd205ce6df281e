#pragma once

#include "platform/linux/X11ClipboardOffer.h"
#include "platform/linux/X11ClipboardOwnerIdentifier.h"
#include "platform/linux/X11ClipboardSnapshot.h"
#include "platform/linux/X11SelectionLimits.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class X11ClipboardSession;
class X11SelectionConnection;

// The clipboard thread: its own X connection and an event loop that waits on nothing but that
// connection, its own deadlines and the application's writes. Snapshots are handed to
// `deliver` on this thread; the destructor stops the thread at once, and with it the thread
// that identifies the owners (with what `identify` makes).
class X11ClipboardWorker {
public:
    X11ClipboardWorker(X11SelectionLimits limits, std::function<void(X11ClipboardSnapshot)> deliver,
                       X11ClipboardOwnerIdentifier::MakeIdentify identify);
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
    int wakeFd_ = -1;
    std::thread thread_;
};
