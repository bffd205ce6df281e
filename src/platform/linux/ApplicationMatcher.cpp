#include "platform/linux/ApplicationMatcher.h"

#include "platform/linux/CommandLine.h"

ApplicationMatcher::ApplicationMatcher(std::shared_ptr<DesktopEntries> entries)
    : entries_(std::move(entries)) {}

DesktopEntryPtr ApplicationMatcher::match(const ProcessInfo& process,
                                          const QList<WindowHints>& windows) const {
    DesktopEntryPtr entry = sandbox(process);
    entry = entry ? entry : declaredByWindows(windows);
    entry = entry ? entry : windowClass(windows);
    entry = entry ? entry : systemdUnit(process);
    entry = entry ? entry : launchedByGio(process);
    return entry ? entry : commandLine(process);
}

DesktopEntryPtr ApplicationMatcher::sandbox(const ProcessInfo& process) const {
    if (const auto flatpak = process.flatpakApplication()) {
        if (DesktopEntryPtr entry = entries_->byId(*flatpak)) {
            return entry;
        }
    }
    if (const auto snap = process.environment("BAMF_DESKTOP_FILE_HINT")) {
        return entries_->byFileOrId(*snap);
    }
    return nullptr;
}

DesktopEntryPtr ApplicationMatcher::declaredByWindows(const QList<WindowHints>& windows) const {
    for (const WindowHints& window : windows) {
        for (const QString& id : {window.kdeDesktopFile, window.gtkApplicationId}) {
            if (DesktopEntryPtr entry = id.isEmpty() ? nullptr : entries_->byId(id)) {
                return entry;
            }
        }
    }
    return nullptr;
}

DesktopEntryPtr ApplicationMatcher::windowClass(const QList<WindowHints>& windows) const {
    for (const WindowHints& window : windows) {
        for (const QString& name : {window.wmInstance, window.wmClass}) {
            if (DesktopEntryPtr entry = entries_->byStartupWMClass(name)) {
                return entry;
            }
        }
    }
    for (const WindowHints& window : windows) {
        for (const QString& name : {window.wmInstance, window.wmClass}) {
            const QString lower = name.toLower();
            QString dashed = lower;
            dashed.replace(u' ', u'-');
            for (const QString& id : {name, lower, dashed}) {
                if (DesktopEntryPtr entry = id.isEmpty() ? nullptr : entries_->byId(id)) {
                    return entry;
                }
            }
        }
    }
    return nullptr;
}

DesktopEntryPtr ApplicationMatcher::systemdUnit(const ProcessInfo& process) const {
    for (const QString& unit : process.cgroupUnits()) {
        if (!unit.startsWith(u"app-")) {
            continue;
        }
        const bool scope = unit.endsWith(u".scope");
        QString stem = unit.mid(4, unit.lastIndexOf(u'.') - 4);
        if (!scope) {
            stem = stem.section(u'@', 0, 0);
        }
        // Escaped ids hold no bare '-', so the bare ones part launcher, id and random suffix.
        QStringList parts = stem.split(u'-');
        if (scope) {
            parts.removeLast();
        }
        QStringList candidates;
        if (parts.size() > 1) {
            candidates.append(parts.mid(1).join(u'-'));
        }
        candidates.append(parts.join(u'-'));
        for (const QString& candidate : candidates) {
            if (DesktopEntryPtr entry =
                    candidate.isEmpty() ? nullptr : entries_->byId(unescapeUnitName(candidate))) {
                return entry;
            }
        }
    }
    return nullptr;
}

DesktopEntryPtr ApplicationMatcher::launchedByGio(const ProcessInfo& process) const {
    const auto file = process.environment("GIO_LAUNCHED_DESKTOP_FILE");
    const auto pid = process.environment("GIO_LAUNCHED_DESKTOP_FILE_PID");
    if (!file || !pid || pid->toLongLong() != process.pid()) {
        return nullptr;
    }
    return entries_->byFileOrId(*file);
}

DesktopEntryPtr ApplicationMatcher::commandLine(const ProcessInfo& process) const {
    return entries_->byProgram(launchedProgram(process.commandLine()));
}
