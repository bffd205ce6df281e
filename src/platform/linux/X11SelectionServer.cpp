/*
 * Answers other clients' requests for the CLIPBOARD from the targets that serve and add hold,
 * writing each answer into the requestor's property and then sending it the notify. Contents that
 * fit in partBytes_ go in one property write. Larger ones start an INCR transfer kept in
 * transfers_: handlePropertyNotify advances it each time the requestor deletes the property, and
 * handleTimeout drops it once its deadline passes. Converted targets make their bytes only when
 * first asked for, through convertOnce, which moves them into targets_. The event loop must call
 * deadline and handleTimeout, and must pass the property events of watched requestor windows to
 * handlePropertyNotify.
 */
#include "platform/linux/X11SelectionServer.h"

#include "platform/linux/X11SelectionAnswer.h"
#include "platform/linux/X11SelectionConnection.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// A requestor that takes no part of a transfer for this long has gone away.
constexpr auto requestorWait = std::chrono::seconds(5);
// Larger contents go in increments of this size: a request of a few MiB would hold up the
// server for every other client while it is copied.
constexpr qsizetype largestPart = 256 * 1024;

// Server times wrap around after 49 days; compare them as the protocol does.
bool earlier(xcb_timestamp_t a, xcb_timestamp_t b) {
    // The difference is read as signed: with a = 5 and b = 0xfffffff0, a - b wraps to 21, so a
    // counts as later, not earlier.
    return int32_t(a - b) < 0;
}

}  // namespace

// A part never exceeds what one property write on this connection can carry, so partBytes_ is the
// smaller of 256 KiB and the connection's maximum.
X11SelectionServer::X11SelectionServer(X11SelectionConnection& connection)
    : connection_(connection),
      partBytes_(std::min(largestPart, qsizetype(connection.maximumPropertyBytes()))) {}

void X11SelectionServer::serve(QList<QPair<xcb_atom_t, QByteArray>> targets,
                               QList<xcb_atom_t> converted,
                               std::function<std::optional<QByteArray>()> convert) {
    targets_ = std::move(targets);
    // Without a convert function the converted targets are dropped, so TARGETS never lists a
    // target that nothing could make.
    converted_ = convert ? std::move(converted) : QList<xcb_atom_t>();
    convert_ = std::move(convert);
    serving_ = true;
}

void X11SelectionServer::add(QList<QPair<xcb_atom_t, QByteArray>> targets) {
    // Nothing is added unless serving. A target already in targets_, or still waiting in
    // converted_, keeps its place and bytes. A duplicate within `targets` itself is kept once, and
    // the first one wins.
    if (!serving_) {
        return;
    }
    for (auto& [atom, bytes] : targets) {
        const bool served =
            converted_.contains(atom) ||
            std::any_of(targets_.cbegin(), targets_.cend(),
                        [atom = atom](const auto& entry) { return entry.first == atom; });
        if (!served) {
            targets_.append({atom, std::move(bytes)});
        }
    }
}

void X11SelectionServer::stop() {
    // transfers_ is left as it is, so parts of a transfer under way keep going out through
    // handlePropertyNotify.
    serving_ = false;
    targets_.clear();
    converted_.clear();
    convert_ = {};
}

void X11SelectionServer::convertOnce() {
    // Once for all the converted targets: they share their bytes.
    const std::optional<QByteArray> bytes = std::exchange(convert_, {})();
    for (const xcb_atom_t atom : std::exchange(converted_, {})) {
        if (bytes) {
            targets_.append({atom, *bytes});
        }
    }
}

