/*
 * Tests IconThemes, which looks up icon names through a theme's inheritance chain, then hicolor,
 * then loose pixmaps. The fixture builds theme and pixmap folders in a temporary directory. Each
 * icon is a solid colour, so a lookup's result is identified by the colour at its centre. The icon
 * folders start with one that does not exist, so lookups must pass over it.
 */
#include "platform/linux/IconThemes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Theme folders as a desktop has them: "default" inherits "Parent", which inherits "default"
// again (a loop) and hicolor; each icon file is filled with its own colour.
class IconThemesTest : public ::testing::Test {
protected:
    void SetUp() override {
        theme("default", "Inherits=Parent\nDirectories=\n");
        theme("Parent", "Inherits=default,hicolor\nDirectories=16x16/apps,scalable/apps\n");
        theme("hicolor", "Directories=48x48/apps\n");
        theme("Unrelated", "Directories=16x16/apps\n");
        icon("icons/Parent/16x16/apps/parent-app.png", Qt::red);
        icon("icons/hicolor/48x48/apps/hicolor-app.png", Qt::blue);
        icon("icons/hicolor/48x48/apps/parent-app.png", Qt::yellow);  // Parent's comes first
        icon("icons/Unrelated/16x16/apps/unrelated-app.png", Qt::black);
        icon("pixmaps/loose-app.png", Qt::green);
        icon("pixmaps/hicolor-app.png", Qt::cyan);  // hicolor's comes first
    }

    void theme(const QString& name, const QByteArray& keys) {
        write("icons/" + name + "/index.theme",
              "[Icon Theme]\nName=" + name.toUtf8() + "\n" + keys);
    }
    // ASSERT_TRUE in a void helper only returns from the helper; the failure is recorded, and
    // SetUp goes on.
    void write(const QString& path, const QByteArray& contents) {
        const QString file = root.filePath(path);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
    }
    void icon(const QString& path, Qt::GlobalColor color) {
        QDir().mkpath(QFileInfo(root.filePath(path)).path());
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(root.filePath(path)));
    }

    // Icon theme roots in search order, the first of them missing, then the pixmaps folder; start
    // is the list of themes to begin from.
    IconThemes themes(const QStringList& start) const {
        return IconThemes({root.filePath("missing"), root.filePath("icons")},
                          {root.filePath("pixmaps")}, start);
    }

    QTemporaryDir root;
};

// An invalid QColor stands for "not found", matching the cases that expect QColor().
QColor colourOf(const QIcon& icon) {
    return icon.isNull() ? QColor() : icon.pixmap(16).toImage().pixelColor(8, 8);
}

}  // namespace

TEST_F(IconThemesTest, FindsAnIconInTheDefaultThemesAncestryThenHicolorThenPixmaps) {
    const IconThemes lookup = themes({"NoSuchTheme", "default"});
    // NoSuchTheme stays in the list though it has no folder. Following Inherits from default gives
    // Parent, then default again, which is skipped, then hicolor.
    EXPECT_EQ(lookup.themes(), (QStringList{"NoSuchTheme", "default", "Parent", "hicolor"}))
        << "each theme once, hicolor last, the loop ended";
    const struct {
        const char* name;
        QColor colour;
    } cases[] = {
        {"parent-app", Qt::red},
        {"parent-app.png", Qt::red},
        {"hicolor-app", Qt::blue},
        {"loose-app", Qt::green},
        {"loose-app.xpm", Qt::green},
        {"unrelated-app", QColor()},         // in a theme nobody inherits
        {"../pixmaps/loose-app", QColor()},  // a name, not a path
        {"", QColor()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(colourOf(lookup.find(c.name)), c.colour);
        // The same name is looked up twice, and both results must agree, including for names that
        // are not found.
        EXPECT_EQ(colourOf(lookup.find(c.name)), c.colour) << "asked again";
    }
}

TEST_F(IconThemesTest, ATwoWayInheritanceOrAnEmptyStartStillEndsInHicolor) {
    // From Parent, default is next; its Inherits points back to Parent, already listed, and
    // hicolor comes from Parent's own list.
    EXPECT_EQ(themes({"Parent"}).themes(), (QStringList{"Parent", "default", "hicolor"}));
    // With no starting theme, hicolor is still searched.
    EXPECT_EQ(themes({}).themes(), QStringList{"hicolor"});
    EXPECT_EQ(colourOf(themes({}).find("hicolor-app")), QColor(Qt::blue));
}
