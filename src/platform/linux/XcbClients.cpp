/*
 * Finds the client windows behind the root's children, and the processes and application hints
 * that own them, batching X requests so each stage costs one round trip for all windows together.
 * xcbTopLevels sends the root's tree, the stacking list and an attributes and WM_STATE probe per
 * child. It then maps known clients to their frames with framesOf and searches below still
 * unexplained mapped children with findClientsBelow. XcbClientBatch sends the client-id query and
 * every property request in its constructor, and collects the replies on the first ownerPid, hints
 * or property call. XcbClientPids and XcbClientBatch keep a reference to the connection, so it
 * must outlive them.
 */
#include "platform/linux/XcbClients.h"

#include <QHash>
#include <QSet>
#include <QSysInfo>

#include <algorithm>

namespace {

// How deep below a root's child the window manager may have put the client.
constexpr int maxFrameDepth = 3;
constexpr xcb_window_t noWindow = XCB_WINDOW_NONE;

// The caller's extra atoms come first, then the five atoms that hints and ownerPid read; lookups
// go by the first matching atom, so an extra equal to one of these shares its slot.
std::vector<xcb_atom_t> clientAtoms(const XcbConnection& connection,
                                    std::vector<xcb_atom_t> extra) {
    extra.insert(
        extra.end(),
        {XCB_ATOM_WM_CLASS, XCB_ATOM_WM_CLIENT_MACHINE, connection.atom(XAtom::NetWmPid),
         connection.atom(XAtom::KdeNetWmDesktopFile), connection.atom(XAtom::GtkApplicationId)});
    return extra;
}

// Empty when the query failed, for instance on a window that is gone; calling it also collects the
// reply, which retires the cookie.
std::vector<xcb_window_t> queryTreeChildren(const XcbConnection& connection,
                                            xcb_query_tree_cookie_t cookie) {
    const auto tree = connection.reply(xcb_query_tree_reply, cookie);
    if (!tree) {
        return {};
    }
    const xcb_window_t* const children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

// Breadth first from each candidate frame down, one round trip a level, for the window with
// WM_STATE. `frontier` maps each frame to the windows to look at first (the frame itself).
QHash<xcb_window_t, xcb_window_t> findClientsBelow(
    const XcbConnection& connection, QHash<xcb_window_t, std::vector<xcb_window_t>> frontier) {
    QHash<xcb_window_t, xcb_window_t> clients;
    const xcb_atom_t wmState = connection.atom(XAtom::WmState);
    // Depth 0 probes the frontier windows themselves, so with maxFrameDepth 3 windows down to
    // three levels below a frame are probed; the loop ends early once no frame has windows left to
    // probe.
    for (int depth = 0; depth <= maxFrameDepth && !frontier.isEmpty(); ++depth) {
        struct Probe {
            xcb_window_t frame;
            xcb_window_t window;
            xcb_get_property_cookie_t state;
            xcb_query_tree_cookie_t tree;
        };
        std::vector<Probe> probes;
        for (auto it = frontier.cbegin(); it != frontier.cend(); ++it) {
            for (const xcb_window_t window : it.value()) {
                // Every probe of a level is sent before any reply is read, which keeps a level to
                // one round trip; maxLongs 0 only asks whether WM_STATE is set.
                probes.push_back({it.key(), window, connection.requestProperty(window, wmState, 0),
                                  xcb_query_tree(connection.raw(), window)});
            }
        }
        QHash<xcb_window_t, std::vector<xcb_window_t>> next;
        for (const Probe& probe : probes) {
            // Both replies are read for every probe, even a managed one, so no reply is left
            // pending on the connection.
            const bool managed = connection.property(probe.state).has_value();
            std::vector<xcb_window_t> below = queryTreeChildren(connection, probe.tree);
            if (managed) {
                // QHash::insert replaces, so if two windows under one frame carry WM_STATE at the
                // same level, the later probe is kept.
                clients.insert(probe.frame, probe.window);
            } else if (!below.empty()) {
                auto& level = next[probe.frame];
                level.insert(level.end(), below.begin(), below.end());
            }
        }
        // Frames already resolved are dropped from the next level, so their deeper subtrees are
        // never probed.
        for (auto it = clients.cbegin(); it != clients.cend(); ++it) {
            next.remove(it.key());
        }
        frontier = std::move(next);
    }
    return clients;
}

// The root's child holding each client, found by walking up from the clients, one round trip a
// level, all clients at once.
QHash<xcb_window_t, xcb_window_t> framesOf(const XcbConnection& connection,
                                           const std::vector<xcb_window_t>& clients,
                                           const QSet<xcb_window_t>& rootChildren) {
    QHash<xcb_window_t, xcb_window_t> frames;                    // root child -> client
    std::vector<std::pair<xcb_window_t, xcb_window_t>> pending;  // client, window to climb from
    for (const xcb_window_t client : clients) {
        pending.emplace_back(client, client);
    }
    // Depth 0 tests the client itself, so a client that is itself a root child maps to itself;
    // after that at most three parent climbs follow.
    for (int depth = 0; depth <= maxFrameDepth && !pending.empty(); ++depth) {
        std::vector<std::optional<xcb_query_tree_cookie_t>> cookies;
        for (const auto& [client, window] : pending) {
            if (rootChildren.contains(window)) {
                frames.insert(window, client);
                // An empty slot keeps cookies aligned with pending by index for the reply loop
                // below.
                cookies.emplace_back();
            } else {
                cookies.emplace_back(xcb_query_tree(connection.raw(), window));
            }
        }
        std::vector<std::pair<xcb_window_t, xcb_window_t>> next;
        for (size_t i = 0; i < pending.size(); ++i) {
            if (!cookies[i]) {
                continue;
            }
            const auto tree = connection.reply(xcb_query_tree_reply, *cookies[i]);
            const xcb_window_t parent = tree ? tree->parent : noWindow;
            // Climbing ends at the root or on a failed query; such a client stays out of the
            // result.
            if (parent != noWindow && parent != connection.root()) {
                next.emplace_back(pending[i].first, parent);
            }
        }
        pending = std::move(next);
    }
    return frames;
}

}  // namespace

XcbClientPids::XcbClientPids(const XcbConnection& connection, bool ask) : connection_(connection) {
    if (ask && connection.hasClientIds()) {
        // Client 0 in the spec matches every client, so one request returns the local pid of all
        // of them.
        const xcb_res_client_id_spec_t everyClient{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        cookie_ = xcb_res_query_client_ids(connection.raw(), 1, &everyClient);
    }
}

XcbClientPids::~XcbClientPids() {
    // A reply that pidOf never collected is discarded, so xcb does not keep it.
    if (cookie_) {
        xcb_discard_reply(connection_.raw(), cookie_->sequence);
    }
}

std::optional<qint64> XcbClientPids::pidOf(xcb_window_t window) const {
    if (cookie_) {
        // Only the first call waits for the reply and fills pids_; resetting the cookie makes
        // later calls plain lookups. If the reply failed, the table stays empty and every lookup
        // misses.
        if (const auto ids = connection_.reply(xcb_res_query_client_ids_reply, *cookie_)) {
            for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem > 0;
                 xcb_res_client_id_value_next(&it)) {
                if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
                    xcb_res_client_id_value_value_length(it.data) >= 1) {
                    const quint32 pid = *xcb_res_client_id_value_value(it.data);
                    if (pid > 0) {
                        pids_.insert(it.data->spec.client, pid);
                    }
                }
            }
        }
        cookie_.reset();
    }
    // Clearing the resource-id bits leaves the owning client's base; with mask 0x001FFFFF, window
    // 0x03A00007 gives base 0x03A00000.
    const quint32 base = window & ~xcb_get_setup(connection_.raw())->resource_id_mask;
    const auto pid = pids_.constFind(base);
    return pid == pids_.cend() ? std::nullopt : std::optional<qint64>(pid.value());
}

