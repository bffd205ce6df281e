/*
 * Tests the Linux workspace against the desktop TestDesktop builds. Running applications come from
 * a fake proc tree, and entries, icons and names come from the temporary XDG folders, some of them
 * written by the tests themselves. LocaleEnvironment sets LANGUAGE and LANG for the name lookups.
 * Tests that add, change or remove files wait with QTest::qWaitFor or eventually until the
 * workspace reports the change.
 */
#include "FakeProc.h"
#include "LocaleEnvironment.h"
#include "QtPrinters.h"
#include "TestDesktop.h"
#include "platform/linux/LinuxPlatform.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTest>

#include <cstdlib>

namespace {

// Entry path for an id in the home applications folder, e.g. "org.example.Editor" gives
// <home>/applications/org.example.Editor.desktop.
QString homeEntry(const QString& id) {
    return TestDesktop::instance().homeApplications() + u'/' + id + ".desktop";
}

}  // namespace

TEST(Workspace, RunningApplicationOfAProcessWithAndWithoutADesktopEntry) {
    TestDesktop::instance();
    LocaleEnvironment locale;
    locale.set("", "C");
    FakeProc proc;
    const qint64 matched = FakeProc::firstPid;
    const qint64 unmatched = FakeProc::firstPid + 1;
    // The third field names a scope carrying org.example.Editor, from which the bundle identifier
    // is expected; the last field ends in " (deleted)", yet executableURL must come out without
    // that suffix.
    proc.add(matched, {{"/opt/example/bin/editor"},
                       {},
                       "0::/user.slice/app-org.example.Editor-7.scope\n",
                       {},
                       "/opt/example/bin/editor (deleted)"});
    // No scope is given, so nothing ties this process to an entry.
    proc.add(unmatched, {{"/usr/bin/unknown"}, {}, {}, {}, "/usr/bin/unknown"});
    const auto workspace = LinuxPlatform::makeWorkspace(proc.root());

    const RunningApplicationPtr app = workspace->runningApplication(matched);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->processIdentifier(), matched);
    EXPECT_EQ(app->executableURL(), QUrl::fromLocalFile("/opt/example/bin/editor"));
    EXPECT_EQ(app->bundleIdentifier(), "org.example.Editor");
    EXPECT_EQ(app->bundleURL(), QUrl::fromLocalFile(homeEntry("org.example.Editor")))
        << "the entry in XDG_DATA_HOME shadows the one in XDG_DATA_DIRS";
    EXPECT_EQ(app->localizedName(), "Example Editor");

    const RunningApplicationPtr plain = workspace->runningApplication(unmatched);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->executableURL(), QUrl::fromLocalFile("/usr/bin/unknown"));
    EXPECT_FALSE(plain->bundleIdentifier());
    EXPECT_FALSE(plain->bundleURL());
    EXPECT_FALSE(plain->localizedName());

    // firstPid + 2 was never added, and pid 0 is checked separately below.
    EXPECT_FALSE(workspace->runningApplication(FakeProc::firstPid + 2)) << "no such process";
    EXPECT_FALSE(workspace->runningApplication(0));
}

