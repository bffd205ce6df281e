#include "platform/linux/X11SelectionReader.h"

#include "platform/linux/X11SelectionConnection.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// A list of targets longer than this (16384 atoms) is not a list anyone means.
constexpr qsizetype targetListBytes = 64 * 1024;
// Counting the rest of a text too large to keep takes this many answer waits at most: 100 MB
// from xclip take about half of one.
constexpr int measuringWaits = 3;

QByteArray propertyValue(const xcb_get_property_reply_t& reply) {
    // xcb_get_property_value() takes a non-const reply.
    auto& mutableReply = const_cast<xcb_get_property_reply_t&>(reply);
    return QByteArray(static_cast<const char*>(xcb_get_property_value(&mutableReply)),
                      xcb_get_property_value_length(&mutableReply));
}

}  // namespace

X11SelectionReader::X11SelectionReader(X11SelectionConnection& connection,
                                       X11SelectionLimits limits, std::function<void(Targets)> done)
    : connection_(connection),
      limits_(limits),
      done_(std::move(done)),
      properties_(connection, limits.answerWait) {}

void X11SelectionReader::start(xcb_timestamp_t time) {
    abandon();
    time_ = time;
    targets_.clear();
    pending_.clear();
    groups_.clear();
    group_ = 0;
    candidate_ = 0;
    budget_ = limits_.snapshotBytes;
    phase_ = Phase::targets;
    request(connection_.atom(QStringLiteral("TARGETS")));
}

void X11SelectionReader::abandon() {
    if (phase_ != Phase::idle) {
        giveUpTransfer();
    }
    phase_ = Phase::idle;
}

std::optional<X11SelectionReader::Clock::time_point> X11SelectionReader::deadline() const {
    if (phase_ == Phase::idle) {
        return std::nullopt;
    }
    return deadline_;
}

void X11SelectionReader::request(xcb_atom_t target) {
    requested_ = target;
    incremental_ = false;
    measuring_ = false;
    incoming_.clear();
    property_ = properties_.take();
    xcb_convert_selection(connection_.xcb(), connection_.window(), connection_.clipboard(), target,
                          property_, time_);
    xcb_flush(connection_.xcb());
    deadline_ = Clock::now() + limits_.answerWait;
}

void X11SelectionReader::handleSelectionNotify(const xcb_selection_notify_event_t& event) {
    if (phase_ == Phase::idle || incremental_ || event.requestor != connection_.window() ||
        event.selection != connection_.clipboard() || event.target != requested_) {
        return;
    }
    // An answer to an earlier request for the same target (an owner superseded since, or
    // slow) carries that request's time.
    if (event.time != time_) {
        return;
    }
    if (event.property == XCB_NONE) {
        endTransfer();
        received(0, {});
        return;
    }
    if (event.property == property_) {
        readProperty();
    }
}

void X11SelectionReader::readProperty() {
    const qsizetype limit = currentLimit();
    const auto reply = takeProperty(limit);
    if (!reply) {
        endTransfer();
        received(0, {});
        return;
    }
    if (reply->type == connection_.atom(QStringLiteral("INCR"))) {
        // Reading deleted the property, which asks the owner for the first part. Its value is
        // a lower bound of the size.
        const QByteArray value = propertyValue(*reply);
        quint32 announced = 0;
        if (reply->format == 32 && value.size() >= 4) {
            std::memcpy(&announced, value.constData(), sizeof announced);
        }
        incremental_ = true;
        incrementalFormat_ = 0;
        incoming_.clear();
        deadline_ = Clock::now() + limits_.answerWait;
        if (qsizetype(announced) > limit) {
            measureRest(0, qsizetype(announced));
        }
        return;
    }
    if (reply->bytes_after > 0) {
        // Answered whole: the owner waits for nothing.
        xcb_delete_property(connection_.xcb(), connection_.window(), property_);
        endTransfer();
        tooLarge(qsizetype(xcb_get_property_value_length(reply.get())) +
                 qsizetype(reply->bytes_after));
        return;
    }
    endTransfer();
    received(reply->format, propertyValue(*reply));
}

