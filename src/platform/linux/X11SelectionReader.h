#pragma once

#include "platform/linux/X11ClipboardTargets.h"
#include "platform/linux/X11SelectionConnection.h"
#include "platform/linux/X11SelectionLimits.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QStringList>

#include <array>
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
    // An answer in units of `format` bits; none (0) for a refusal or a failed read.
    void received(uint8_t format, const QByteArray& bytes);
    void receivedTargets(const QList<xcb_atom_t>& atoms);
    void answered(std::optional<QString> text, qsizetype size);
    void tooLarge();
    void finishGroup();
    void requestNextContents();
    void finish();
    void giveUpTransfer();
    qsizetype currentLimit() const;

    X11SelectionConnection& connection_;
    const X11SelectionLimits limits_;
    const std::function<void(Targets)> done_;

    Phase phase_ = Phase::idle;
    xcb_timestamp_t time_ = XCB_CURRENT_TIME;
    // The properties answers are put in, taken in turn: the next one, emptied first, after each
    // transfer given up, so that a late answer lands where no read is waiting. A few used again
    // and again rather than a new one each time: the server never frees an atom, and an owner
    // that never answers would grow its table without end.
    static constexpr int propertyCount = 4;
    std::array<xcb_atom_t, propertyCount> properties_{};
    int propertyIndex_ = 0;
    xcb_atom_t property_ = XCB_NONE;
    xcb_atom_t requested_ = XCB_NONE;
    Clock::time_point deadline_;

    bool incremental_ = false;
    uint8_t incrementalFormat_ = 0;
    QByteArray incoming_;

    Targets targets_;
    QSet<QString> pending_;  // textual targets with no answer yet
    QList<QStringList> groups_;
    qsizetype group_ = 0;
    qsizetype candidate_ = 0;
    qsizetype budget_ = 0;
};
