#include "platform/linux/X11ClipboardWorker.h"

#include "platform/linux/X11ClipboardSession.h"
#include "platform/linux/X11SelectionConnection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QDebug>

#include <cstdint>
#include <cstdio>

X11ClipboardWorker::X11ClipboardWorker(X11SelectionLimits limits,
                                       std::function<void(X11ClipboardSnapshot)> deliver,
                                       X11ClipboardOwnerIdentifier::MakeIdentify identify)
    : limits_(limits),
      deliver_(std::move(deliver)),
      identify_(std::move(identify)),
      connection_(X11SelectionConnection::open()),
      wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!connection_ || wakeFd_ < 0) {
        qWarning("Keepsnap cannot reach the X display: the clipboard is not watched.");
        return;
    }
    thread_ = std::thread([this] {
        run();
        const std::lock_guard lock(mutex_);
        finished_ = true;
        finishedChanged_.notify_all();
    });
}

bool X11ClipboardWorker::hasInitialOwner() const {
    return connection_ && connection_->initialOwner() != XCB_NONE;
}

X11ClipboardWorker::~X11ClipboardWorker() {
    stop(Clock::time_point::max());
    if (wakeFd_ >= 0) {
        close(wakeFd_);
    }
}

bool X11ClipboardWorker::stop(Clock::time_point deadline) {
    if (!thread_.joinable()) {
        return true;
    }
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        wake();
        if (deadline == Clock::time_point::max()) {
            finishedChanged_.wait(lock, [this] { return finished_; });
        } else if (!finishedChanged_.wait_until(lock, deadline, [this] { return finished_; })) {
            return false;
        }
    }
    thread_.join();
    return true;
}

void X11ClipboardWorker::offer(X11ClipboardOffer offer) {
    if (!thread_.joinable()) {
        return;
    }
    {
        // The offer is in place before the takeover, so that the clipboard thread has it by
        // the time the first request for it arrives.
        const std::lock_guard lock(mutex_);
        offer_ = std::move(offer);
        ++takeovers_;
        xcb_set_selection_owner(connection_->xcb(), connection_->window(), connection_->clipboard(),
                                XCB_CURRENT_TIME);
        xcb_flush(connection_->xcb());
    }
    wake();
}

void X11ClipboardWorker::add(X11ClipboardAddition addition) {
    if (!thread_.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        addition_ = std::move(addition);
    }
    wake();
}

void X11ClipboardWorker::wake() {
    const uint64_t one = 1;
    // Never blocks: the counter of an eventfd has room for far more wake-ups than can happen.
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

void X11ClipboardWorker::takeOffer(X11ClipboardSession& session) {
    std::optional<X11ClipboardOffer> offer;
    std::optional<X11ClipboardAddition> addition;
    {
        const std::lock_guard lock(mutex_);
        offer.swap(offer_);
        addition.swap(addition_);
        session.setTakeovers(takeovers_);
    }
    if (offer) {
        session.offer(*offer);
    }
    // After the offer it belongs to, when both came in one turn.
    if (addition) {
        session.add(*addition);
    }
}

void X11ClipboardWorker::run() {
    X11ClipboardSession session(*connection_, limits_, deliver_, identify_);
    // A write made meanwhile is taken up next, and replaces what was there at start.
    session.begin();
    xcb_connection_t* const xcb = connection_->xcb();
    pollfd watched[] = {{xcb_get_file_descriptor(xcb), POLLIN, 0},
                        {wakeFd_, POLLIN, 0},
                        {session.identifiedFd(), POLLIN, 0}};
    for (;;) {
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
        }
        takeOffer(session);
        session.handleIdentified();
        session.handleTimeout(X11ClipboardSession::Clock::now());
        xcb_flush(xcb);
        // Every event xcb has read, including those it queued while waiting for a reply or
        // flushing: after this loop nothing talks to the server before the wait. A write made
        // meanwhile is taken up first, since the events after its takeover concern it.
        while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(xcb)}) {
            takeOffer(session);
            session.handleEvent(*event);
        }
        if (connection_->failed()) {
            // Not through Qt's logging: the X server going away also makes Qt end the process,
            // whose exit may be destroying Qt's static objects right now.
            std::fputs(
                "Keepsnap lost its connection to the X display: the clipboard is not watched.\n",
                stderr);
            return;
        }

        int timeout = -1;
        if (const auto deadline = session.deadline()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                *deadline - X11ClipboardSession::Clock::now());
            timeout = int(std::max<std::chrono::milliseconds::rep>(0, left.count()));
        }
        poll(watched, 3, timeout);
        if ((watched[1].revents & POLLIN) != 0) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(wakeFd_, &count, sizeof count);
        }
    }
}