TEST(Workspace, LocalizedNamesFollowTheLanguageWithFallbacks) {
    TestDesktop::instance();
    LocaleEnvironment locale;
    FakeProc proc;
    proc.add(FakeProc::firstPid, {{}, {}, "0::/app-org.example.Editor-7.scope\n", {}, {}});
    const auto workspace = LinuxPlatform::makeWorkspace(proc.root());
    const QUrl entry = QUrl::fromLocalFile(homeEntry("org.example.Editor"));
    // Each case gives LANGUAGE, LANG and the expected Name. de_DE falls back to Name[de], de_CH
    // has its own key, fr:de picks fr first, it:de_AT finds no it and falls from de_AT to de, and
    // pt_BR matches none, so the plain Name is used.
    const struct {
        const char* language;
        const char* lang;
        QString name;
    } cases[] = {
        {"", "C", "Example Editor"},
        {"", "de_DE.UTF-8", "Beispieleditor"},
        {"", "de_CH.UTF-8", "Beispieleditor (Schweiz)"},
        {"fr:de", "de_DE.UTF-8", "Éditeur d'exemple"},
        {"it:de_AT", "en_US.UTF-8", "Beispieleditor"},
        {"", "pt_BR.UTF-8", "Example Editor"},
    };
    for (const auto& test : cases) {
        locale.set(test.language, test.lang);
        const std::string what = std::string("LANGUAGE=") + test.language + " LANG=" + test.lang;
        EXPECT_EQ(workspace->localizedName(entry), test.name) << what;
        // Checks the running application too, so both lookups follow each locale change.
        const RunningApplicationPtr app = workspace->runningApplication(FakeProc::firstPid);
        ASSERT_TRUE(app);
        EXPECT_EQ(app->localizedName(), test.name) << what;
    }
}

TEST(Workspace, ApplicationLocationsAndTheNamesOfLocations) {
    TestDesktop& desktop = TestDesktop::instance();
    LocaleEnvironment locale;
    locale.set("", "C");
    const auto workspace = LinuxPlatform::makeWorkspace();

    EXPECT_EQ(workspace->urlForApplication("org.example.Editor"),
              QUrl::fromLocalFile(homeEntry("org.example.Editor")));
    // The entry in a subfolder of the system applications folder is found under the id vendor-app.
    EXPECT_EQ(workspace->urlForApplication("vendor-app"),
              QUrl::fromLocalFile(desktop.systemApplications() + "/vendor/app.desktop"));
    EXPECT_FALSE(workspace->urlForApplication("org.example.Missing"));
    EXPECT_FALSE(workspace->urlForApplication(""));

    // An entry outside every XDG folder, and a plain document beside it.
    const QString elsewhere = desktop.path("elsewhere/loose.desktop");
    TestDesktop::write(elsewhere, "[Desktop Entry]\nType=Application\nName=Loose\nExec=loose\n");
    const QString document = desktop.path("elsewhere/Report 2024.txt");
    TestDesktop::write(document, "text");
    EXPECT_EQ(workspace->localizedName(QUrl::fromLocalFile(desktop.systemApplications() +
                                                           "/org.example.Editor.desktop")),
              "Shadowed Editor")
        << "the entry at that location, even where another one shadows it";
    EXPECT_EQ(workspace->localizedName(QUrl::fromLocalFile(elsewhere)), "Loose");
    // A file that is not an entry is named by its file name; a missing file and a non-file URL
    // give no name.
    EXPECT_EQ(workspace->localizedName(QUrl::fromLocalFile(document)), "Report 2024.txt");
    EXPECT_FALSE(workspace->localizedName(QUrl::fromLocalFile(desktop.path("missing.txt"))));
    EXPECT_FALSE(workspace->localizedName(QUrl("https://example.org/app")));
}

