#include "platform/linux/X11WindowServer.h"

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/XcbClients.h"

#include <xcb/randr.h>

#include <QHash>
#include <QRectF>

#include <algorithm>

namespace {

constexpr qlonglong desktopLayer = -2147483623;
constexpr qlonglong belowLayer = -20;
constexpr qlonglong normalLayer = 0;
constexpr qlonglong aboveLayer = 3;
constexpr qlonglong dockLayer = 20;
constexpr qlonglong notificationLayer = 25;
constexpr qlonglong menuLayer = 101;
constexpr qlonglong tooltipLayer = 102;
constexpr qlonglong screenSaverLayer = 1000;
constexpr quint32 allDesktops = 0xffffffff;
constexpr double opaque = 0xffffffff;

bool contains(const std::vector<quint32>& atoms, xcb_atom_t atom) {
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// The first window type the window prefers that has a layer of its own; normal, dialog, utility,
// toolbar, splash and unknown types share the normal layer, moved by the above and below states.
qlonglong layerOf(const XcbConnection& x, const std::vector<quint32>& types,
                  const std::vector<quint32>& states, bool screenSaver) {
    if (screenSaver) {
        return screenSaverLayer;
    }
    const std::pair<XAtom, qlonglong> typeLayers[] = {
        {XAtom::NetWmWindowTypeDesktop, desktopLayer},
        {XAtom::NetWmWindowTypeDock, dockLayer},
        {XAtom::NetWmWindowTypeNotification, notificationLayer},
        {XAtom::NetWmWindowTypeDropdownMenu, menuLayer},
        {XAtom::NetWmWindowTypePopupMenu, menuLayer},
        {XAtom::NetWmWindowTypeCombo, menuLayer},
        {XAtom::NetWmWindowTypeTooltip, tooltipLayer},
    };
    const XAtom normalTypes[] = {XAtom::NetWmWindowTypeNormal,  XAtom::NetWmWindowTypeDialog,
                                 XAtom::NetWmWindowTypeUtility, XAtom::NetWmWindowTypeToolbar,
                                 XAtom::NetWmWindowTypeSplash,  XAtom::NetWmWindowTypeMenu,
                                 XAtom::NetWmWindowTypeDnd};
    for (const quint32 type : types) {
        for (const auto& [atom, layer] : typeLayers) {
            if (type == x.atom(atom)) {
                return layer;
            }
        }
        if (std::any_of(std::begin(normalTypes), std::end(normalTypes),
                        [&](XAtom normal) { return type == x.atom(normal); })) {
            break;
        }
    }
    if (contains(states, x.atom(XAtom::NetWmStateBelow))) {
        return belowLayer;
    }
    return contains(states, x.atom(XAtom::NetWmStateAbove)) ? aboveLayer : normalLayer;
}

QVariantMap boundsRecord(const QRectF& bounds) {
    return {{QStringLiteral("X"), bounds.x()},
            {QStringLiteral("Y"), bounds.y()},
            {QStringLiteral("Width"), bounds.width()},
            {QStringLiteral("Height"), bounds.height()}};
}

QRectF outerRect(const xcb_get_geometry_reply_t& geometry) {
    return QRectF(geometry.x, geometry.y, geometry.width + 2.0 * geometry.border_width,
                  geometry.height + 2.0 * geometry.border_width);
}

QList<QRectF> monitorRects(const XcbConnection& x, xcb_randr_get_monitors_cookie_t cookie) {
    QList<QRectF> rects;
    if (x.hasMonitors()) {
        if (const auto monitors = x.reply(xcb_randr_get_monitors_reply, cookie)) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem > 0;
                 xcb_randr_monitor_info_next(&it)) {
                rects.append(QRectF(it.data->x, it.data->y, it.data->width, it.data->height));
            }
        }
    }
    if (rects.isEmpty()) {
        rects.append(QRectF(x.rootGeometry()));
    }
    return rects;
}

}  // namespace

