#pragma once

#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>

// Icons by name as the freedesktop icon theme specification finds them: in the first of
// `startThemes` that has the icon, each followed by the themes it inherits, then hicolor, then as
// a loose file in a pixmaps folder. The toolkit looks in its own theme and that theme's parents
// only; a desktop whose theme is not the toolkit's (LXQt, a bare window manager) leaves
// application icons that only the user's default theme carries unfound.
class IconThemes {
public:
    // `themeFolders` hold one folder per theme (as $XDG_DATA_DIRS/icons); `pixmapFolders` hold
    // loose icon files (as /usr/share/pixmaps).
    IconThemes(const QStringList& themeFolders, QStringList pixmapFolders,
               const QStringList& startThemes);

    // The system's folders, starting with the toolkit's theme and the user's default theme.
    static const IconThemes& system();

    // The named icon, a null icon when no theme or pixmaps folder has it. A name given with an
    // image file's extension, as some desktop entries do, is looked up without it. Not
    // thread-safe: each name is looked up once and kept.
    QIcon find(QString name) const;

    // The themes looked in, in order.
    const QStringList& themes() const { return themes_; }

private:
    struct Theme {
        QString name;
        QStringList folders;      // the theme's folder in each theme folder that has it
        QStringList directories;  // its icon directories, relative to each of those folders
    };

    QIcon findInTheme(const Theme& theme, const QString& name) const;
    QIcon findPixmap(const QString& name) const;

    QStringList themes_;
    QList<Theme> chain_;
    QStringList pixmapFolders_;
    // A look-up checks hundreds of paths; names come from the installed desktop entries.
    mutable QHash<QString, QIcon> found_;
};
