#pragma once

#include "platform/linux/DesktopEntry.h"

#include <QHash>

// The installed applications' entries at one moment, indexed for the lookups that the process
// matching makes; each lookup is a hash lookup.
class DesktopEntryIndex {
public:
    // Every entry GIO lists along XDG_DATA_HOME and XDG_DATA_DIRS, named in the current locale.
    static std::shared_ptr<const DesktopEntryIndex> build();

    // The language list the names were localized for.
    const QString& languages() const { return languages_; }

    // With or without ".desktop".
    DesktopEntryPtr byId(const QString& id) const;
    // The entry of this file, also when the file is a link to it.
    DesktopEntryPtr byFile(const QString& path) const;
    // byFile, else the entry whose id the path names (a file under an applications folder that
    // an entry earlier along the XDG folders shadows).
    DesktopEntryPtr byFileOrId(const QString& path) const;
    // StartupWMClass, compared without regard to case.
    DesktopEntryPtr byStartupWMClass(const QString& wmClass) const;
    // A program (full path, then file name) against what entries' Exec and TryExec run.
    DesktopEntryPtr byProgram(const QString& program) const;

    // The current language list, as GLib localizes names for it.
    static QString currentLanguages();

private:
    QString languages_;
    QHash<QString, DesktopEntryPtr> byId_;
    QHash<QString, DesktopEntryPtr> byFile_;
    QHash<QString, DesktopEntryPtr> byWmClass_;   // lower-cased
    QHash<QString, DesktopEntryPtr> byFullPath_;  // absolute programs
    QHash<QString, DesktopEntryPtr> byFileName_;
};
using DesktopEntryIndexPtr = std::shared_ptr<const DesktopEntryIndex>;
