#pragma once

#include "platform/linux/DesktopEntries.h"
#include "platform/linux/ProcessInfo.h"
#include "platform/linux/ProcessRecord.h"
#include "platform/linux/WindowHints.h"

#include <QList>

#include <memory>

// Finds the desktop entry of a process by the most specific signal it carries. Signals that child
// processes inherit come last, so a program started from another one is not taken for it:
//  1. sandbox ids: Flatpak's .flatpak-info, Snap's BAMF_DESKTOP_FILE_HINT;
//  2. ids its windows declare: _KDE_NET_WM_DESKTOP_FILE, then _GTK_APPLICATION_ID;
//  3. its windows' WM_CLASS (instance, then class) against StartupWMClass, then as an entry id;
//  4. the systemd unit of its control group (app-[<launcher>-]<id>-<random>.scope and
//     app-[<launcher>-]<id>[@<x>].service);
//  5. GIO_LAUNCHED_DESKTOP_FILE, where GIO_LAUNCHED_DESKTOP_FILE_PID names the process itself;
//  6. its command line against Exec and TryExec.
// A signal counts only when it names an installed entry.
class ApplicationMatcher {
public:
    explicit ApplicationMatcher(std::shared_ptr<DesktopEntries> entries);

    DesktopEntryPtr match(const ProcessInfo& process, const QList<WindowHints>& windows) const;
    // The same for a process read earlier, which may have ended since.
    DesktopEntryPtr match(const ProcessRecord& process, const QList<WindowHints>& windows) const;

    // The environment variables the matching reads, for a ProcessRecord to keep.
    static const QList<QByteArray>& environmentVariables();

private:
    std::shared_ptr<DesktopEntries> entries_;
};
