#pragma once

#include "platform/linux/WindowHints.h"
#include "platform/linux/XcbConnection.h"
#include "platform/linux/XcbPropertyBatch.h"

#include <xcb/res.h>

#include <QHash>

#include <optional>
#include <vector>

// The process of every local X client, from one client-id query of the X Resource extension (the
// host's pid, also for sandboxed clients). A window belongs to the client whose resource base its
// id carries.
class XcbClientPids {
public:
    // Asks nothing when `ask` is false or the server lacks the query.
    XcbClientPids(const XcbConnection& connection, bool ask);
    ~XcbClientPids();
    XcbClientPids(const XcbClientPids&) = delete;
    XcbClientPids& operator=(const XcbClientPids&) = delete;

    std::optional<qint64> pidOf(xcb_window_t window) const;

private:
    const XcbConnection& connection_;
    mutable std::optional<xcb_res_query_client_ids_cookie_t> cookie_;
    mutable QHash<quint32, qint64> pids_;  // resource base -> pid
};

// The owner process and the application hints of many client windows, asked for at once: the X
// Resource extension, else _NET_WM_PID from a client on this host.
class XcbClientBatch {
public:
    XcbClientBatch(const XcbConnection& connection, std::vector<xcb_window_t> windows,
                   std::vector<xcb_atom_t> extraAtoms = {}, bool useClientIds = true);

    std::optional<qint64> ownerPid(size_t index) const;
    WindowHints hints(size_t index) const;
    // One of the hint atoms, WM_CLIENT_MACHINE, _NET_WM_PID or an extra atom.
    const std::optional<XProperty>& property(size_t index, xcb_atom_t atom) const;

private:
    const XcbConnection& connection_;
    std::vector<xcb_window_t> windows_;
    XcbClientPids pids_;
    XcbPropertyBatch properties_;
};

// Whether WM_CLIENT_MACHINE's `machine` names this host.
bool xcbIsThisHost(const QString& machine);

// A window of the root, with the client it stands for.
struct XcbTopLevel {
    xcb_window_t client = XCB_WINDOW_NONE;  // the window with WM_STATE, else the top-level itself
    xcb_window_t frame = XCB_WINDOW_NONE;   // the root's child holding the client
    bool overrideRedirect = false;
    bool mapped = false;  // the top-level is mapped (the client may still be unmapped inside)
};

// The root's children bottom to top, each frame replaced by the client it holds; override-redirect
// windows as they are; mapped unmanaged windows (no window manager) as they are. Where the window
// manager keeps _NET_CLIENT_LIST_STACKING, the managed clients take its order.
std::vector<XcbTopLevel> xcbTopLevels(const XcbConnection& connection);

// The managed client windows: _NET_CLIENT_LIST, else the clients of the top-level windows.
std::vector<xcb_window_t> xcbClientWindows(const XcbConnection& connection);

// The top-level client that holds `window` (a focus window somewhere inside an application).
std::optional<xcb_window_t> xcbTopLevelClientOf(const XcbConnection& connection,
                                                xcb_window_t window);
