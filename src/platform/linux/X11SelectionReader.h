#pragma once

#include "platform/linux/X11ClipboardTargets.h"
#include "platform/linux/X11SelectionConnection.h"
#include "platform/linux/X11SelectionLimits.h"
#include "platform/linux/X11SelectionProperties.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// Reads what the CLIPBOARD's owner offers: its targets, then the text of the textual ones, one
// at a time and each within a bounded wait, including transfers in increments (INCR). Driven
// by the events of its connection; it never blocks on the owner.
class X11SelectionReader {
public:
    using Clock = std::chrono::steady_clock;
    using Targets = QList<X11ClipboardTargets::Target>;

    // `done` receives the targets of each finished read, in the owner's order, without those
    // that did not arrive in time.
    X11SelectionReader(X11SelectionConnection& connection, X11SelectionLimits limits,
                       std::function<void(Targets)> done);

    // Reads the selection as owned at `time`, giving up a read under way.
    void start(xcb_timestamp_t time);
    // Gives up a read under way without reporting it.
    void abandon();
    bool busy() const { return phase_ != Phase::idle; }

    void handleSelectionNotify(const xcb_selection_notify_event_t& event);
    void handlePropertyNotify(const xcb_property_notify_event_t& event);
    // When the owner's time for the current answer is up.
    std::optional<Clock::time_point> deadline() const;
    void handleTimeout(Clock::time_point now);

private:
    enum class Phase { idle, targets, contents };

    void request(xcb_atom_t target);
    void readProperty();
    // The answer in the property, up to `bytes` of it, deleting it when read whole.
    XcbReply<xcb_get_property_reply_t> takeProperty(qsizetype bytes);
    void readIncrement();
    // A text in increments too large to keep, `bytes` of it seen: its other parts are deleted
    // unread and counted, for the size the clip tells, each within the wait for one answer and
    // all within a few. `atLeast`: the size the owner announced.
    void measureRest(qsizetype bytes, qsizetype atLeast = 0);
    void measurePart();
    // An answer in units of `format` bits; none (0) for a refusal or a failed read.
    void received(uint8_t format, const QByteArray& bytes);
    void receivedTargets(const QList<xcb_atom_t>& atoms);
    void answered(std::optional<QString> text, qsizetype size);
    // The current target's text is `size` bytes (or at least that many), too large to keep.
    void tooLarge(qsizetype size);
    void finishGroup();
    void requestNextContents();
    void finish();
    // The owner is done with the current transfer.
    void endTransfer();
    void giveUpTransfer();
    qsizetype currentLimit() const;

    X11SelectionConnection& connection_;
    const X11SelectionLimits limits_;
    const std::function<void(Targets)> done_;

    Phase phase_ = Phase::idle;
    xcb_timestamp_t time_ = XCB_CURRENT_TIME;
    X11SelectionProperties properties_;
    // The property of the transfer under way.
    xcb_atom_t property_ = XCB_NONE;
    xcb_atom_t requested_ = XCB_NONE;
    Clock::time_point deadline_;

    bool incremental_ = false;
    bool measuring_ = false;
    qsizetype measured_ = 0;
    qsizetype measuredAtLeast_ = 0;
    Clock::time_point measuredUntil_;
    uint8_t incrementalFormat_ = 0;
    QByteArray incoming_;

    Targets targets_;
    QSet<QString> pending_;  // textual targets with no answer yet
    QList<QStringList> groups_;
    qsizetype group_ = 0;
    qsizetype candidate_ = 0;
    qsizetype budget_ = 0;
};