X11WindowServer::X11WindowServer() : X11WindowServer(Settings{}) {}

X11WindowServer::X11WindowServer(Settings settings)
    : settings_(settings), matcher_(DesktopEntries::shared()) {}

std::optional<QVariantList> X11WindowServer::windowList(quint32 options, quint32) const {
    const XcbConnection* const connection = x_.get();
    if (connection == nullptr) {
        return std::nullopt;
    }
    const XcbConnection& x = *connection;
    xcb_connection_t* const c = x.raw();
    std::vector<XcbTopLevel> topLevels = xcbTopLevels(x);
    if ((options & optionOnScreenOnly) != 0) {
        // An unmapped top-level shows nothing: no need to ask about it.
        std::erase_if(topLevels, [](const XcbTopLevel& window) { return !window.mapped; });
    }

    // Every request of every window first, then the replies: one round trip for all of them.
    const auto desktopCookie = x.requestProperty(x.root(), x.atom(XAtom::NetCurrentDesktop), 1);
    xcb_randr_get_monitors_cookie_t monitorsCookie{};
    if (x.hasMonitors()) {
        monitorsCookie = xcb_randr_get_monitors(c, x.root(), 1);
    }
    std::vector<xcb_window_t> clients;
    std::vector<xcb_window_t> frames;
    struct Requests {
        xcb_get_geometry_cookie_t frame;
        xcb_get_geometry_cookie_t client;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_window_attributes_cookie_t attributes;
    };
    std::vector<Requests> requests;
    for (const XcbTopLevel& window : topLevels) {
        clients.push_back(window.client);
        frames.push_back(window.frame);
        requests.push_back({xcb_get_geometry(c, window.frame), xcb_get_geometry(c, window.client),
                            xcb_translate_coordinates(c, window.client, x.root(), 0, 0),
                            xcb_get_window_attributes(c, window.client)});
    }
    const xcb_atom_t netWmName = x.atom(XAtom::NetWmName);
    const xcb_atom_t windowType = x.atom(XAtom::NetWmWindowType);
    const xcb_atom_t windowState = x.atom(XAtom::NetWmState);
    const xcb_atom_t windowDesktop = x.atom(XAtom::NetWmDesktop);
    const xcb_atom_t frameExtents = x.atom(XAtom::NetFrameExtents);
    const xcb_atom_t opacity = x.atom(XAtom::NetWmWindowOpacity);
    const xcb_atom_t screenSaver = x.atom(XAtom::ScreensaverVersion);
    const XcbClientBatch clientProperties(x, clients,
                                          {netWmName, XCB_ATOM_WM_NAME, windowType, windowState,
                                           windowDesktop, frameExtents, opacity, screenSaver},
                                          settings_.useClientIds);
    const XcbPropertyBatch frameProperties(x, frames, {opacity});

    const std::optional<XProperty> currentDesktop = x.property(desktopCookie);
    const QList<QRectF> screens = monitorRects(x, monitorsCookie);
    const xcb_atom_t utf8 = x.atom(XAtom::Utf8String);

    struct Window {
        QVariantMap record;
        qint64 pid;
        WindowHints hints;
    };
    std::vector<Window> windows;
    for (size_t i = 0; i < topLevels.size(); ++i) {
        const auto frameGeometry = x.reply(xcb_get_geometry_reply, requests[i].frame);
        const auto clientGeometry = x.reply(xcb_get_geometry_reply, requests[i].client);
        const auto origin = x.reply(xcb_translate_coordinates_reply, requests[i].origin);
        const auto attributes = x.reply(xcb_get_window_attributes_reply, requests[i].attributes);
        const std::optional<qint64> pid = clientProperties.ownerPid(i);
        if (!pid || !frameGeometry || !clientGeometry || !origin || !attributes) {
            continue;  // no owner to name, or the window went away meanwhile
        }
        const auto values = [&](xcb_atom_t atom) {
            const auto& value = clientProperties.property(i, atom);
            return value ? value->values32() : std::vector<quint32>();
        };
        const std::vector<quint32> types = values(windowType);
        const std::vector<quint32> states = values(windowState);
        const qlonglong layer =
            layerOf(x, types, states, clientProperties.property(i, screenSaver).has_value());
        if ((options & optionExcludeDesktopElements) != 0 && layer == desktopLayer) {
            continue;
        }

        QRectF bounds = outerRect(*frameGeometry);
        if (const std::vector<quint32> extents = values(frameExtents); extents.size() == 4) {
            const QRectF client = outerRect(*clientGeometry);
            bounds = QRectF(origin->dst_x - clientGeometry->border_width - double(extents[0]),
                            origin->dst_y - clientGeometry->border_width - double(extents[2]),
                            client.width() + extents[0] + extents[1],
                            client.height() + extents[2] + extents[3]);
        }

        const std::vector<quint32> desktop = values(windowDesktop);
        const std::optional<quint32> current =
            currentDesktop ? currentDesktop->first32() : std::nullopt;
        const bool onCurrentDesktop = desktop.empty() || !current ||
                                      desktop.front() == allDesktops || desktop.front() == *current;
        const bool meetsScreen =
            std::any_of(screens.begin(), screens.end(),
                        [&](const QRectF& screen) { return screen.intersects(bounds); });
        const bool onScreen = attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                              !contains(states, x.atom(XAtom::NetWmStateHidden)) &&
                              onCurrentDesktop && meetsScreen;
        if ((options & optionOnScreenOnly) != 0 && !onScreen) {
            continue;
        }

        std::optional<XProperty> alpha = frameProperties.get(i, opacity);
        if (!alpha || frames[i] == clients[i]) {
            alpha = clientProperties.property(i, opacity);
        }
        const auto& name = clientProperties.property(i, netWmName);
        const auto& legacyName = clientProperties.property(i, XCB_ATOM_WM_NAME);

        QVariantMap record;
        record.insert(WindowListKey::number, uint(clients[i]));
        if (name || legacyName) {
            record.insert(WindowListKey::name, (name ? name : legacyName)->text(utf8));
        }
        record.insert(WindowListKey::ownerPID, qlonglong(*pid));
        record.insert(WindowListKey::bounds, boundsRecord(bounds));
        record.insert(WindowListKey::layer, layer);
        const std::optional<quint32> alphaValue = alpha ? alpha->first32() : std::nullopt;
        record.insert(WindowListKey::alpha, alphaValue ? *alphaValue / opaque : 1.0);
        record.insert(WindowListKey::sharingState, uint(1));
        record.insert(WindowListKey::isOnScreen, qlonglong(onScreen ? 1 : 0));
        windows.push_back({std::move(record), *pid, clientProperties.hints(i)});
    }

    // Owner names: each process's application as its desktop entry names it, else the class of
    // the window's WM_CLASS.
    QHash<qint64, QList<WindowHints>> hintsByProcess;
    for (const Window& window : windows) {
        hintsByProcess[window.pid].append(window.hints);
    }
    QHash<qint64, QString> applicationNames;
    for (auto it = hintsByProcess.cbegin(); it != hintsByProcess.cend(); ++it) {
        const DesktopEntryPtr entry =
            matcher_.match(ProcessInfo(QStringLiteral("/proc"), it.key()), it.value());
        applicationNames.insert(it.key(), entry ? entry->name : QString());
    }
    QVariantList list;
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        const QString ownerName = applicationNames.value(window->pid).isEmpty()
                                      ? window->hints.wmClass
                                      : applicationNames.value(window->pid);
        if (!ownerName.isEmpty()) {
            window->record.insert(WindowListKey::ownerName, ownerName);
        }
        list.append(window->record);
    }
    return list;
}

std::shared_ptr<WindowServer> LinuxPlatform::makeWindowServer() {
    return std::make_shared<X11WindowServer>();
}
