/*
 * Builds, once per instance, the ordered chain of icon themes to search, then resolves icon names
 * against it. The constructor walks the themes breadth first from the start themes through their
 * Inherits lists, reading each theme's index.theme for its directories. find() checks its cache
 * first. It then tries each theme of the chain via findInTheme, then the loose pixmap folders, and
 * caches the outcome, null icons included.
 */
#include "platform/linux/IconThemes.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// A theme's ancestry is a handful of themes; anything longer is a loop or a hostile file.
constexpr qsizetype maxThemes = 16;
// Caps the directories read from one index.theme, since each directory is probed for every name
// and every extension.
constexpr qsizetype maxDirectories = 1024;

const QStringList extensions{QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("xpm")};

}  // namespace

IconThemes::IconThemes(const QStringList& themeFolders, QStringList pixmapFolders,
                       const QStringList& startThemes)
    : pixmapFolders_(std::move(pixmapFolders)) {
    QStringList pending = startThemes;
    pending.removeAll(QString());
    // Every theme falls back to hicolor, after all the others.
    const auto next = [&]() -> QString {
        if (!pending.isEmpty()) {
            return pending.takeFirst();
        }
        // hicolor is handed out once the pending list is empty, unless Inherits already reached
        // it; after that the empty string ends the loop.
        return themes_.contains(QLatin1String("hicolor")) ? QString() : QStringLiteral("hicolor");
    };
    // Stops when next() runs dry or maxThemes names have been taken. Names already taken,
    // containing '/' or starting with '.' are skipped, so each name stays one folder below each
    // theme folder.
    for (QString name = next(); !name.isEmpty() && themes_.size() < maxThemes; name = next()) {
        if (themes_.contains(name) || name.contains(u'/') || name.startsWith(u'.')) {
            continue;
        }
        themes_.append(name);
        Theme theme{name, {}, {}};
        for (const QString& folder : themeFolders) {
            const QString path = QDir(folder).filePath(name);
            const QString index = QDir(path).filePath(QStringLiteral("index.theme"));
            if (!QFileInfo(index).isFile()) {
                continue;
            }
            // Later copies of the theme still add their folders; these are searched with the
            // directories from the first index.
            theme.folders.append(path);
            if (!theme.directories.isEmpty()) {
                continue;  // the first index of a theme is the one that counts
            }
            const QSettings settings(index, QSettings::IniFormat);
            theme.directories =
                settings.value(QStringLiteral("Icon Theme/Directories")).toStringList() +
                settings.value(QStringLiteral("Icon Theme/ScaledDirectories")).toStringList();
            theme.directories = theme.directories.mid(0, maxDirectories);
            // Breadth first: a theme's parents before its grandparents.
            pending.append(settings.value(QStringLiteral("Icon Theme/Inherits")).toStringList());
        }
        // A name whose index.theme exists in no theme folder stays in themes_ but is never
        // searched.
        if (!theme.folders.isEmpty()) {
            chain_.append(theme);
        }
    }
}

const IconThemes& IconThemes::system() {
    static const IconThemes themes = [] {
        QStringList pixmaps;
        for (const QString& data :
             QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            pixmaps.append(QDir(data).filePath(QStringLiteral("pixmaps")));
        }
        // An empty toolkit theme name is dropped by the constructor's removeAll.
        return IconThemes(QIcon::themeSearchPaths(), pixmaps,
                          {QIcon::themeName(), QStringLiteral("default")});
    }();
    return themes;
}

QIcon IconThemes::find(QString name) const {
    if (const auto kept = found_.constFind(name); kept != found_.constEnd()) {
        return *kept;
    }
    const QString asked = name;
    for (const QString& extension : extensions) {
        // For example, "gedit.png" is looked up as "gedit", while the cache still keys on the name
        // as asked.
        if (name.endsWith(u'.' + extension)) {
            name.chop(extension.size() + 1);
        }
    }
    QIcon icon;
    // Names containing '/' are never searched, and their null result is cached like any other
    // miss.
    if (!name.isEmpty() && !name.contains(u'/')) {
        for (const Theme& theme : chain_) {
            if (icon = findInTheme(theme, name); !icon.isNull()) {
                break;
            }
        }
        if (icon.isNull()) {
            icon = findPixmap(name);
        }
    }
    found_.insert(asked, icon);
    return icon;
}

QIcon IconThemes::findInTheme(const Theme& theme, const QString& name) const {
    QIcon icon;
    QString scalable;
    for (const QString& folder : theme.folders) {
        for (const QString& directory : theme.directories) {
            for (const QString& extension : extensions) {
                const QString file =
                    QStringLiteral("%1/%2/%3.%4").arg(folder, directory, name, extension);
                if (!QFileInfo(file).isFile()) {
                    continue;
                }
                if (extension == QLatin1String("svg")) {
                    // Only the first SVG found is kept, in folder order and then directory order.
                    scalable = scalable.isEmpty() ? file : scalable;
                } else {
                    icon.addFile(file);
                }
            }
        }
    }
    // Drawn at every size from the vector image when the theme has one.
    return scalable.isEmpty() ? icon : QIcon(scalable);
}

// Searches the pixmap folders in order, trying png, svg and xpm within each; the first existing
// file wins.
QIcon IconThemes::findPixmap(const QString& name) const {
    for (const QString& folder : pixmapFolders_) {
        for (const QString& extension : extensions) {
            const QString file = QStringLiteral("%1/%2.%3").arg(folder, name, extension);
            if (QFileInfo(file).isFile()) {
                return QIcon(file);
            }
        }
    }
    return {};
}