TEST(Workspace, IconsOfApplicationsAndFiles) {
    TestDesktop& desktop = TestDesktop::instance();
    // Selects the theme TestDesktop wrote, so theme names resolve to its green icons.
    QIcon::setThemeName("Example");
    const auto workspace = LinuxPlatform::makeWorkspace();

    const QIcon editor = workspace->icon(homeEntry("org.example.Editor"));
    ASSERT_FALSE(editor.isNull()) << "the entry's Icon is an absolute path";
    // Red is the colour of the icon TestDesktop saved at an absolute path.
    EXPECT_EQ(editor.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(workspace->icon(desktop.systemApplications() + "/org.example.Tool.desktop").name(),
              "folder")
        << "the entry's Icon is a theme name";

    const QString document = desktop.path("files/notes.txt");
    TestDesktop::write(document, "text");
    EXPECT_EQ(workspace->icon(document).name(), "text-x-generic")
        << "text/plain's own icon is missing from the theme, its generic icon is not";
    // A folder is expected to get inode-directory.
    EXPECT_EQ(workspace->icon(desktop.path("files")).name(), "inode-directory");
}

// Entries whose icon the toolkit's theme lacks: the user's default theme and the themes it
// inherits have it, else a generic application icon stands for it.
TEST(Workspace, ApplicationIconsFromTheDefaultThemesAncestryElseAGenericOne) {
    TestDesktop& desktop = TestDesktop::instance();
    LocaleEnvironment locale;
    locale.set("", "C");
    // hicolor holds only the generic icon; Desktop, reached from default through Inherits, holds
    // desktop-terminal.
    QIcon::setThemeName("hicolor");
    const QString icons = desktop.path("system/icons");
    TestDesktop::write(icons + "/default/index.theme", "[Icon Theme]\nInherits=Desktop\n");
    TestDesktop::write(icons + "/Desktop/index.theme",
                       "[Icon Theme]\nInherits=hicolor\nDirectories=16x16/apps\n");
    TestDesktop::write(icons + "/hicolor/index.theme", "[Icon Theme]\nDirectories=16x16/apps\n");
    QDir().mkpath(icons + "/Desktop/16x16/apps");
    QDir().mkpath(icons + "/hicolor/16x16/apps");
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(icons + "/Desktop/16x16/apps/desktop-terminal.png"));
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(icons + "/hicolor/16x16/apps/application-x-executable.png"));
    // Red comes from the Desktop theme; blue, hicolor's application-x-executable, is expected for
    // a missing name, an empty Icon and an absolute path to no file.
    const struct {
        const char* icon;
        QColor colour;
    } cases[] = {{"desktop-terminal", Qt::red},
                 {"no-such-icon-anywhere", Qt::blue},
                 {"", Qt::blue},
                 {"/no/such/file.png", Qt::blue}};
    // Compares pointers, not text, so each case finds its own index; e.g. the second case writes
    // org.example.Icon1.
    const auto entryFor = [&](const char* icon) {
        const auto index = std::find_if(std::begin(cases), std::end(cases),
                                        [&](const auto& c) { return c.icon == icon; }) -
                           std::begin(cases);
        return homeEntry(QStringLiteral("org.example.Icon%1").arg(index));
    };
    for (const auto& c : cases) {
        TestDesktop::write(
            entryFor(c.icon),
            QByteArray("[Desktop Entry]\nType=Application\nName=I\nExec=true\nIcon=") + c.icon +
                "\n");
    }
    const auto workspace = LinuxPlatform::makeWorkspace();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        // Waits until the new entry is readable before its icon is checked.
        ASSERT_TRUE(eventually([&] {
            return workspace->localizedName(QUrl::fromLocalFile(entryFor(c.icon))) == "I";
        }));
        EXPECT_EQ(workspace->icon(entryFor(c.icon)).pixmap(16).toImage().pixelColor(8, 8),
                  c.colour);
    }
}

TEST(Workspace, ChangedDesktopEntriesAreSeenWithoutARestart) {
    TestDesktop::instance();
    LocaleEnvironment locale;
    locale.set("", "C");
    const auto workspace = LinuxPlatform::makeWorkspace();
    const QString id = "org.example.Later";
    const QString file = homeEntry(id);
    const QUrl url = QUrl::fromLocalFile(file);
    // The entry must not exist yet; its Exec names the later stub, so the entry counts once it is
    // written.
    ASSERT_FALSE(workspace->urlForApplication(id));

    TestDesktop::write(file, "[Desktop Entry]\nType=Application\nName=Later\nExec=later\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->urlForApplication(id) == url; }));
    EXPECT_EQ(workspace->localizedName(url), "Later");

    // Rewriting the same file, which write() truncates, must change the name without a new
    // workspace.
    TestDesktop::write(file, "[Desktop Entry]\nType=Application\nName=Renamed\nExec=later\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace->localizedName(url) == "Renamed"; }));

    // Removing the file must make the id unknown again.
    QFile::remove(file);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workspace->urlForApplication(id); }));
}
