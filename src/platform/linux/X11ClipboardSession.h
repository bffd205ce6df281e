#pragma once

#include "platform/MemoryPasteboard.h"
#include "platform/linux/X11ClipboardOffer.h"
#include "platform/linux/X11ClipboardOwnerIdentifier.h"
#include "platform/linux/X11ClipboardSnapshot.h"
#include "platform/linux/X11SelectionLimits.h"
#include "platform/linux/X11SelectionReader.h"
#include "platform/linux/X11SelectionServer.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QList>

#include <chrono>
#include <functional>
#include <optional>

class X11SelectionConnection;

// The CLIPBOARD as the clipboard thread sees it: counts the changes of owner, reads each new
// owner's offer into a snapshot, and owns the selection for what the application writes.
class X11ClipboardSession {
public:
    using Clock = std::chrono::steady_clock;

    // Owners are identified by what `identify` makes, on threads of their own.
    X11ClipboardSession(X11SelectionConnection& connection, X11SelectionLimits limits,
                        std::function<void(X11ClipboardSnapshot)> deliver,
                        X11ClipboardOwnerIdentifier::MakeIdentify identify);

    // Reads the owner found at start, which counts as one change.
    void begin();
    void handleEvent(const xcb_generic_event_t& event);
    // Serves the application's write.
    void offer(const X11ClipboardOffer& offer);
    // Adds targets to the application's write being served, if it is still that write.
    void add(const X11ClipboardAddition& addition);
    // How many times the application has taken the selection so far.
    void setTakeovers(quint64 takeovers) { takeovers_ = takeovers; }
    std::optional<Clock::time_point> deadline() const;
    void handleTimeout(Clock::time_point now);
    // Readable when an owner's identification is done; then handleIdentified() takes it.
    int identifiedFd() const { return identifier_.readyFd(); }
    void handleIdentified();

private:
    void ownerChanged(const xcb_xfixes_selection_notify_event_t& event);
    // Starts reading what `owner` offers and learns who it is, while it is still there.
    void read(xcb_window_t owner, xcb_timestamp_t time);
    // What an owner offered, read in full.
    struct Contents {
        QList<MemoryPasteboard::ItemContents> items;
        QList<MemoryPasteboard::ItemNotes> notes;
    };
    void deliver(Contents contents);
    void deliverNow(Contents contents);
    // No identification or snapshot waits any more.
    void forgetOwner();
    // Whether a snapshot of `items` is the window manager taking back, with nothing in it, the
    // clipboard its owner just left: no copy, and no change.
    bool isEmptyReclaim(const QList<MemoryPasteboard::ItemContents>& items) const;

    X11SelectionConnection& connection_;
    const std::function<void(X11ClipboardSnapshot)> deliver_;
    X11SelectionReader reader_;
    X11SelectionServer server_;
    X11ClipboardOwnerIdentifier identifier_;
    // The owner of the read under way, once identified; until then the identification's
    // number and when the snapshot stops waiting for it.
    X11ClipboardOwner owner_;
    std::optional<quint64> identifying_;
    Clock::time_point identifyingUntil_;
    // A snapshot read in full that waits for its owner's identification.
    std::optional<Contents> held_;
    int ownerChanges_ = 0;
    quint64 writeSequence_ = 0;
    // The application's takeovers of the selection, and how many of them the server has
    // reported back. While one is under way, any other owner reported held the selection
    // before it.
    quint64 takeovers_ = 0;
    quint64 takeoversReported_ = 0;
    // The server time the owner went away at, while no copy has been recorded since; and
    // whether the owner of the read under way took the clipboard right after.
    std::optional<xcb_timestamp_t> vacatedAt_;
    bool reclaim_ = false;
};
