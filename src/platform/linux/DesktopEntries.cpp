#include "platform/linux/DesktopEntries.h"

#include "platform/linux/CommandLine.h"

#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <vector>

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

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

QString languageList() {
    QStringList languages;
    for (const gchar* const* language = g_get_language_names(); *language != nullptr; ++language) {
        languages.append(QString::fromUtf8(*language));
    }
    return languages.join(u':');
}

}  // namespace

struct DesktopEntries::Index {
    QString languages;
    QHash<QString, DesktopEntryPtr> byId;
    QHash<QString, DesktopEntryPtr> byFile;
    QHash<QString, DesktopEntryPtr> byWmClass;   // lower-cased
    QHash<QString, DesktopEntryPtr> byFullPath;  // absolute programs
    QHash<QString, DesktopEntryPtr> byFileName;

    static std::shared_ptr<const Index> build(QString languages) {
        auto index = std::make_shared<Index>();
        index->languages = std::move(languages);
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
        const auto add = [](QHash<QString, DesktopEntryPtr>& map, const QString& key,
                            const DesktopEntryPtr& entry) {
            if (!key.isEmpty() && !map.contains(key)) {
                map.insert(key, entry);
            }
        };
        for (const DesktopEntryPtr& entry : entries) {
            add(index->byId, entry->id, entry);
            add(index->byFile, entry->fileName, entry);
            add(index->byFile, QFileInfo(entry->fileName).canonicalFilePath(), entry);
            add(index->byWmClass, entry->startupWMClass.toLower(), entry);
            for (const QString& program : entry->programs) {
                if (program.startsWith(u'/')) {
                    add(index->byFullPath, program, entry);
                }
                add(index->byFileName, program.section(u'/', -1), entry);
            }
        }
        return index;
    }
};

struct DesktopEntries::Monitor {
    GMainContext* context = g_main_context_new();
    GAppInfoMonitor* monitor = nullptr;
    gulong handler = 0;
    bool changed = true;

    Monitor() {
        // The monitor reports on the context that is the thread's default when it is made.
        g_main_context_push_thread_default(context);
        monitor = g_app_info_monitor_get();
        g_main_context_pop_thread_default(context);
        handler = g_signal_connect(monitor, "changed", G_CALLBACK(&Monitor::onChanged), this);
    }
    ~Monitor() {
        g_signal_handler_disconnect(monitor, handler);
        g_object_unref(monitor);
        while (g_main_context_iteration(context, FALSE)) {
        }
        g_main_context_unref(context);
    }
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    static void onChanged(GAppInfoMonitor*, gpointer self) {
        static_cast<Monitor*>(self)->changed = true;
    }
};

std::shared_ptr<DesktopEntries> DesktopEntries::shared() {
    static std::weak_ptr<DesktopEntries> instance;
    std::shared_ptr<DesktopEntries> entries = instance.lock();
    if (!entries) {
        entries.reset(new DesktopEntries());
        instance = entries;
    }
    return entries;
}

DesktopEntries::DesktopEntries() : monitor_(std::make_unique<Monitor>()) {}

DesktopEntries::~DesktopEntries() = default;

const DesktopEntries::Index& DesktopEntries::current() const {
    while (g_main_context_iteration(monitor_->context, FALSE)) {
    }
    QString languages = languageList();
    if (!index_ || monitor_->changed || index_->languages != languages) {
        // Cleared first: a change reported while the index is built makes the next lookup rebuild.
        monitor_->changed = false;
        index_ = Index::build(std::move(languages));
    }
    return *index_;
}

DesktopEntryPtr DesktopEntries::byId(const QString& id) const {
    return current().byId.value(withoutSuffix(id));
}

DesktopEntryPtr DesktopEntries::byFile(const QString& path) const {
    const Index& index = current();
    if (DesktopEntryPtr entry = index.byFile.value(path)) {
        return entry;
    }
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? nullptr : index.byFile.value(canonical);
}

DesktopEntryPtr DesktopEntries::byFileOrId(const QString& path) const {
    if (DesktopEntryPtr entry = byFile(path)) {
        return entry;
    }
    const qsizetype folder = path.lastIndexOf(QStringLiteral("/applications/"));
    if (folder < 0 || !path.endsWith(desktopSuffix)) {
        return nullptr;
    }
    QString id = path.mid(folder + qsizetype(sizeof("/applications/")) - 1);
    return byId(id.replace(u'/', u'-'));
}

DesktopEntryPtr DesktopEntries::byStartupWMClass(const QString& wmClass) const {
    return wmClass.isEmpty() ? nullptr : current().byWmClass.value(wmClass.toLower());
}

DesktopEntryPtr DesktopEntries::byProgram(const QString& program) const {
    if (program.isEmpty()) {
        return nullptr;
    }
    const Index& index = current();
    if (program.startsWith(u'/')) {
        if (DesktopEntryPtr entry = index.byFullPath.value(program)) {
            return entry;
        }
    }
    return index.byFileName.value(program.section(u'/', -1));
}

DesktopEntryPtr DesktopEntries::load(const QString& path) {
    GDesktopAppInfo* const info =
        g_desktop_app_info_new_from_filename(QFile::encodeName(path).constData());
    if (info == nullptr) {
        return nullptr;
    }
    std::shared_ptr<DesktopEntry> entry = entryFrom(info);
    g_object_unref(info);
    return entry;
}