// windows_ is a copy made before the vector is moved into properties_; this relies on windows_
// being declared before properties_. pids_ is built first, so the client-id query goes out ahead
// of the property requests.
XcbClientBatch::XcbClientBatch(const XcbConnection& connection, std::vector<xcb_window_t> windows,
                               std::vector<xcb_atom_t> extraAtoms, bool useClientIds)
    : connection_(connection),
      windows_(windows),
      pids_(connection, useClientIds),
      properties_(connection, std::move(windows), clientAtoms(connection, std::move(extraAtoms))) {}

// The X Resource pid comes first; a _NET_WM_PID is taken only when WM_CLIENT_MACHINE is set and
// names this host, and a pid of 0 is refused.
std::optional<qint64> XcbClientBatch::ownerPid(size_t index) const {
    if (index >= windows_.size()) {
        return std::nullopt;
    }
    if (const auto pid = pids_.pidOf(windows_[index])) {
        return pid;
    }
    const auto& machine = properties_.get(index, XCB_ATOM_WM_CLIENT_MACHINE);
    const auto& pid = properties_.get(index, connection_.atom(XAtom::NetWmPid));
    if (!machine || !pid || !xcbIsThisHost(machine->text(connection_.atom(XAtom::Utf8String)))) {
        return std::nullopt;
    }
    const std::optional<quint32> value = pid->first32();
    if (!value || *value == 0) {
        return std::nullopt;
    }
    return *value;
}