// Every request gets exactly one notify: it names the property on success and None on refusal,
// which covers requests while not serving, stale ones and those for another selection.
void X11SelectionServer::handleSelectionRequest(const xcb_selection_request_event_t& request) {
    // Obsolete requestors name no property: the target stands for it.
    const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
    // A request made before the application became the owner asks for someone else's data.
    const bool current = request.time == XCB_CURRENT_TIME || ownershipTime_ == XCB_CURRENT_TIME ||
                         !earlier(request.time, ownershipTime_);
    bool converted = false;
    if (serving_ && current && request.selection == connection_.clipboard()) {
        // MULTIPLE is served only when the requestor named a property, because its list of pairs
        // is read from that property.
        converted =
            request.target == connection_.atom(QStringLiteral("MULTIPLE"))
                ? request.property != XCB_NONE && convertMultiple(request.requestor, property)
                : convert(request.requestor, request.target, property, true);
    }
    answerSelectionRequest(connection_.xcb(), request, converted ? property : xcb_atom_t(XCB_NONE));
    // Flushing sends the property change and the notify to the server now, instead of leaving them
    // in xcb's output buffer.
    xcb_flush(connection_.xcb());
}

// Writes the answer for one target into `property` on `requestor` and returns whether the
// requestor may read it. A false return means the target is refused.
bool X11SelectionServer::convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property,
                                 bool incrementsAllowed) {
    xcb_connection_t* const xcb = connection_.xcb();
    if (target == connection_.atom(QStringLiteral("TARGETS"))) {
        // TARGETS lists itself, TIMESTAMP and MULTIPLE first, then the served targets in order,
        // then any converted targets not yet made.
        QList<xcb_atom_t> atoms{target, connection_.atom(QStringLiteral("TIMESTAMP")),
                                connection_.atom(QStringLiteral("MULTIPLE"))};
        for (const auto& [offered, data] : targets_) {
            atoms.append(offered);
        }
        atoms.append(converted_);
        xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.constData());
        return true;
    }
    if (target == connection_.atom(QStringLiteral("TIMESTAMP"))) {
        // This is CURRENT_TIME until setOwnershipTime has been called.
        const uint32_t time = ownershipTime_;
        xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32,
                            1, &time);
        return true;
    }
    // Making the converted bytes here appends them to targets_, so the lookup below finds them. If
    // convert made nothing, the lookup fails and the target is refused.
    if (converted_.contains(target)) {
        convertOnce();
    }
    const auto offered = std::find_if(targets_.cbegin(), targets_.cend(),
                                      [&](const auto& entry) { return entry.first == target; });
    if (offered == targets_.cend()) {
        return false;
    }
    const QByteArray& data = offered->second;
    // A new request on the same property replaces a transfer under way.
    const auto previous = std::find_if(transfers_.begin(), transfers_.end(), [&](const auto& t) {
        return t.requestor == requestor && t.property == property;
    });
    if (previous != transfers_.end()) {
        endTransfer(previous);
    }
    // A size equal to partBytes_ still fits in one write: with 256 KiB parts, 262144 bytes go at
    // once and 262145 start INCR.
    if (data.size() <= partBytes_) {
        xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, requestor, property, target, 8,
                            uint32_t(data.size()), data.constData());
        return true;
    }
    // Inside MULTIPLE increments are off, so a large target is refused here.
    if (!incrementsAllowed) {
        return false;
    }
    // The requestor's deletion of the INCR property asks for the first part.
    watchRequestor(requestor, true);
    // The INCR value announces the size, clamped to what 32 bits hold. The transfer itself still
    // sends all of data.
    const uint32_t size =
        uint32_t(std::min<qsizetype>(data.size(), std::numeric_limits<uint32_t>::max()));
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, requestor, property,
                        connection_.atom(QStringLiteral("INCR")), 32, 1, &size);
    // sent starts at 0. The requestor has requestorWait to delete the INCR property before the
    // transfer is dropped.
    transfers_.push_back({requestor, property, target, data, 0, Clock::now() + requestorWait});
    return true;
}

