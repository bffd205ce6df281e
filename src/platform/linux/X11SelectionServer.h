#pragma once

#include <xcb/xcb.h>

#include <QByteArray>
#include <QHash>
#include <QList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class X11SelectionConnection;

// Answers other clients' requests for what the application wrote to the CLIPBOARD while it
// owns it: TARGETS, TIMESTAMP, MULTIPLE and the written targets, the large ones in increments
// (INCR). Driven by the events of its connection; a slow requestor holds up no one.
class X11SelectionServer {
public:
    using Clock = std::chrono::steady_clock;

    explicit X11SelectionServer(X11SelectionConnection& connection);

    // Serves `targets` (each with its bytes, in order of preference) from now on, and after
    // them the `converted` targets, whose bytes `convert` makes when one is first asked for; when
    // it makes none, they are refused.
    void serve(QList<QPair<xcb_atom_t, QByteArray>> targets, QList<xcb_atom_t> converted = {},
               std::function<std::optional<QByteArray>()> convert = {});
    // Serves `targets` too, after those served already, unless another client owns the
    // selection; a target served already keeps its bytes.
    void add(QList<QPair<xcb_atom_t, QByteArray>> targets);
    // The server time at which the application became the owner.
    void setOwnershipTime(xcb_timestamp_t time) { ownershipTime_ = time; }
    // Another client owns the selection: new requests are refused; transfers under way finish.
    void stop();

    void handleSelectionRequest(const xcb_selection_request_event_t& request);
    void handlePropertyNotify(const xcb_property_notify_event_t& event);
    // When the slowest requestor's time to take the next part is up.
    std::optional<Clock::time_point> deadline() const;
    void handleTimeout(Clock::time_point now);

private:
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        QByteArray data;
        qsizetype sent;
        Clock::time_point deadline;
    };

    bool convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property,
                 bool incrementsAllowed);
    bool convertMultiple(xcb_window_t requestor, xcb_atom_t property);
    void convertOnce();
    void watchRequestor(xcb_window_t requestor, bool watch);
    std::vector<Transfer>::iterator endTransfer(std::vector<Transfer>::iterator transfer);

    X11SelectionConnection& connection_;
    const qsizetype partBytes_;
    bool serving_ = false;
    xcb_timestamp_t ownershipTime_ = XCB_CURRENT_TIME;
    QList<QPair<xcb_atom_t, QByteArray>> targets_;
    QList<xcb_atom_t> converted_;
    std::function<std::optional<QByteArray>()> convert_;
    std::vector<Transfer> transfers_;
};