void X11SelectionReader::handlePropertyNotify(const xcb_property_notify_event_t& event) {
    if (phase_ != Phase::idle && incremental_ && event.window == connection_.window() &&
        event.atom == property_ && event.state == XCB_PROPERTY_NEW_VALUE) {
        if (measuring_) {
            measurePart();
        } else {
            readIncrement();
        }
        return;
    }
    properties_.handlePropertyNotify(event);
}

void X11SelectionReader::readIncrement() {
    const qsizetype limit = currentLimit();
    const auto reply = takeProperty(std::max<qsizetype>(0, limit - incoming_.size()));
    if (!reply) {
        giveUpTransfer();
        received(0, {});
        return;
    }
    const QByteArray part = propertyValue(*reply);
    if (part.isEmpty()) {
        // An empty part ends the transfer.
        incremental_ = false;
        endTransfer();
        const QByteArray contents = std::move(incoming_);
        incoming_.clear();
        received(contents.isEmpty() ? reply->format : incrementalFormat_, contents);
        return;
    }
    incrementalFormat_ = reply->format;
    if (reply->bytes_after > 0 || incoming_.size() + part.size() > limit) {
        // Read in part: deleted, which asks for the next.
        xcb_delete_property(connection_.xcb(), connection_.window(), property_);
        xcb_flush(connection_.xcb());
        measureRest(incoming_.size() + part.size() + qsizetype(reply->bytes_after));
        return;
    }
    incoming_.append(part);
    deadline_ = Clock::now() + limits_.answerWait;
}

void X11SelectionReader::measureRest(qsizetype bytes, qsizetype atLeast) {
    if (phase_ == Phase::targets) {
        giveUpTransfer();
        tooLarge(std::max(bytes, atLeast));
        return;
    }
    measuring_ = true;
    measured_ = bytes;
    measuredAtLeast_ = atLeast;
    incoming_.clear();
    measuredUntil_ = Clock::now() + measuringWaits * limits_.answerWait;
    deadline_ = std::min(Clock::now() + limits_.answerWait, measuredUntil_);
}

void X11SelectionReader::measurePart() {
    const auto part = properties_.deleteUnread(property_);
    if (!part) {
        return;
    }
    if (part->bytes > 0) {
        measured_ += qsizetype(part->bytes);
        deadline_ = std::min(Clock::now() + limits_.answerWait, measuredUntil_);
        return;
    }
    // The empty part: the owner is done.
    measuring_ = false;
    incremental_ = false;
    endTransfer();
    tooLarge(std::max(measured_, measuredAtLeast_));
}

XcbReply<xcb_get_property_reply_t> X11SelectionReader::takeProperty(qsizetype bytes) {
    // One unit more than asked for tells, through bytes_after, whether there was more. The
    // property is deleted only when it was read whole.
    return XcbReply<xcb_get_property_reply_t>(xcb_get_property_reply(
        connection_.xcb(),
        xcb_get_property(connection_.xcb(), 1, connection_.window(), property_,
                         XCB_GET_PROPERTY_TYPE_ANY, 0, uint32_t(bytes / 4 + 1)),
        nullptr));
}

void X11SelectionReader::received(uint8_t format, const QByteArray& bytes) {
    if (phase_ == Phase::targets) {
        QList<xcb_atom_t> atoms;
        if (format == 32) {
            atoms.resize(bytes.size() / qsizetype(sizeof(xcb_atom_t)));
            std::memcpy(atoms.data(), bytes.constData(), atoms.size() * sizeof(xcb_atom_t));
        }
        receivedTargets(atoms);
        return;
    }
    // Text comes in 8-bit units; anything else (atoms, numbers, resources) is not text.
    answered(format == 8 ? X11ClipboardTargets::answerText(bytes) : std::nullopt, bytes.size());
}