WindowHints XcbClientBatch::hints(size_t index) const {
    const xcb_atom_t utf8 = connection_.atom(XAtom::Utf8String);
    const auto text = [&](xcb_atom_t atom) {
        const auto& value = properties_.get(index, atom);
        return value ? value->text(utf8) : QString();
    };
    WindowHints hints;
    hints.kdeDesktopFile = text(connection_.atom(XAtom::KdeNetWmDesktopFile));
    hints.gtkApplicationId = text(connection_.atom(XAtom::GtkApplicationId));
    // WM_CLASS holds the instance then the class; QStringList::value leaves a missing part empty.
    if (const auto& wmClass = properties_.get(index, XCB_ATOM_WM_CLASS)) {
        const QStringList parts = wmClass->strings();
        hints.wmInstance = parts.value(0);
        hints.wmClass = parts.value(1);
    }
    return hints;
}

const std::optional<XProperty>& XcbClientBatch::property(size_t index, xcb_atom_t atom) const {
    return properties_.get(index, atom);
}

// "box" matches "box.example.org" through the short names, but "box.a" and "box.b" do not, because
// both carry a domain; an empty name on either side never matches.
bool xcbIsThisHost(const QString& machine) {
    const QString host = QSysInfo::machineHostName();
    if (machine.isEmpty() || host.isEmpty()) {
        return false;
    }
    const auto shortName = [](const QString& name) { return name.section(u'.', 0, 0); };
    if (machine.compare(host, Qt::CaseInsensitive) == 0) {
        return true;
    }
    // A short name stands for the full one.
    return (!machine.contains(u'.') || !host.contains(u'.')) &&
           shortName(machine).compare(shortName(host), Qt::CaseInsensitive) == 0;
}

std::vector<XcbTopLevel> xcbTopLevels(const XcbConnection& connection) {
    xcb_connection_t* const c = connection.raw();
    const xcb_atom_t wmState = connection.atom(XAtom::WmState);
    // The tree and the stacking list are both requested before either reply is read.
    const auto treeCookie = xcb_query_tree(c, connection.root());
    const auto stackingCookie = connection.requestProperty(
        connection.root(), connection.atom(XAtom::NetClientListStacking));
    const std::vector<xcb_window_t> children = queryTreeChildren(connection, treeCookie);
    const std::optional<XProperty> stacking = connection.property(stackingCookie);
    const std::vector<quint32> stackingOrder =
        stacking ? stacking->values32() : std::vector<quint32>();

    struct Child {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t state;
    };
    std::vector<Child> requests;
    requests.reserve(children.size());
    for (const xcb_window_t child : children) {
        requests.push_back(
            {xcb_get_window_attributes(c, child), connection.requestProperty(child, wmState, 0)});
    }
    // The managed clients' frames, found upwards from the clients, cost a request a client.
    QHash<xcb_window_t, xcb_window_t> clients =
        framesOf(connection, {stackingOrder.begin(), stackingOrder.end()},
                 {children.begin(), children.end()});

    struct Candidate {
        XcbTopLevel window;
        bool resolved = false;
    };
    std::vector<Candidate> candidates;
    QHash<xcb_window_t, std::vector<xcb_window_t>> unresolved;
    for (size_t i = 0; i < children.size(); ++i) {
        const auto attributes =
            connection.reply(xcb_get_window_attributes_reply, requests[i].attributes);
        // The WM_STATE reply is read before the check below, so it is consumed even for skipped
        // children.
        const bool managed = connection.property(requests[i].state).has_value();
        if (!attributes || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) {
            continue;
        }
        Candidate candidate;
        candidate.window = {children[i], children[i], attributes->override_redirect != 0,
                            attributes->map_state != XCB_MAP_STATE_UNMAPPED};
        // A child counts as explained when it has WM_STATE itself, is override-redirect, or is the
        // frame of a listed client; otherwise its client is still unknown.
        candidate.resolved =
            managed || candidate.window.overrideRedirect || clients.contains(children[i]);
        // Only mapped, unexplained children are searched below; unmapped ones are dropped later
        // unless a client turns up for them.
        if (!candidate.resolved && candidate.window.mapped) {
            unresolved.insert(children[i], {children[i]});
        }
        candidates.push_back(candidate);
    }
    // Without a window manager's client list, a shown window may be a frame: look below it.
    clients.insert(findClientsBelow(connection, std::move(unresolved)));

    std::vector<XcbTopLevel> result;
    for (Candidate& candidate : candidates) {
        if (const auto client = clients.constFind(candidate.window.frame);
            client != clients.cend()) {
            candidate.window.client = client.value();
        } else if (!candidate.resolved && !candidate.window.mapped) {
            continue;  // withdrawn, or never shown
        }
        result.push_back(candidate.window);
    }

    // The window manager's stacking order refills the places its clients hold.
    if (!stackingOrder.empty()) {
        const std::vector<quint32>& order = stackingOrder;
        const QSet<xcb_window_t> listed(order.begin(), order.end());
        QHash<xcb_window_t, XcbTopLevel> byClient;
        std::vector<size_t> places;
        for (size_t i = 0; i < result.size(); ++i) {
            if (listed.contains(result[i].client)) {
                byClient.insert(result[i].client, result[i]);
                places.push_back(i);
            }
        }
        auto place = places.begin();
        for (const quint32 client : order) {
            if (const auto found = byClient.constFind(client); found != byClient.cend()) {
                result[*place++] = found.value();
            }
        }
    }
    return result;
}

