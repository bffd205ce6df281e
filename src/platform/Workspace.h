#pragma once

#include "platform/PlatformService.h"
#include "platform/RunningApplication.h"

#include <QCoreApplication>
#include <QIcon>
#include <QList>
#include <QUrl>

// The desktop's applications and files.
class Workspace : public PlatformService<Workspace> {
public:
    virtual ~Workspace() = default;

    // The application of the active window; none when no window is active.
    virtual RunningApplicationPtr frontmostApplication() const = 0;
    // The application of a process; none when the process does not exist.
    virtual RunningApplicationPtr runningApplication(qint64 processIdentifier) const = 0;
    // The location of the installed application with this bundle identifier.
    virtual std::optional<QUrl> urlForApplication(const QString& bundleIdentifier) const = 0;
    // The localized name of a location (an application's name for its desktop entry).
    virtual std::optional<QString> localizedName(const QUrl& location) const = 0;
    // The icon of a file, or of an application for its desktop entry.
    virtual QIcon icon(const QString& path) const = 0;
    // Shows the files in the desktop's file manager.
    virtual void activateFileViewerSelecting(const QList<QUrl>& urls) = 0;
    // This application's own process, whose windows are never the source of another's copy.
    virtual qint64 currentProcessIdentifier() const { return QCoreApplication::applicationPid(); }

    // Knows no applications, reveals nothing; serves until the desktop's workspace is installed.
    static std::shared_ptr<Workspace> makeDefault();
};