void X11SelectionReader::receivedTargets(const QList<xcb_atom_t>& atoms) {
    QStringList textual;
    QSet<QString> seen;
    for (const QString& name : connection_.atomNames(atoms)) {
        if (X11ClipboardTargets::isProtocolTarget(name) || seen.contains(name)) {
            continue;
        }
        seen.insert(name);
        targets_.append({name, std::nullopt});
        if (!X11ClipboardTargets::isBinaryTarget(name)) {
            textual.append(name);
            pending_.insert(name);
        }
    }
    groups_ = X11ClipboardTargets::fetchGroups(textual);
    phase_ = Phase::contents;
    requestNextContents();
}

void X11SelectionReader::requestNextContents() {
    while (group_ < groups_.size()) {
        const QStringList& group = groups_[group_];
        if (candidate_ >= group.size()) {
            ++group_;
            candidate_ = 0;
            continue;
        }
        if (currentLimit() <= 0) {
            // The snapshot's budget is spent: listed without its text.
            pending_.remove(group[candidate_]);
            ++candidate_;
            continue;
        }
        request(connection_.atom(group[candidate_]));
        return;
    }
    finish();
}

void X11SelectionReader::answered(std::optional<QString> text, qsizetype size) {
    budget_ -= size;
    const QStringList& group = groups_[group_];
    if (!text) {
        // Refused or not text: another target of the same type may do better.
        pending_.remove(group[candidate_]);
        ++candidate_;
        requestNextContents();
        return;
    }
    const auto target = std::find_if(targets_.begin(), targets_.end(), [&](const auto& entry) {
        return entry.name == group[candidate_];
    });
    target->text = std::move(text);
    finishGroup();
}

void X11SelectionReader::tooLarge(qsizetype size) {
    if (phase_ == Phase::targets) {
        receivedTargets({});
        return;
    }
    const QString& name = groups_[group_][candidate_];
    const auto target = std::find_if(targets_.begin(), targets_.end(),
                                     [&](const auto& entry) { return entry.name == name; });
    target->sizeNotKept = size;
    // The same text in another encoding of the type would be as large.
    budget_ -= currentLimit();
    finishGroup();
}

void X11SelectionReader::finishGroup() {
    // The current target and those of the group not tried are listed as they are.
    const QStringList& group = groups_[group_];
    for (qsizetype i = candidate_; i < group.size(); ++i) {
        pending_.remove(group[i]);
    }
    ++group_;
    candidate_ = 0;
    requestNextContents();
}

void X11SelectionReader::handleTimeout(Clock::time_point now) {
    if (phase_ == Phase::idle || now < deadline_) {
        return;
    }
    if (measuring_) {
        // Long or slow: drained in the background, the size told as far as it was counted.
        const qsizetype atLeast = std::max(measured_, measuredAtLeast_);
        giveUpTransfer();
        tooLarge(atLeast);
        return;
    }
    giveUpTransfer();
    // An owner that let one answer wait this long is stuck as a whole (one event loop serves
    // all its targets): the targets not fetched yet are left out rather than each waited for.
    finish();
}

void X11SelectionReader::finish() {
    Targets result;
    for (auto& target : targets_) {
        if (!pending_.contains(target.name)) {
            result.append(std::move(target));
        }
    }
    phase_ = Phase::idle;
    incremental_ = false;
    measuring_ = false;
    targets_.clear();
    pending_.clear();
    groups_.clear();
    done_(std::move(result));
}

void X11SelectionReader::endTransfer() {
    properties_.release(std::exchange(property_, xcb_atom_t(XCB_NONE)));
}

void X11SelectionReader::giveUpTransfer() {
    // The owner of a transfer in increments waits for each part to be deleted, and serves no
    // one else meanwhile: it is drained rather than left waiting.
    properties_.giveUp(std::exchange(property_, xcb_atom_t(XCB_NONE)), incremental_);
    incremental_ = false;
    measuring_ = false;
    incoming_.clear();
}

qsizetype X11SelectionReader::currentLimit() const {
    if (phase_ == Phase::targets) {
        return targetListBytes;
    }
    return std::min(limits_.targetBytes, budget_);
}
