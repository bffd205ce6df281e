/*
 * Watches the CLIPBOARD on the clipboard thread by combining a reader of other owners' offers, a
 * server for the application's own writes and an owner identifier that runs on threads of its own.
 * An XFixes owner change starts a read and an identification together. The read's contents wait in
 * held_ until the owner is known or identifyingUntil_ passes, and deliverNow then hands on a
 * snapshot with the owner changes counted since the last one. An owner leaving records vacatedAt_,
 * so that an empty re-claim by the window manager soon after is dropped rather than recorded as a
 * copy.
 */
#include "platform/linux/X11ClipboardSession.h"

#include "platform/RichText.h"

#include "platform/linux/ClipboardThreadHold.h"
#include "platform/linux/X11ClipboardTargets.h"
#include "platform/linux/X11SelectionConnection.h"

#include <algorithm>
#include <utility>

namespace {

// A window manager takes the clipboard back within a millisecond or two of its owner's exit
// (XWayland's does, twice); a copy made by hand comes later.
constexpr xcb_timestamp_t reclaimWindowMs = 500;

}  // namespace

// The reader's callback turns the fetched targets into items and notes, then passes them through
// deliver() so they can wait for the owner's identification.
X11ClipboardSession::X11ClipboardSession(X11SelectionConnection& connection,
                                         X11SelectionLimits limits,
                                         std::function<void(X11ClipboardSnapshot)> deliver,
                                         X11ClipboardOwnerIdentifier::MakeIdentify identify)
    : connection_(connection),
      deliver_(std::move(deliver)),
      reader_(connection, limits,
              [this](X11SelectionReader::Targets targets) {
                  ClipboardThreadHold::at(ClipboardThreadHold::Place::offer);
                  this->deliver(
                      {X11ClipboardTargets::items(targets), X11ClipboardTargets::notes(targets)});
              }),
      server_(connection),
      identifier_(std::move(identify), limits.ownerWait) {}

void X11ClipboardSession::begin() {
    // The owner found at start has no selection timestamp, so the read asks with XCB_CURRENT_TIME.
    if (connection_.initialOwner() != XCB_NONE) {
        ownerChanges_ = 1;
        read(connection_.initialOwner(), XCB_CURRENT_TIME);
    }
}

void X11ClipboardSession::read(xcb_window_t owner, xcb_timestamp_t time) {
    reader_.start(time);
    xcb_flush(connection_.xcb());
    // Asked at once, while a short-lived owner is still there; identified while it answers.
    forgetOwner();
    identifying_ = identifier_.start(owner);
    // A snapshot read before this time waits for the owner; after it, the snapshot goes out
    // without one.
    identifyingUntil_ = Clock::now() + identifier_.wait();
}

void X11ClipboardSession::forgetOwner() {
    owner_ = {};
    identifying_.reset();
    held_.reset();
}

void X11ClipboardSession::handleIdentified() {
    if (!identifying_) {
        identifier_.take(0);
        return;
    }
    std::optional<X11ClipboardOwner> owner = identifier_.take(*identifying_);
    // This identification has no owner yet, so a held snapshot keeps waiting until
    // identifyingUntil_.
    if (!owner) {
        return;
    }
    owner_ = std::move(*owner);
    identifying_.reset();
    // The contents were read before the owner was known, so they go out now, together with that
    // owner.
    if (held_) {
        deliverNow(*std::exchange(held_, std::nullopt));
    }
}

void X11ClipboardSession::handleEvent(const xcb_generic_event_t& event) {
    // The top bit only marks an event sent by another client. The XFixes event number is assigned
    // at run time, so it is checked before the switch.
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
    // Our own takeover is not a change of owner: it is counted as reported and gives the server
    // its ownership time.
    if (owned && event.owner == connection_.window()) {
        ++takeoversReported_;
        server_.setOwnershipTime(event.selection_timestamp);
        return;
    }
    // Example: takeovers_ 2 and reported 1 means the application's second takeover is still in
    // flight, so this owner held the selection before it and is ignored.
    if (takeoversReported_ < takeovers_) {
        return;
    }
    server_.stop();
    ++ownerChanges_;
    if (owned) {
        // Example: vacated at server time 1000 and claimed at 1300 gives 300, which is within 500,
        // so this is a reclaim; a claim at 1600 is not.
        reclaim_ = vacatedAt_ && event.timestamp - *vacatedAt_ <= reclaimWindowMs;
        read(event.owner, event.selection_timestamp);
    } else {
        // The owner went away and left the clipboard empty.
        reader_.abandon();
        forgetOwner();
        deliverNow({});
        // This is set after deliverNow, because deliverNow clears vacatedAt_.
        vacatedAt_ = event.timestamp;
    }
}