std::vector<xcb_window_t> xcbClientWindows(const XcbConnection& connection) {
    // A set _NET_CLIENT_LIST is returned as it is, even when empty; the top-level walk runs only
    // when the property is absent.
    if (const auto list = connection.property(
            connection.requestProperty(connection.root(), connection.atom(XAtom::NetClientList)))) {
        const std::vector<quint32> values = list->values32();
        return {values.begin(), values.end()};
    }
    std::vector<xcb_window_t> windows;
    for (const XcbTopLevel& topLevel : xcbTopLevels(connection)) {
        windows.push_back(topLevel.client);
    }
    return windows;
}

std::optional<xcb_window_t> xcbTopLevelClientOf(const XcbConnection& connection,
                                                xcb_window_t window) {
    // Up to the root's child, then the first window on that path with WM_STATE.
    std::vector<xcb_window_t> path;
    // Each step is one round trip; the walk stops at the root's child, at a window without a
    // parent, or after 64 windows.
    for (xcb_window_t current = window; current != XCB_WINDOW_NONE && path.size() < 64;) {
        const auto tree =
            connection.reply(xcb_query_tree_reply, xcb_query_tree(connection.raw(), current));
        if (!tree) {
            // A failed query, such as on a window that is gone, gives no answer at all.
            return std::nullopt;
        }
        path.push_back(current);
        if (tree->parent == connection.root() || tree->parent == XCB_WINDOW_NONE) {
            break;
        }
        current = tree->parent;
    }
    // The root itself has no client.
    if (path.empty() || window == connection.root()) {
        return std::nullopt;
    }
    std::vector<xcb_get_property_cookie_t> states;
    for (const xcb_window_t step : path) {
        states.push_back(connection.requestProperty(step, connection.atom(XAtom::WmState), 0));
    }
    std::optional<xcb_window_t> client;
    for (size_t i = 0; i < path.size(); ++i) {
        // The property is read before the client test, so every reply is consumed; the first
        // window on the path, nearest `window`, that has WM_STATE wins.
        if (connection.property(states[i]) && !client) {
            client = path[i];
        }
    }
    if (client) {
        return client;
    }
    // No window on the path is managed, so the search goes down from the top-level; if nothing is
    // found there, the top-level itself stands for the client.
    const xcb_window_t topLevel = path.back();
    QHash<xcb_window_t, std::vector<xcb_window_t>> frontier;
    frontier.insert(topLevel, {topLevel});
    const auto clients = findClientsBelow(connection, std::move(frontier));
    if (clients.contains(topLevel)) {
        return clients.value(topLevel);
    }
    return topLevel;
}
