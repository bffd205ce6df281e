/*
 * Picks the installed desktop entry of a process by trying a fixed chain of lookups and stopping
 * at the first one that returns an entry. matchProcess tries, in order, the sandbox ids, the ids
 * declared by windows, window classes, the systemd unit, the GIO launch variables and the command
 * line, all against one index taken per match. The lookups are templates, so one chain serves both
 * a live ProcessInfo and a stored ProcessRecord. The only members they call are
 * flatpakApplication, environment, cgroupUnits, pid and commandLine.
 */
#include "platform/linux/ApplicationMatcher.h"

#include "platform/Immortal.h"
#include "platform/linux/CommandLine.h"

namespace {

// Made where used, from static data: the clipboard thread reads them, and may still run while
// the process ends and destroys its global objects.
QByteArray snapHint() {
    return QByteArrayLiteral("BAMF_DESKTOP_FILE_HINT");
}
QByteArray gioLaunchedFile() {
    return QByteArrayLiteral("GIO_LAUNCHED_DESKTOP_FILE");
}
QByteArray gioLaunchedPid() {
    return QByteArrayLiteral("GIO_LAUNCHED_DESKTOP_FILE_PID");
}

template <class Process>
DesktopEntryPtr sandbox(const DesktopEntryIndex& entries, const Process& process) {
    // A Flatpak id that names no installed entry falls through to the Snap hint instead of ending
    // the step.
    if (const auto flatpak = process.flatpakApplication()) {
        if (DesktopEntryPtr entry = entries.byId(*flatpak)) {
            return entry;
        }
    }
    // Once the Snap hint is set, its lookup decides this step, even when the result is null.
    if (const auto snap = process.environment(snapHint())) {
        return entries.byFileOrId(*snap);
    }
    return nullptr;
}

DesktopEntryPtr declaredByWindows(const DesktopEntryIndex& entries,
                                  const QList<WindowHints>& windows) {
    for (const WindowHints& window : windows) {
        // For each window, the KDE desktop file is tried before the GTK application id; an empty
        // property is skipped without a lookup.
        for (const QString& id : {window.kdeDesktopFile, window.gtkApplicationId}) {
            if (DesktopEntryPtr entry = id.isEmpty() ? nullptr : entries.byId(id)) {
                return entry;
            }
        }
    }
    return nullptr;
}

DesktopEntryPtr windowClass(const DesktopEntryIndex& entries, const QList<WindowHints>& windows) {
    // Two passes: every window's names are matched against StartupWMClass before any is tried as
    // an entry id, so a StartupWMClass match on a later window beats an id match on the first.
    for (const WindowHints& window : windows) {
        for (const QString& name : {window.wmInstance, window.wmClass}) {
            if (DesktopEntryPtr entry = entries.byStartupWMClass(name)) {
                return entry;
            }
        }
    }
    for (const WindowHints& window : windows) {
        for (const QString& name : {window.wmInstance, window.wmClass}) {
            const QString lower = name.toLower();
            QString dashed = lower;
            dashed.replace(u' ', u'-');
            // Example: the name "Foo Bar" is tried as "Foo Bar", then "foo bar", then "foo-bar".
            for (const QString& id : {name, lower, dashed}) {
                if (DesktopEntryPtr entry = id.isEmpty() ? nullptr : entries.byId(id)) {
                    return entry;
                }
            }
        }
    }
    return nullptr;
}

template <class Process>
DesktopEntryPtr systemdUnit(const DesktopEntryIndex& entries, const Process& process) {
    for (const QString& unit : process.cgroupUnits()) {
        if (!unit.startsWith(u"app-")) {
            continue;
        }
        const bool scope = unit.endsWith(u".scope");
        // Example: "app-launcher-org.foo.Bar-1234.scope" gives the stem
        // "launcher-org.foo.Bar-1234"; a ".service" unit also loses anything from '@' on.
        QString stem = unit.mid(4, unit.lastIndexOf(u'.') - 4);
        if (!scope) {
            stem = stem.section(u'@', 0, 0);
        }
        // Escaped ids hold no bare '-', so the bare ones part launcher, id and random suffix.
        QStringList parts = stem.split(u'-');
        if (scope) {
            // Only scopes carry a random suffix, so only their last part is dropped; the example
            // leaves the parts launcher and org.foo.Bar.
            parts.removeLast();
        }
        QStringList candidates;
        // With several parts, the stem without its first part ("org.foo.Bar") is tried before the
        // whole stem ("launcher-org.foo.Bar"); with a single part, only that part is tried.
        if (parts.size() > 1) {
            candidates.append(parts.mid(1).join(u'-'));
        }
        candidates.append(parts.join(u'-'));
        for (const QString& candidate : candidates) {
            if (DesktopEntryPtr entry =
                    candidate.isEmpty() ? nullptr : entries.byId(unescapeUnitName(candidate))) {
                return entry;
            }
        }
    }
    return nullptr;
}

template <class Process>
DesktopEntryPtr launchedByGio(const DesktopEntryIndex& entries, const Process& process) {
    const auto file = process.environment(gioLaunchedFile());
    const auto pid = process.environment(gioLaunchedPid());
    // The PID must equal this process's own, so a child that inherited the variables is not
    // matched here; a PID that is not a number reads as 0.
    if (!file || !pid || pid->toLongLong() != process.pid()) {
        return nullptr;
    }
    return entries.byFileOrId(*file);
}

template <class Process>
DesktopEntryPtr commandLine(const DesktopEntryIndex& entries, const Process& process) {
    // Last resort: the program that launchedProgram finds past any shell, interpreter or launch
    // utility in the arguments.
    return entries.byProgram(launchedProgram(process.commandLine()));
}

template <class Process>
DesktopEntryPtr matchProcess(const DesktopEntryIndex& entries, const Process& process,
                             const QList<WindowHints>& windows) {
    // Each distinct window's hints once.
    QList<WindowHints> distinct;
    // Duplicates are dropped while keeping first-seen order, so the window passes try each set of
    // hints once, in the caller's order.
    for (const WindowHints& window : windows) {
        if (!distinct.contains(window)) {
            distinct.append(window);
        }
    }
    DesktopEntryPtr entry = sandbox(entries, process);
    // Each step runs only when every earlier step returned null.
    entry = entry ? entry : declaredByWindows(entries, distinct);
    entry = entry ? entry : windowClass(entries, distinct);
    entry = entry ? entry : systemdUnit(entries, process);
    entry = entry ? entry : launchedByGio(entries, process);
    return entry ? entry : commandLine(entries, process);
}

}  // namespace

// Built from the same functions the lookups call, so the list names exactly the variables read
// above.
const QList<QByteArray>& ApplicationMatcher::environmentVariables() {
    static const Immortal<QList<QByteArray>> variables(
        QList<QByteArray>{snapHint(), gioLaunchedFile(), gioLaunchedPid()});
    return *variables;
}

ApplicationMatcher::ApplicationMatcher(std::shared_ptr<DesktopEntries> entries)
    : entries_(std::move(entries)) {}

DesktopEntryPtr ApplicationMatcher::match(const ProcessInfo& process,
                                          const QList<WindowHints>& windows) const {
    // One index for all lookups of one match.
    return matchProcess(*entries_->index(), process, windows);
}

DesktopEntryPtr ApplicationMatcher::match(const ProcessRecord& process,
                                          const QList<WindowHints>& windows) const {
    // The same chain and the same single index as the overload above, run over a record instead of
    // a live process.
    return matchProcess(*entries_->index(), process, windows);
}
