/*
 * Reads the installed applications from GIO into immutable DesktopEntry records and files each one
 * under several lookup keys. build() collects every GDesktopAppInfo, converts it with entryFrom,
 * sorts the results by id and inserts them into the hash maps, where add() keeps the first entry
 * per key. Each lookup method normalizes its argument the same way build() normalized the keys:
 * suffix dropped, canonical path, lower case, or last path part.
 */
#include "platform/linux/DesktopEntryIndex.h"

#include "platform/linux/CommandLine.h"

#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

// Takes ownership of a GLib-allocated string: it copies the string and frees the original, so the
// result of g_desktop_app_info_get_string can be passed straight in; a null value gives an empty
// string.
QString takeString(gchar* value) {
    const QString result = QString::fromUtf8(value);
    g_free(value);
    return result;
}

QString withoutSuffix(QString id) {
    if (id.endsWith(desktopSuffix)) {
        id.chop(desktopSuffix.size());
    }
    return id;
}

// Collects the program Exec runs, unwrapped by launchedProgram, and the one TryExec names. An Exec
// that does not parse as shell words contributes nothing. Empty results and repeats are dropped,
// so an entry whose TryExec names the same program as Exec lists it once.
QStringList programsOf(GDesktopAppInfo* info) {
    QStringList programs;
    if (const char* const exec = g_app_info_get_commandline(G_APP_INFO(info))) {
        gchar** argv = nullptr;
        if (g_shell_parse_argv(exec, nullptr, &argv, nullptr)) {
            QStringList arguments;
            for (gchar** argument = argv; *argument != nullptr; ++argument) {
                arguments.append(QString::fromUtf8(*argument));
            }
            g_strfreev(argv);
            programs.append(launchedProgram(arguments));
        }
    }
    programs.append(takeString(g_desktop_app_info_get_string(info, "TryExec")));
    programs.removeAll(QString());
    programs.removeDuplicates();
    return programs;
}

std::shared_ptr<DesktopEntry> entryFrom(GDesktopAppInfo* info) {
    auto entry = std::make_shared<DesktopEntry>();
    if (const char* const id = g_app_info_get_id(G_APP_INFO(info))) {
        entry->id = withoutSuffix(QString::fromUtf8(id));
    }
    if (const char* const file = g_desktop_app_info_get_filename(info)) {
        entry->fileName = QString::fromLocal8Bit(file);
    }
    entry->name = QString::fromUtf8(g_app_info_get_name(G_APP_INFO(info)));
    entry->startupWMClass = QString::fromUtf8(g_desktop_app_info_get_startup_wm_class(info));
    entry->icon = takeString(g_desktop_app_info_get_string(info, "Icon"));
    entry->programs = programsOf(info);
    return entry;
}

// The first entry to claim a key keeps it; empty keys are never stored, so a lookup with an empty
// key finds nothing.
void add(QHash<QString, DesktopEntryPtr>& map, const QString& key, const DesktopEntryPtr& entry) {
    if (!key.isEmpty() && !map.contains(key)) {
        map.insert(key, entry);
    }
}

}  // namespace

DesktopEntryPtr loadDesktopEntry(const QString& path) {
    GDesktopAppInfo* const info =
        g_desktop_app_info_new_from_filename(QFile::encodeName(path).constData());
    if (info == nullptr) {
        return nullptr;
    }
    std::shared_ptr<DesktopEntry> entry = entryFrom(info);
    g_object_unref(info);
    return entry;
}

QString DesktopEntryIndex::currentLanguages() {
    QStringList languages;
    for (const gchar* const* language = g_get_language_names(); *language != nullptr; ++language) {
        languages.append(QString::fromUtf8(*language));
    }
    // For example, the list "de_DE", "de", "C" becomes "de_DE:de:C", which DesktopEntries compares
    // with the stored string to notice a locale change.
    return languages.join(u':');
}

std::shared_ptr<const DesktopEntryIndex> DesktopEntryIndex::build() {
    auto index = std::make_shared<DesktopEntryIndex>();
    index->languages_ = currentLanguages();
    std::vector<DesktopEntryPtr> entries;
    GList* const all = g_app_info_get_all();
    for (GList* item = all; item != nullptr; item = item->next) {
        if (G_IS_DESKTOP_APP_INFO(item->data)) {
            entries.push_back(entryFrom(G_DESKTOP_APP_INFO(item->data)));
        }
    }
    g_list_free_full(all, g_object_unref);
    // GIO lists in no set order; where entries compete for a key the lowest id wins.
    std::sort(entries.begin(), entries.end(),
              [](const DesktopEntryPtr& a, const DesktopEntryPtr& b) { return a->id < b->id; });
    for (const DesktopEntryPtr& entry : entries) {
        add(index->byId_, entry->id, entry);
        add(index->byFile_, entry->fileName, entry);
        // Also filed under the canonical path so that byFile finds the entry through a symbolic
        // link; a file that does not resolve gives an empty path, which add() ignores.
        add(index->byFile_, QFileInfo(entry->fileName).canonicalFilePath(), entry);
        add(index->byWmClass_, entry->startupWMClass.toLower(), entry);
        for (const QString& program : entry->programs) {
            if (program.startsWith(u'/')) {
                add(index->byFullPath_, program, entry);
            }
            // Every program is also filed by its last path part, e.g. "/usr/bin/gedit" under
            // "gedit", so byProgram can fall back to the file name.
            add(index->byFileName_, program.section(u'/', -1), entry);
        }
    }
    return index;
}

DesktopEntryPtr DesktopEntryIndex::byId(const QString& id) const {
    return byId_.value(withoutSuffix(id));
}

DesktopEntryPtr DesktopEntryIndex::byFile(const QString& path) const {
    if (DesktopEntryPtr entry = byFile_.value(path)) {
        return entry;
    }
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? nullptr : byFile_.value(canonical);
}

DesktopEntryPtr DesktopEntryIndex::byFileOrId(const QString& path) const {
    if (DesktopEntryPtr entry = byFile(path)) {
        return entry;
    }
    const QString folder = QStringLiteral("/applications/");
    const qsizetype start = path.lastIndexOf(folder);
    if (start < 0 || !path.endsWith(desktopSuffix)) {
        return nullptr;
    }
    // For example, ".../applications/foo/bar.desktop" gives "foo/bar.desktop", then
    // "foo-bar.desktop", which byId looks up as "foo-bar".
    QString id = path.mid(start + folder.size());
    return byId(id.replace(u'/', u'-'));
}

DesktopEntryPtr DesktopEntryIndex::byStartupWMClass(const QString& wmClass) const {
    return wmClass.isEmpty() ? nullptr : byWmClass_.value(wmClass.toLower());
}

DesktopEntryPtr DesktopEntryIndex::byProgram(const QString& program) const {
    if (program.isEmpty()) {
        return nullptr;
    }
    // An absolute path is first tried as it stands. On a miss, and for relative names, only the
    // file name is compared, so "/opt/x/gedit" can still match an entry that runs "gedit".
    if (program.startsWith(u'/')) {
        if (DesktopEntryPtr entry = byFullPath_.value(program)) {
            return entry;
        }
    }
    return byFileName_.value(program.section(u'/', -1));
}
