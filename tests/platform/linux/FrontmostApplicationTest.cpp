/*
 * Tests which application the workspace reports as frontmost on the test desktop, using helper
 * windows that run as separate processes. The active window's process is reported with the desktop
 * entry that matches its class. A transient dialog is reported as its owner's process, and ids a
 * window declares are found as soon as it is shown. Each focus change goes through activateUntil
 * with a check on the reported pid, rather than a single activation.
 */
#include "LocaleEnvironment.h"
#include "QtPrinters.h"
#include "TestDesktop.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/WindowHelperProcess.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// -1 when nothing is frontmost; no helper's pid equals it, so a wait on it keeps going.
qint64 frontmostPid(const Workspace& workspace) {
    const RunningApplicationPtr app = workspace.frontmostApplication();
    return app ? app->processIdentifier() : -1;
}

}  // namespace

TEST(FrontmostApplication, TheActiveWindowsProcessWithItsDesktopEntry) {
    TestDesktop& desktop = TestDesktop::instance();
    LocaleEnvironment locale;
    // An empty LANGUAGE with LANG=C makes the entry's unlocalized name the expected localizedName.
    locale.set("", "C");
    const auto workspace = LinuxPlatform::makeWorkspace();
    WindowHelperProcess known({"--class", "keepsnap-helper-test,KeepsnapHelperTest", "--focus"});
    ASSERT_TRUE(known.ready());
    ASSERT_TRUE(known.activateUntil([&] { return frontmostPid(*workspace) == known.pid(); }))
        << frontmostPid(*workspace) << " instead of " << known.pid();

    const RunningApplicationPtr app = workspace->frontmostApplication();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->bundleIdentifier(), "keepsnap.helper");
    EXPECT_EQ(app->bundleURL(),
              QUrl::fromLocalFile(desktop.systemApplications() + "/keepsnap.helper.desktop"));
    EXPECT_EQ(app->localizedName(), "Keepsnap Helper Test");
    EXPECT_EQ(app->executableURL(), QUrl::fromLocalFile(WindowHelperProcess::program()));

    WindowHelperProcess other({"--class", "keepsnap-other,KeepsnapOther", "--focus"});
    ASSERT_TRUE(other.ready());
    ASSERT_TRUE(other.activateUntil([&] { return frontmostPid(*workspace) == other.pid(); }));
    // A class without a matching entry still gives an application, but one with no
    // bundleIdentifier.
    EXPECT_FALSE(workspace->frontmostApplication()->bundleIdentifier());

    EXPECT_TRUE(known.activateUntil([&] { return frontmostPid(*workspace) == known.pid(); }))
        << frontmostPid(*workspace) << " instead of " << known.pid();
}

TEST(FrontmostApplication, ATransientWindowStandsForItsOwner) {
    TestDesktop::instance();
    const auto workspace = LinuxPlatform::makeWorkspace();
    WindowHelperProcess owner({"--title", "Owner"});
    WindowHelperProcess other({"--title", "Other", "--focus"});
    ASSERT_TRUE(owner.ready() && other.ready());
    ASSERT_TRUE(other.activateUntil([&] { return frontmostPid(*workspace) == other.pid(); }));
    // owner never had focus; the dialog is tied to it only by --transient-for, while other was
    // frontmost before.
    WindowHelperProcess dialog(
        {"--type", "dialog", "--transient-for", QString::number(owner.window()), "--focus"});
    ASSERT_TRUE(dialog.ready());
    EXPECT_TRUE(dialog.activateUntil([&] { return frontmostPid(*workspace) == owner.pid(); }))
        << frontmostPid(*workspace) << " dialog " << dialog.pid();
}

TEST(FrontmostApplication, IdsDeclaredByAProcesssWindowsNameItsEntryAsSoonAsTheyAreShown) {
    TestDesktop::instance();
    const auto workspace = LinuxPlatform::makeWorkspace();
    // Tells a pid with no running application ("no process") apart from one without an id
    // ("none").
    const auto idOf = [&](qint64 pid) {
        const RunningApplicationPtr app = workspace->runningApplication(pid);
        return app ? app->bundleIdentifier().value_or("none") : QString("no process");
    };
    WindowHelperProcess gtk({"--gtk-id", "org.example.Gtk"});
    ASSERT_TRUE(gtk.ready());
    EXPECT_TRUE(QTest::qWaitFor([&] { return idOf(gtk.pid()) == "org.example.Gtk"; }))
        << idOf(gtk.pid()).toStdString();

    // A window shown after the last look is seen at once, not when the kept hints expire.
    WindowHelperProcess kde(
        {"--kde-desktop-file", "org.kde.example", "--class", "x,ExampleEditor"});
    ASSERT_TRUE(kde.ready());
    // The 700 ms bound is what makes waiting for the kept hints to expire fail the test.
    EXPECT_TRUE(QTest::qWaitFor([&] { return idOf(kde.pid()) == "org.kde.example"; }, 700))
        << idOf(kde.pid()).toStdString();
}
