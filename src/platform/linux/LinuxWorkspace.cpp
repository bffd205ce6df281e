/*
 * Implements Workspace over X11 and /proc. The frontmost window comes from the window manager's
 * active-window property, or else the input focus, and its owner's pid from XcbClientBatch. Each
 * pid becomes a LinuxRunningApplication whose desktop entry the matcher picks from the process and
 * its windows' hints. Desktop entry files get their name and icon from the shared index; other
 * files get them from GIO or the MIME database.
 */
#include "platform/linux/LinuxWorkspace.h"

#include "platform/linux/FileManager.h"
#include "platform/linux/IconThemes.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/LinuxRunningApplication.h"
#include "platform/linux/XcbClients.h"

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// Transient windows may stand for windows that are transient themselves; a cycle must end.
constexpr int maxTransientDepth = 8;
// Windows rarely change their class or application id once shown; a change that leaves the list of
// clients as it was is seen within this time.
constexpr int clientHintsLifetimeMs = 1000;

const QString desktopSuffix = QStringLiteral(".desktop");

// Returns the name GIO would show for the file, or none when the file cannot be queried.
std::optional<QString> displayNameOf(const QString& path) {
    GFile* const file = g_file_new_for_path(QFile::encodeName(path).constData());
    GFileInfo* const info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_DISPLAY_NAME,
                                              G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    g_object_unref(file);
    if (info == nullptr) {
        return std::nullopt;
    }
    const QString name = QString::fromUtf8(g_file_info_get_display_name(info));
    g_object_unref(info);
    return name;
}

// The toolkit's theme first, as the rest of the window's icons; then the other themes the
// desktop may have meant.
QIcon themeIcon(const QString& name) {
    if (QIcon icon = QIcon::fromTheme(name); !icon.isNull()) {
        return icon;
    }
    return IconThemes::system().find(name);
}

// An absolute icon path is used only when the file exists. Otherwise, and for an empty or unfound
// theme name, the generic executable icon is returned.
QIcon applicationIcon(const QString& icon) {
    if (icon.startsWith(u'/')) {
        if (QFileInfo(icon).isFile()) {
            return QIcon(icon);
        }
    } else if (!icon.isEmpty()) {
        if (QIcon found = themeIcon(icon); !found.isNull()) {
            return found;
        }
    }
    return themeIcon(QStringLiteral("application-x-executable"));
}

}  // namespace

LinuxWorkspace::LinuxWorkspace(QString procRoot)
    : procRoot_(std::move(procRoot)), entries_(DesktopEntries::shared()), matcher_(entries_) {}

std::optional<xcb_window_t> LinuxWorkspace::frontmostWindow(const XcbConnection& connection) const {
    // Both requests are sent before either reply is awaited, so the two round trips overlap.
    const auto activeCookie =
        connection.requestProperty(connection.root(), connection.atom(XAtom::NetActiveWindow), 1);
    const auto focusCookie = xcb_get_input_focus(connection.raw());
    const std::optional<XProperty> active = connection.property(activeCookie);
    const auto focus = connection.reply(xcb_get_input_focus_reply, focusCookie);

    if (active) {
        // The window manager keeps the active window; when it names none, nothing is active
        // (the focus then rests on a window of the window manager's own).
        xcb_window_t window = active->first32().value_or(xcb_window_t{XCB_WINDOW_NONE});
        if (window == XCB_WINDOW_NONE) {
            return std::nullopt;
        }
        // Follows WM_TRANSIENT_FOR from the active window to its owner, e.g. from a dialog to the
        // window it belongs to. It stops at a window with no owner, at the root, at a window
        // naming itself, or after maxTransientDepth steps.
        for (int depth = 0; depth < maxTransientDepth; ++depth) {
            const auto owner = connection.property(
                connection.requestProperty(window, XCB_ATOM_WM_TRANSIENT_FOR, 1));
            const xcb_window_t next = owner
                                          ? owner->first32().value_or(xcb_window_t{XCB_WINDOW_NONE})
                                          : xcb_window_t{XCB_WINDOW_NONE};
            if (next == XCB_WINDOW_NONE || next == connection.root() || next == window) {
                break;
            }
            window = next;
        }
        return window;
    }
    // Without the active-window property, the input focus is used unless it is none or
    // PointerRoot; the focus may rest on a child window, so its top-level client is looked up.
    if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) {
        return std::nullopt;
    }
    return xcbTopLevelClientOf(connection, focus->focus);
}

