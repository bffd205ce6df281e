#pragma once

#include "platform/Workspace.h"
#include "platform/linux/ApplicationMatcher.h"
#include "platform/linux/XcbConnection.h"

#include <QDeadlineTimer>
#include <QHash>

#include <optional>
#include <vector>

// Running applications from /proc and the desktop entries; the frontmost one from EWMH.
// Used on the main thread only: it holds its own X connection, opened on first need.
class LinuxWorkspace final : public Workspace {
public:
    explicit LinuxWorkspace(QString procRoot);

    RunningApplicationPtr frontmostApplication() const override;
    RunningApplicationPtr runningApplication(qint64 processIdentifier) const override;
    std::optional<QUrl> urlForApplication(const QString& bundleIdentifier) const override;
    std::optional<QString> localizedName(const QUrl& location) const override;
    QIcon icon(const QString& path) const override;
    void activateFileViewerSelecting(const QList<QUrl>& urls) override;

private:
    // The window the window manager calls active (a transient one's owner), else the client
    // holding the input focus.
    std::optional<xcb_window_t> frontmostWindow(const XcbConnection& connection) const;
    // The hints of the process's windows. Read for all clients at once and kept while the window
    // manager's client list stays the same (up to a second): one attribution asks for the
    // application of every window in the list.
    QList<WindowHints> windowHintsOf(qint64 processIdentifier) const;
    DesktopEntryPtr entryAt(const QString& path) const;

    QString procRoot_;
    std::shared_ptr<DesktopEntries> entries_;
    ApplicationMatcher matcher_;
    XcbSession x_;

    struct ClientHints {
        std::vector<xcb_window_t> windows;
        QHash<qint64, QList<WindowHints>> byProcess;
        QDeadlineTimer expiry;
    };
    mutable std::optional<ClientHints> clientHints_;
};
