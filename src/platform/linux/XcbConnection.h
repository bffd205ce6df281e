#pragma once

#include "platform/linux/XcbReply.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

// The atoms the window list and the workspace read, interned once per connection.
enum class XAtom : int {
    WmState,
    Utf8String,
    NetWmName,
    NetWmPid,
    NetWmWindowType,
    NetWmWindowTypeDesktop,
    NetWmWindowTypeDock,
    NetWmWindowTypeToolbar,
    NetWmWindowTypeMenu,
    NetWmWindowTypeUtility,
    NetWmWindowTypeSplash,
    NetWmWindowTypeDialog,
    NetWmWindowTypeDropdownMenu,
    NetWmWindowTypePopupMenu,
    NetWmWindowTypeTooltip,
    NetWmWindowTypeNotification,
    NetWmWindowTypeCombo,
    NetWmWindowTypeDnd,
    NetWmWindowTypeNormal,
    NetWmState,
    NetWmStateHidden,
    NetWmStateAbove,
    NetWmStateBelow,
    NetWmDesktop,
    NetCurrentDesktop,
    NetFrameExtents,
    NetWmWindowOpacity,
    NetClientList,
    NetClientListStacking,
    NetActiveWindow,
    NetSupportingWmCheck,
    WmClientLeader,
    KdeNetWmDesktopFile,
    GtkApplicationId,
    ScreensaverVersion,
    Count
};

// One property value as the server gave it.
struct XProperty {
    xcb_atom_t type = XCB_ATOM_NONE;
    quint8 format = 0;
    QByteArray data;

    // The values of a 32-bit property (CARDINAL, WINDOW, ATOM); empty for other formats.
    std::vector<quint32> values32() const;
    std::optional<quint32> first32() const;
    // The text up to the first NUL: UTF-8 for UTF8_STRING, Latin-1 otherwise.
    QString text(xcb_atom_t utf8String) const;
    // The NUL-separated strings of a STRING list (WM_CLASS).
    QStringList strings() const;
};

// A connection to the X server of the environment's display. Used on one thread only.
class XcbConnection {
public:
    // None when no display can be reached.
    static std::unique_ptr<XcbConnection> open();
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* raw() const { return connection_; }
    xcb_window_t root() const { return root_; }
    QRect rootGeometry() const { return rootGeometry_; }
    xcb_atom_t atom(XAtom atom) const { return atoms_[static_cast<size_t>(atom)]; }
    // The connection broke (the server went away); a new one must be opened.
    bool broken() const;
    // The X Resource extension answers client-id queries (version 1.2 or later).
    bool hasClientIds() const { return clientIds_; }
    // RandR lists monitors (version 1.5 or later).
    bool hasMonitors() const { return monitors_; }

    // The reply to `cookie`; none on an error, which is dropped rather than queued as an event.
    template <class Reply, class Cookie>
    XcbReply<Reply> reply(Reply* (*collect)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                          Cookie cookie) const {
        xcb_generic_error_t* error = nullptr;
        Reply* const result = collect(connection_, cookie, &error);
        std::free(error);
        return XcbReply<Reply>(result);
    }

    // `maxLongs` 0 asks only whether the property is set.
    xcb_get_property_cookie_t requestProperty(xcb_window_t window, xcb_atom_t property,
                                              quint32 maxLongs = 4096) const;
    // None when the window has no such property (or is gone).
    std::optional<XProperty> property(xcb_get_property_cookie_t cookie) const;

private:
    explicit XcbConnection(xcb_connection_t* connection, int screen);

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    QRect rootGeometry_;
    std::array<xcb_atom_t, static_cast<size_t>(XAtom::Count)> atoms_{};
    bool clientIds_ = false;
    bool monitors_ = false;
};

// Opens the connection on first use and again after it broke.
class XcbSession {
public:
    // None while no display can be reached.
    XcbConnection* get() const;

private:
    mutable std::unique_ptr<XcbConnection> connection_;
};
