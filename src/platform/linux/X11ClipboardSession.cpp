#include "platform/linux/X11ClipboardSession.h"

#include "platform/RichText.h"

#include "platform/linux/ClipboardThreadHold.h"
#include "platform/linux/X11ClipboardTargets.h"
#include "platform/linux/X11SelectionConnection.h"

#include <algorithm>
#include <utility>

X11ClipboardSession::X11ClipboardSession(X11SelectionConnection& connection,
                                         X11SelectionLimits limits,
                                         std::function<void(X11ClipboardSnapshot)> deliver)
    : connection_(connection),
      deliver_(std::move(deliver)),
      reader_(connection, limits,
              [this](X11SelectionReader::Targets targets) {
                  ClipboardThreadHold::at(ClipboardThreadHold::Place::offer);
                  this->deliver(X11ClipboardTargets::items(targets));
              }),
      server_(connection) {}

void X11ClipboardSession::begin() {
    if (connection_.initialOwner() != XCB_NONE) {
        ownerChanges_ = 1;
        read(connection_.initialOwner(), XCB_CURRENT_TIME);
    }
}

void X11ClipboardSession::read(xcb_window_t owner, xcb_timestamp_t time) {
    reader_.start(time);
    // The owner answers while it is identified.
    xcb_flush(connection_.xcb());
    owner_ = ownerReader_.identify(owner);
}

void X11ClipboardSession::handleEvent(const xcb_generic_event_t& event) {
    const uint8_t type = event.response_type & 0x7f;
    if (type == connection_.selectionNotifyEvent()) {
        ownerChanged(reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event));
        return;
    }
    switch (type) {
        case XCB_SELECTION_NOTIFY:
            reader_.handleSelectionNotify(
                reinterpret_cast<const xcb_selection_notify_event_t&>(event));
            break;
        case XCB_SELECTION_REQUEST:
            server_.handleSelectionRequest(
                reinterpret_cast<const xcb_selection_request_event_t&>(event));
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            reader_.handlePropertyNotify(notify);
            server_.handlePropertyNotify(notify);
            break;
        }
        default:
            // Errors about requestors that went away, and the selection-clear event, which the
            // owner notification already covers.
            break;
    }
}

void X11ClipboardSession::ownerChanged(const xcb_xfixes_selection_notify_event_t& event) {
    if (event.selection != connection_.clipboard()) {
        return;
    }
    const bool owned =
        event.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && event.owner != XCB_NONE;
    if (owned && event.owner == connection_.window()) {
        ++takeoversReported_;
        server_.setOwnershipTime(event.selection_timestamp);
        return;
    }
    if (takeoversReported_ < takeovers_) {
        return;
    }
    server_.stop();
    ++ownerChanges_;
    if (owned) {
        read(event.owner, event.selection_timestamp);
    } else {
        // The owner went away and left the clipboard empty.
        reader_.abandon();
        owner_ = {};
        deliver({});
    }
}

void X11ClipboardSession::deliver(QList<MemoryPasteboard::ItemContents> items) {
    deliver_(X11ClipboardSnapshot{ownerChanges_, writeSequence_, std::move(items),
                                  std::exchange(owner_, {})});
    ownerChanges_ = 0;
}

void X11ClipboardSession::offer(const X11ClipboardOffer& offer) {
    // Whatever the clipboard held before is replaced by the application's write.
    writeSequence_ = offer.writeSequence;
    reader_.abandon();
    owner_ = {};
    ownerChanges_ = 0;
    QList<QPair<xcb_atom_t, QByteArray>> targets;
    for (const auto& [name, bytes] : offer.targets) {
        targets.append({connection_.atom(name), bytes});
    }
    QList<xcb_atom_t> converted;
    for (const QString& name : offer.plainTextTargets) {
        converted.append(connection_.atom(name));
    }
    server_.serve(std::move(targets), std::move(converted), [rtf = offer.rtf] {
        ClipboardThreadHold::at(ClipboardThreadHold::Place::conversion);
        return RichText::plainTextFromRtf(rtf).value_or(QString()).toUtf8();
    });
}

std::optional<X11ClipboardSession::Clock::time_point> X11ClipboardSession::deadline() const {
    const auto reading = reader_.deadline();
    const auto serving = server_.deadline();
    if (reading && serving) {
        return std::min(*reading, *serving);
    }
    return reading ? reading : serving;
}

void X11ClipboardSession::handleTimeout(Clock::time_point now) {
    reader_.handleTimeout(now);
    server_.handleTimeout(now);
}
