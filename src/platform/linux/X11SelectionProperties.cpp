#include "platform/linux/X11SelectionProperties.h"

#include "platform/linux/X11SelectionConnection.h"
#include "platform/linux/XcbReply.h"

#include <QString>

#include <algorithm>
#include <tuple>

X11SelectionProperties::X11SelectionProperties(X11SelectionConnection& connection,
                                               std::chrono::milliseconds partWait)
    : connection_(connection), partWait_(partWait) {
    for (int i = 0; i < count; ++i) {
        slots_[i].atom = connection_.atom(QStringLiteral("KEEPSNAP_SELECTION_%1").arg(i));
    }
}

xcb_atom_t X11SelectionProperties::take() {
    const Clock::time_point now = Clock::now();
    // The next free one in turn, so that successive transfers use different properties.
    Slot* chosen = nullptr;
    for (int i = 0; i < count && chosen == nullptr; ++i) {
        Slot& slot = slots_[(next_ + i) % count];
        if (slot.state == State::free) {
            chosen = &slot;
        }
    }
    if (chosen == nullptr) {
        // All given up: the one whose owner has been silent longest, a drain still under way
        // only when there is nothing else.
        const auto rank = [&](const Slot& slot) {
            const bool active = slot.state == State::draining && now - slot.since < partWait_;
            return std::tuple(slot.state == State::inUse, active, slot.since);
        };
        chosen =
            &*std::min_element(slots_.begin(), slots_.end(),
                               [&](const Slot& a, const Slot& b) { return rank(a) < rank(b); });
    }
    next_ = int(chosen - slots_.data() + 1) % count;
    chosen->state = State::inUse;
    xcb_delete_property(connection_.xcb(), connection_.window(), chosen->atom);
    return chosen->atom;
}

void X11SelectionProperties::release(xcb_atom_t property) {
    if (Slot* slot = find(property)) {
        slot->state = State::free;
    }
}

void X11SelectionProperties::giveUp(xcb_atom_t property, bool incremental) {
    Slot* slot = find(property);
    if (slot == nullptr) {
        return;
    }
    slot->state = incremental ? State::draining : State::givenUp;
    slot->since = Clock::now();
    // An answer may be there unread, the first of a transfer in increments among them: its
    // owner waits for the deletion.
    drain(*slot);
}

bool X11SelectionProperties::handlePropertyNotify(const xcb_property_notify_event_t& event) {
    if (event.window != connection_.window() || event.state != XCB_PROPERTY_NEW_VALUE) {
        return false;
    }
    Slot* slot = find(event.atom);
    if (slot == nullptr || slot->state == State::inUse) {
        return false;
    }
    drain(*slot);
    return true;
}

std::optional<X11SelectionProperties::Deleted> X11SelectionProperties::deleteUnread(
    xcb_atom_t property) {
    // Its type and size only, then gone: the contents never cross the connection.
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection_.xcb(), 0, connection_.window(), property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
    xcb_delete_property(connection_.xcb(), connection_.window(), property);
    xcb_flush(connection_.xcb());
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_.xcb(), cookie, nullptr));
    if (!reply || reply->type == XCB_NONE) {
        return std::nullopt;
    }
    return Deleted{reply->type, qint64(reply->bytes_after)};
}

void X11SelectionProperties::drain(Slot& slot) {
    const std::optional<Deleted> deleted = deleteUnread(slot.atom);
    if (!deleted) {
        return;  // nothing was written since
    }
    if (deleted->type == connection_.atom(QStringLiteral("INCR"))) {
        // A transfer in increments begins: each part is deleted in turn until the empty one.
        slot.state = State::draining;
        slot.since = Clock::now();
    } else if (slot.state == State::draining && deleted->bytes > 0) {
        slot.since = Clock::now();
    } else if (slot.state != State::free) {
        // A late answer whole, or the empty part that ends a transfer in increments.
        slot.state = State::free;
    }
}

X11SelectionProperties::Slot* X11SelectionProperties::find(xcb_atom_t property) {
    const auto found = std::find_if(slots_.begin(), slots_.end(),
                                    [&](const Slot& slot) { return slot.atom == property; });
    return found == slots_.end() ? nullptr : &*found;
}
