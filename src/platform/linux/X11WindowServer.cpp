/*
 * Builds the window list for the X11 window server. It gathers the top-level windows, sends every
 * query about all of them through WindowListReader before reading any reply, and turns each
 * remaining window into a record of number, name, owner pid, bounds, layer, alpha, sharing state
 * and on-screen flag. Windows left out by the options, with no owner pid, or whose replies did not
 * come are skipped. Owner names are added afterwards for each process, by matching the hints of
 * its windows against desktop entries, else from WM_CLASS. The list comes out in the reverse of
 * xcbTopLevels' order.
 */
#include "platform/linux/X11WindowServer.h"

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/X11Screens.h"
#include "platform/linux/XcbClients.h"

#include <xcb/randr.h>

#include <QHash>
#include <QRectF>

#include <algorithm>

namespace {

// Layer numbers recorded for each window. Types without a layer of their own sit at normalLayer,
// or at belowLayer or aboveLayer by their state.
constexpr qlonglong desktopLayer = -2147483623;
constexpr qlonglong belowLayer = -20;
constexpr qlonglong normalLayer = 0;
constexpr qlonglong aboveLayer = 3;
constexpr qlonglong dockLayer = 20;
constexpr qlonglong notificationLayer = 25;
constexpr qlonglong menuLayer = 101;
constexpr qlonglong tooltipLayer = 102;
constexpr qlonglong screenSaverLayer = 1000;
// A _NET_WM_DESKTOP value that onCurrentDesktop treats as being on every desktop.
constexpr quint32 allDesktops = 0xffffffff;
constexpr double opaque = 0xffffffff;

bool contains(const std::vector<quint32>& atoms, xcb_atom_t atom) {
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// The first window type the window prefers that has a layer of its own; normal, dialog, utility,
// toolbar, splash and unknown types share the normal layer, moved by the above and below states.
qlonglong layerOf(const XcbConnection& x, const std::vector<quint32>& types,
                  const std::vector<quint32>& states, bool screenSaver) {
    // A screensaver window outranks every type and every state.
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
    // Types are tried in the window's order of preference. A type with its own layer wins at once,
    // a normal type stops the search so later types are ignored, and an unknown type is skipped so
    // the next one is tried.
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
    // When a window has both the below and the above state, below wins.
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

// Width and height include the border on both sides, so a 100x50 window with a 2-pixel border
// gives 104x54. x and y are the outer corner relative to the parent, as the geometry reply gives
// them.
QRectF outerRect(const xcb_get_geometry_reply_t& geometry) {
    return QRectF(geometry.x, geometry.y, geometry.width + 2.0 * geometry.border_width,
                  geometry.height + 2.0 * geometry.border_width);
}

// Everything the list needs of every window, asked for at once and collected window by window:
// one round trip for all of them.
class WindowListReader {
public:
    // Members are initialized in declaration order, which matches this list. currentDesktop_ and
    // screens_ come last, so their replies are read only after every other request, including each
    // window's geometry, has been sent.
    WindowListReader(const XcbConnection& x, const std::vector<XcbTopLevel>& topLevels,
                     bool useClientIds)
        : x_(x),
          topLevels_(topLevels),
          desktopCookie_(x.requestProperty(x.root(), x.atom(XAtom::NetCurrentDesktop), 1)),
          monitorsCookie_(x.hasMonitors() ? xcb_randr_get_monitors(x.raw(), x.root(), 1)
                                          : xcb_randr_get_monitors_cookie_t{}),
          requests_(sendRequests()),
          clients_(
              x, windowsOf(&XcbTopLevel::client),
              {atom(XAtom::NetWmName), XCB_ATOM_WM_NAME, atom(XAtom::NetWmWindowType),
               atom(XAtom::NetWmState), atom(XAtom::NetWmDesktop), atom(XAtom::NetFrameExtents),
               atom(XAtom::NetWmWindowOpacity), atom(XAtom::ScreensaverVersion)},
              useClientIds),
          frames_(x, windowsOf(&XcbTopLevel::frame), {atom(XAtom::NetWmWindowOpacity)}),
          currentDesktop_(x.property(desktopCookie_)),
          screens_(monitorRects(x, monitorsCookie_)) {}

    // windowList adds the owner's name to the record once the application of every process is
    // known. Until then pid and hints are kept apart so windows can be grouped by process.
    struct Window {
        QVariantMap record;  // without the owner's name
        qint64 pid = 0;
        WindowHints hints;
    };

    // The window at `index`, unless the options leave it out, it has no owner, or it went away.
    std::optional<Window> read(size_t index, quint32 options) const {
        const Requests& requests = requests_[index];
        // All four replies are taken before the check, so none of this window's cookies is left
        // unread.
        const auto frameGeometry = x_.reply(xcb_get_geometry_reply, requests.frame);
        const auto clientGeometry = x_.reply(xcb_get_geometry_reply, requests.client);
        const auto origin = x_.reply(xcb_translate_coordinates_reply, requests.origin);
        const auto attributes = x_.reply(xcb_get_window_attributes_reply, requests.attributes);
        const std::optional<qint64> pid = clients_.ownerPid(index);
        if (!pid || !frameGeometry || !clientGeometry || !origin || !attributes) {
            return std::nullopt;
        }
        const std::vector<quint32> states = values(index, XAtom::NetWmState);
        const qlonglong layer =
            layerOf(x_, values(index, XAtom::NetWmWindowType), states,
                    clients_.property(index, atom(XAtom::ScreensaverVersion)).has_value());
        // Only windows of the desktop type land on desktopLayer, so only they are left out by this
        // option.
        if ((options & WindowServer::optionExcludeDesktopElements) != 0 && layer == desktopLayer) {
            return std::nullopt;
        }
        const QRectF bounds = boundsOf(index, *frameGeometry, *clientGeometry, *origin);
        // With no monitor rectangles, meetsScreen is false, so no window counts as on screen.
        const bool onScreen = attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                              !contains(states, atom(XAtom::NetWmStateHidden)) &&
                              onCurrentDesktop(index) && meetsScreen(bounds);
        if ((options & WindowServer::optionOnScreenOnly) != 0 && !onScreen) {
            return std::nullopt;
        }

        QVariantMap record;
        // The number is the client window's id, not the frame's.
        record.insert(WindowListKey::number, uint(topLevels_[index].client));
        const auto& name = clients_.property(index, atom(XAtom::NetWmName));
        const auto& legacyName = clients_.property(index, XCB_ATOM_WM_NAME);
        // _NET_WM_NAME is preferred to WM_NAME. Either one is read through text with the
        // UTF8_STRING atom.
        if (name || legacyName) {
            record.insert(WindowListKey::name,
                          (name ? name : legacyName)->text(atom(XAtom::Utf8String)));
        }
        record.insert(WindowListKey::ownerPID, qlonglong(*pid));
        record.insert(WindowListKey::bounds, boundsRecord(bounds));
        record.insert(WindowListKey::layer, layer);
        record.insert(WindowListKey::alpha, alphaOf(index));
        record.insert(WindowListKey::sharingState, uint(1));
        // The on-screen flag is stored as the integer 0 or 1.
        record.insert(WindowListKey::isOnScreen, qlonglong(onScreen ? 1 : 0));
        return Window{std::move(record), *pid, clients_.hints(index)};
    }

private:
    struct Requests {
        xcb_get_geometry_cookie_t frame;
        xcb_get_geometry_cookie_t client;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_window_attributes_cookie_t attributes;
    };

    xcb_atom_t atom(XAtom name) const { return x_.atom(name); }

    // Collects one window id per top-level through a member pointer, in topLevels_ order, so each
    // batch's index i matches requests_[i].
    std::vector<xcb_window_t> windowsOf(xcb_window_t XcbTopLevel::*member) const {
        std::vector<xcb_window_t> windows;
        for (const XcbTopLevel& window : topLevels_) {
            windows.push_back(window.*member);
        }
        return windows;
    }

    // Requests go out in the order of topLevels_, so requests_[index] belongs to
    // topLevels_[index]. The origin is the client's (0, 0) translated into root coordinates.
    std::vector<Requests> sendRequests() const {
        xcb_connection_t* const c = x_.raw();
        std::vector<Requests> requests;
        for (const XcbTopLevel& window : topLevels_) {
            requests.push_back({xcb_get_geometry(c, window.frame),
                                xcb_get_geometry(c, window.client),
                                xcb_translate_coordinates(c, window.client, x_.root(), 0, 0),
                                xcb_get_window_attributes(c, window.client)});
        }
        return requests;
    }

    // An absent property gives an empty list.
    std::vector<quint32> values(size_t index, XAtom name) const {
        const auto& value = clients_.property(index, atom(name));
        return value ? value->values32() : std::vector<quint32>();
    }

    // The frame in root coordinates: the client grown by the frame extents the window manager
    // gives, else the root's child that holds the client.
    QRectF boundsOf(size_t index, const xcb_get_geometry_reply_t& frame,
                    const xcb_get_geometry_reply_t& client,
                    const xcb_translate_coordinates_reply_t& origin) const {
        const std::vector<quint32> extents = values(index, XAtom::NetFrameExtents);
        // Exactly four extents (left, right, top, bottom) are needed; with any other count, the
        // frame's own geometry is used.
        if (extents.size() != 4) {
            return outerRect(frame);
        }
        const QRectF outer = outerRect(client);
        // origin is the client's inner corner, so the border and the left and top extents are
        // subtracted. A client at (100, 80) with border 0 and extents 4, 4, 24, 4 gives a frame at
        // (96, 56), 8 wider and 28 taller than the client.
        return QRectF(origin.dst_x - client.border_width - double(extents[0]),
                      origin.dst_y - client.border_width - double(extents[2]),
                      outer.width() + extents[0] + extents[1],
                      outer.height() + extents[2] + extents[3]);
    }

    // The window is on the current desktop when it names no desktop, when the current desktop is
    // unknown, when it is on all desktops, or when it names the current one.
    bool onCurrentDesktop(size_t index) const {
        const std::vector<quint32> desktop = values(index, XAtom::NetWmDesktop);
        const std::optional<quint32> current =
            currentDesktop_ ? currentDesktop_->first32() : std::nullopt;
        return desktop.empty() || !current || desktop.front() == allDesktops ||
               desktop.front() == *current;
    }

    bool meetsScreen(const QRectF& bounds) const {
        return std::any_of(screens_.begin(), screens_.end(),
                           [&](const QRectF& screen) { return screen.intersects(bounds); });
    }

    // The frame's opacity, else the client's, else opaque.
    double alphaOf(size_t index) const {
        const xcb_atom_t opacity = atom(XAtom::NetWmWindowOpacity);
        std::optional<XProperty> alpha = frames_.get(index, opacity);
        // When the frame is the client itself, the client's value is taken even if the frame batch
        // found one.
        if (!alpha || topLevels_[index].frame == topLevels_[index].client) {
            alpha = clients_.property(index, opacity);
        }
        const std::optional<quint32> value = alpha ? alpha->first32() : std::nullopt;
        return value ? *value / opaque : 1.0;
    }

    const XcbConnection& x_;
    const std::vector<XcbTopLevel>& topLevels_;
    xcb_get_property_cookie_t desktopCookie_;
    xcb_randr_get_monitors_cookie_t monitorsCookie_;
    std::vector<Requests> requests_;
    XcbClientBatch clients_;
    XcbPropertyBatch frames_;
    std::optional<XProperty> currentDesktop_;
    QList<QRectF> screens_;
};

}  // namespace

X11WindowServer::X11WindowServer() : X11WindowServer(Settings{}) {}

X11WindowServer::X11WindowServer(Settings settings)
    : settings_(settings), matcher_(DesktopEntries::shared()) {}

// Returns nullopt only when there is no connection; an empty list means no window passed.
std::optional<QVariantList> X11WindowServer::windowList(quint32 options, quint32) const {
    const XcbConnection* const connection = x_.get();
    if (connection == nullptr) {
        return std::nullopt;
    }
    std::vector<XcbTopLevel> topLevels = xcbTopLevels(*connection);
    if ((options & optionOnScreenOnly) != 0) {
        // An unmapped top-level shows nothing: no need to ask about it.
        std::erase_if(topLevels, [](const XcbTopLevel& window) { return !window.mapped; });
    }
    const WindowListReader reader(*connection, topLevels, settings_.useClientIds);
    std::vector<WindowListReader::Window> windows;
    QHash<qint64, QList<WindowHints>> hintsByProcess;
    // Hints are grouped by owner pid, so each process is matched once against all its windows
    // together.
    for (size_t i = 0; i < topLevels.size(); ++i) {
        if (std::optional<WindowListReader::Window> window = reader.read(i, options)) {
            hintsByProcess[window->pid].append(window->hints);
            windows.push_back(std::move(*window));
        }
    }

    // Owner names: each process's application as its desktop entry names it, else the class of
    // the window's WM_CLASS.
    QHash<qint64, QString> applicationNames;
    for (auto it = hintsByProcess.cbegin(); it != hintsByProcess.cend(); ++it) {
        // The process is looked up under /proc by its pid.
        const DesktopEntryPtr entry =
            matcher_.match(ProcessInfo(QStringLiteral("/proc"), it.key()), it.value());
        applicationNames.insert(it.key(), entry ? entry->name : QString());
    }
    QVariantList list;
    // Windows are walked backwards, so the list comes out in the reverse of xcbTopLevels' order.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        const QString application = applicationNames.value(window->pid);
        // A process with no matching entry, or an entry with an empty name, falls back to each
        // window's own WM_CLASS class, so windows of one process may get different owner names.
        const QString ownerName = application.isEmpty() ? window->hints.wmClass : application;
        // With neither an entry name nor a class, the record gets no owner-name key at all.
        if (!ownerName.isEmpty()) {
            window->record.insert(WindowListKey::ownerName, ownerName);
        }
        list.append(window->record);
    }
    return list;
}

std::shared_ptr<WindowServer> LinuxPlatform::makeWindowServer() {
    // Each call builds a new server with default settings.
    return std::make_shared<X11WindowServer>();
}
