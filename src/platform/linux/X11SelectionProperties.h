#pragma once

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <optional>

#include <QtGlobal>

class X11SelectionConnection;

// The properties of the reader's window that owners put their answers in. Each request gets
// one whose last transfer is over, so that a late answer to a request given up never lands
// where a read is waiting. A transfer given up is ended politely: what a late owner writes is
// deleted unread, and a transfer in increments is drained to its end, so that the owner, which
// waits for each deletion, is soon free to serve others. A few properties used again and
// again rather than a new one each time: the server never frees an atom.
class X11SelectionProperties {
public:
    using Clock = std::chrono::steady_clock;

    // `partWait`: how long a drained owner may take over its next part before the property is
    // counted free again.
    X11SelectionProperties(X11SelectionConnection& connection, std::chrono::milliseconds partWait);

    // A property for a new request, empty: one whose transfer is over, else the one given up
    // longest ago.
    xcb_atom_t take();
    // The transfer into `property` ended as the protocol asks.
    void release(xcb_atom_t property);
    // The transfer into `property` is given up. `incremental`: the owner is sending it in
    // increments and waits for each part to be deleted.
    void giveUp(xcb_atom_t property, bool incremental);
    // Deletes what an owner writes into a property not in use; false for the property in use
    // and any other.
    bool handlePropertyNotify(const xcb_property_notify_event_t& event);

    // What `property` held, by type and size in bytes, now deleted unread; none when it held
    // nothing.
    struct Deleted {
        xcb_atom_t type;
        qint64 bytes;
    };
    std::optional<Deleted> deleteUnread(xcb_atom_t property);

private:
    enum class State { free, inUse, givenUp, draining };
    struct Slot {
        xcb_atom_t atom = XCB_NONE;
        State state = State::free;
        // When the slot was last given up, or its drain last heard from the owner.
        Clock::time_point since;
    };

    // Deletes the property unread, and learns from its type and size where its transfer is.
    void drain(Slot& slot);
    Slot* find(xcb_atom_t property);

    X11SelectionConnection& connection_;
    const std::chrono::milliseconds partWait_;
    static constexpr int count = 8;
    std::array<Slot, count> slots_;
    int next_ = 0;
};
