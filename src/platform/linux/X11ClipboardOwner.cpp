#include "platform/linux/X11ClipboardOwner.h"

std::optional<QString> X11ClipboardOwner::sourceMarker(const ApplicationMatcher& matcher) const {
    if (kind == Kind::unnamed || processes.isEmpty()) {
        return std::nullopt;
    }
    const auto entryOf = [&](const Process& process) {
        return matcher.match(process.record, process.windows);
    };
    if (const DesktopEntryPtr entry = entryOf(processes.front())) {
        return entry->id;
    }
    // An application of its own, unknown to the desktop; or this application, not installed.
    if (kind == Kind::keepsnap || ownsWindows) {
        return QString();
    }
    // A command run from an application: the nearest parent that is one.
    for (qsizetype i = 1; i < processes.size(); ++i) {
        if (const DesktopEntryPtr entry = entryOf(processes[i])) {
            return entry->id;
        }
    }
    if (parentsEndAtKeepsnap) {
        return QString();
    }
    if (terminal) {
        if (const DesktopEntryPtr entry = entryOf(*terminal)) {
            return entry->id;
        }
    }
    return std::nullopt;
}