void X11ClipboardSession::deliver(Contents contents) {
    // Contents wait only while an identification is pending and its time has not run out;
    // otherwise they go out without an owner.
    if (identifying_ && Clock::now() < identifyingUntil_) {
        held_ = std::move(contents);
        return;
    }
    identifying_.reset();
    deliverNow(std::move(contents));
}

void X11ClipboardSession::deliverNow(Contents contents) {
    if (isEmptyReclaim(contents.items)) {
        // The clipboard stays empty, as its owner left it, for a re-claim that may follow.
        owner_ = {};
        // The vacating change was already delivered as the empty snapshot, so the reclaim's change
        // is not counted toward the next one.
        ownerChanges_ = 0;
        return;
    }
    vacatedAt_.reset();
    reclaim_ = false;
    // owner_ is emptied as it is handed on, so a later snapshot never inherits it.
    deliver_(X11ClipboardSnapshot{ownerChanges_, writeSequence_, std::move(contents.items),
                                  std::exchange(owner_, {}), std::move(contents.notes)});
    ownerChanges_ = 0;
}

bool X11ClipboardSession::isEmptyReclaim(const QList<MemoryPasteboard::ItemContents>& items) const {
    // An application copying an empty string is a copy all the same.
    if (!reclaim_ || !owner_.windowManager) {
        return false;
    }
    // This holds only if every type of every item has text and that text is empty; a type with no
    // text, such as a binary one, keeps the snapshot.
    return std::all_of(items.begin(), items.end(), [](const MemoryPasteboard::ItemContents& item) {
        return std::all_of(item.begin(), item.end(),
                           [](const auto& type) { return type.second && type.second->isEmpty(); });
    });
}

void X11ClipboardSession::offer(const X11ClipboardOffer& offer) {
    // Whatever the clipboard held before is replaced by the application's write.
    writeSequence_ = offer.writeSequence;
    reader_.abandon();
    forgetOwner();
    ownerChanges_ = 0;
    vacatedAt_.reset();
    reclaim_ = false;
    QList<QPair<xcb_atom_t, QByteArray>> targets;
    for (const auto& [name, bytes] : offer.targets) {
        targets.append({connection_.atom(name), bytes});
    }
    QList<xcb_atom_t> converted;
    for (const QString& name : offer.plainTextTargets) {
        converted.append(connection_.atom(name));
    }
    // Plain-text targets are answered on request by converting the offer's RTF, which the lambda
    // captures by value.
    server_.serve(std::move(targets), std::move(converted),
                  [rtf = offer.rtf]() -> std::optional<QByteArray> {
                      ClipboardThreadHold::at(ClipboardThreadHold::Place::conversion);
                      const std::optional<QString> text =
                          RichText::plainTextFromRtf(rtf, RichText::DataBounds{});
                      return text ? std::optional<QByteArray>(text->toUtf8()) : std::nullopt;
                  });
}

void X11ClipboardSession::add(const X11ClipboardAddition& addition) {
    // An addition meant for an earlier write is dropped.
    if (addition.writeSequence != writeSequence_) {
        return;
    }
    QList<QPair<xcb_atom_t, QByteArray>> targets;
    for (const auto& [name, bytes] : addition.targets) {
        targets.append({connection_.atom(name), bytes});
    }
    server_.add(std::move(targets));
}

std::optional<X11ClipboardSession::Clock::time_point> X11ClipboardSession::deadline() const {
    std::optional<Clock::time_point> reading = reader_.deadline();
    // A held snapshot must wake the loop by identifyingUntil_ even when the read itself has no
    // deadline.
    if (held_) {
        reading = reading ? std::min(*reading, identifyingUntil_) : identifyingUntil_;
    }
    const auto serving = server_.deadline();
    if (reading && serving) {
        return std::min(*reading, *serving);
    }
    return reading ? reading : serving;
}

void X11ClipboardSession::handleTimeout(Clock::time_point now) {
    if (held_ && now >= identifyingUntil_) {
        // The owner's identification is stuck: the copy is recorded without it, and the window
        // list names its source.
        identifying_.reset();
        deliverNow(*std::exchange(held_, std::nullopt));
    }
    reader_.handleTimeout(now);
    server_.handleTimeout(now);
}