bool X11SelectionServer::convertMultiple(xcb_window_t requestor, xcb_atom_t property) {
    // Reads the requestor's list of target and property pairs, up to 1024 32-bit values. It is
    // rewritten in place and keeps the property's own type. Returns false only when the list
    // cannot be read or is not in 32-bit units.
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_.xcb(),
                               xcb_get_property(connection_.xcb(), 0, requestor, property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                               nullptr));
    if (!reply || reply->format != 32) {
        return false;
    }
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length counts bytes, so dividing by 4 gives the number of atoms. A trailing odd
    // atom is written back untouched.
    QList<xcb_atom_t> pairs(values, values + xcb_get_property_value_length(reply.get()) / 4);
    const xcb_atom_t multiple = connection_.atom(QStringLiteral("MULTIPLE"));
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
        // Conversions in increments inside MULTIPLE are not worth their bookkeeping: a target
        // that would need one is marked as failed, and the requestor asks for it alone.
        if (pairs[i] == multiple || !convert(requestor, pairs[i], pairs[i + 1], false)) {
            pairs[i] = XCB_NONE;
        }
    }
    xcb_change_property(connection_.xcb(), XCB_PROP_MODE_REPLACE, requestor, property, reply->type,
                        32, uint32_t(pairs.size()), pairs.constData());
    return true;
}

// Only a deletion of a property that belongs to a transfer advances it. Each deletion sends the
// next part of at most partBytes_ and restarts the requestor's wait.
void X11SelectionServer::handlePropertyNotify(const xcb_property_notify_event_t& event) {
    if (event.state != XCB_PROPERTY_DELETE) {
        return;
    }
    const auto transfer = std::find_if(transfers_.begin(), transfers_.end(), [&](const auto& t) {
        return t.requestor == event.window && t.property == event.atom;
    });
    if (transfer == transfers_.end()) {
        return;
    }
    // The requestor took the previous part; an empty part tells it the transfer is over.
    const qsizetype part = std::min(partBytes_, transfer->data.size() - transfer->sent);
    xcb_change_property(connection_.xcb(), XCB_PROP_MODE_REPLACE, transfer->requestor,
                        transfer->property, transfer->type, 8, uint32_t(part),
                        transfer->data.constData() + transfer->sent);
    if (part == 0) {
        endTransfer(transfer);
    } else {
        transfer->sent += part;
        transfer->deadline = Clock::now() + requestorWait;
    }
    xcb_flush(connection_.xcb());
}

// Returns nullopt when no transfer is under way, so the loop need not wake for the server.
std::optional<X11SelectionServer::Clock::time_point> X11SelectionServer::deadline() const {
    const auto earliest =
        std::min_element(transfers_.begin(), transfers_.end(),
                         [](const auto& a, const auto& b) { return a.deadline < b.deadline; });
    if (earliest == transfers_.end()) {
        return std::nullopt;
    }
    return earliest->deadline;
}

void X11SelectionServer::handleTimeout(Clock::time_point now) {
    // Drops every transfer whose deadline has passed, without telling its requestor. The flush
    // sends the event-mask changes made by endTransfer.
    for (auto transfer = transfers_.begin(); transfer != transfers_.end();) {
        if (transfer->deadline <= now) {
            transfer = endTransfer(transfer);
        } else {
            ++transfer;
        }
    }
    xcb_flush(connection_.xcb());
}

// Returns the iterator after the erased transfer, so callers can keep walking. The requestor is
// copied first because erase invalidates `transfer`.
std::vector<X11SelectionServer::Transfer>::iterator X11SelectionServer::endTransfer(
    std::vector<Transfer>::iterator transfer) {
    const xcb_window_t requestor = transfer->requestor;
    const auto next = transfers_.erase(transfer);
    const bool stillWatched = std::any_of(transfers_.begin(), transfers_.end(),
                                          [&](const auto& t) { return t.requestor == requestor; });
    if (!stillWatched) {
        watchRequestor(requestor, false);
    }
    return next;
}

void X11SelectionServer::watchRequestor(xcb_window_t requestor, bool watch) {
    // The application's own window keeps the events its reader needs.
    if (requestor == connection_.window()) {
        return;
    }
    // The event mask set here is this client's own selection on that window, so what the requestor
    // itself receives is unchanged.
    const uint32_t mask = watch ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(connection_.xcb(), requestor, XCB_CW_EVENT_MASK, &mask);
}
