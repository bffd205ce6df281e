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

// Any desktop entry file, read directly by GIO (no id unless GIO knows the file as an entry).
DesktopEntryPtr loadDesktopEntry(const QString& path);