RunningApplicationPtr LinuxWorkspace::frontmostApplication() const {
    const XcbConnection* const connection = x_.get();
    if (connection == nullptr) {
        return nullptr;
    }
    const std::optional<xcb_window_t> window = frontmostWindow(*connection);
    if (!window) {
        return nullptr;
    }
    // The batch holds just this one window, so its index is 0.
    const std::optional<qint64> pid = XcbClientBatch(*connection, {*window}).ownerPid(0);
    return pid ? runningApplication(*pid) : nullptr;
}

QList<WindowHints> LinuxWorkspace::windowHintsOf(qint64 processIdentifier) const {
    const XcbConnection* const connection = x_.get();
    if (connection == nullptr) {
        return {};
    }
    std::vector<xcb_window_t> windows = xcbClientWindows(*connection);
    // The pid-to-hints table is rebuilt when the client list has changed or the last build is
    // older than clientHintsLifetimeMs. Otherwise the kept table answers, and only the client list
    // is fetched again.
    if (!clientHints_ || clientHints_->windows != windows || clientHints_->expiry.hasExpired()) {
        // fresh.windows keeps a copy of the list, because the original is moved into the batch.
        ClientHints fresh{windows, {}, QDeadlineTimer(clientHintsLifetimeMs)};
        const XcbClientBatch clients(*connection, std::move(windows));
        for (size_t i = 0; i < fresh.windows.size(); ++i) {
            if (const std::optional<qint64> pid = clients.ownerPid(i)) {
                QList<WindowHints>& hints = fresh.byProcess[*pid];
                // Windows of one process that have identical hints are recorded once.
                if (const WindowHints window = clients.hints(i); !hints.contains(window)) {
                    hints.append(window);
                }
            }
        }
        clientHints_ = std::move(fresh);
    }
    return clientHints_->byProcess.value(processIdentifier);
}

RunningApplicationPtr LinuxWorkspace::runningApplication(qint64 processIdentifier) const {
    const ProcessInfo process(procRoot_, processIdentifier);
    // When ProcessInfo reports the process missing, no application is made.
    if (!process.exists()) {
        return nullptr;
    }
    DesktopEntryPtr entry = matcher_.match(process, windowHintsOf(processIdentifier));
    return std::make_shared<LinuxRunningApplication>(processIdentifier, process.executable(),
                                                     std::move(entry));
}

std::optional<QUrl> LinuxWorkspace::urlForApplication(const QString& bundleIdentifier) const {
    // The bundle identifier is looked up as a desktop entry id, with or without ".desktop".
    const DesktopEntryPtr entry = entries_->index()->byId(bundleIdentifier);
    if (!entry || entry->fileName.isEmpty()) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(entry->fileName);
}

DesktopEntryPtr LinuxWorkspace::entryAt(const QString& path) const {
    // Only paths ending in .desktop are treated as entries. An entry outside the index is read
    // directly, and then has no id unless GIO knows the file.
    if (!path.endsWith(desktopSuffix)) {
        return nullptr;
    }
    DesktopEntryPtr entry = entries_->index()->byFile(path);
    return entry ? entry : loadDesktopEntry(path);
}

std::optional<QString> LinuxWorkspace::localizedName(const QUrl& location) const {
    if (!location.isLocalFile()) {
        return std::nullopt;
    }
    const QString path = location.toLocalFile();
    // A desktop entry's localized Name is preferred; other files, and entries without a name, get
    // GIO's display name.
    if (const DesktopEntryPtr entry = entryAt(path); entry && !entry->name.isEmpty()) {
        return entry->name;
    }
    return displayNameOf(path);
}

QIcon LinuxWorkspace::icon(const QString& path) const {
    if (const DesktopEntryPtr entry = entryAt(path)) {
        return applicationIcon(entry->icon);
    }
    // Other files get the theme icon for their MIME type, falling back to the type's generic icon.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}

void LinuxWorkspace::activateFileViewerSelecting(const QList<QUrl>& urls) {
    showItemsInFileManager(urls);
}

std::shared_ptr<Workspace> LinuxPlatform::makeWorkspace(const QString& procRoot) {
    return std::make_shared<LinuxWorkspace>(procRoot);
}
