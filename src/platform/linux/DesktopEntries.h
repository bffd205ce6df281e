#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// One application's desktop entry, as GIO reads it.
struct DesktopEntry {
    QString id;        // "org.gnome.TextEditor": the path under applications/, '/' as '-'
    QString fileName;  // absolute path of the .desktop file
    QString name;      // Name in the current locale
    QString startupWMClass;
    QString icon;          // a theme name or an absolute path
    QStringList programs;  // what Exec and TryExec run, past wrappers
};
using DesktopEntryPtr = std::shared_ptr<const DesktopEntry>;

// The installed applications' desktop entries along XDG_DATA_HOME and XDG_DATA_DIRS, indexed for
// the lookups the process matching makes on every clipboard change.
//
// The index is built once from GIO and kept until GIO reports that an applications folder changed
// (its GAppInfoMonitor, delivered on a private main context that each lookup drains, so no event
// loop is needed) or until the language list changes (names are localized when read). GIO follows
// the XDG variables as they are at its first use in the process.
class DesktopEntries {
public:
    // One index for the process, shared by whoever holds it.
    static std::shared_ptr<DesktopEntries> shared();
    ~DesktopEntries();
    DesktopEntries(const DesktopEntries&) = delete;
    DesktopEntries& operator=(const DesktopEntries&) = delete;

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

    // Any desktop entry file, read directly (no id unless it is an indexed entry).
    static DesktopEntryPtr load(const QString& path);

private:
    struct Index;
    struct Monitor;
    DesktopEntries();
    const Index& current() const;

    std::unique_ptr<Monitor> monitor_;
    mutable std::shared_ptr<const Index> index_;
};
