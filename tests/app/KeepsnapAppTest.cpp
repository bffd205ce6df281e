/*
 * Drives the whole application object. The tests cover the state it is built in (quit policy,
 * started updater, clipboard read at launch, menus), the launch that hands its window to the app
 * delegate, and closing that hides the window but keeps the content view's search text and
 * selection. The fixture installs an in-memory pasteboard as the general one before each test and
 * clears it after, so the launch-time clipboard holds one known entry.
 */
#include "app/KeepsnapApp.h"
#include "model/Keys.h"
#include "platform/MemoryPasteboard.h"
#include "ui/ContentView.h"
#include "ui/SidebarView.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QTest>

#include <memory>

namespace {

// The menu's entries as shown, a divider as "-".
QStringList entries(const QMenu& menu) {
    QStringList shown;
    for (const QAction* action : menu.actions()) {
        shown.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return shown;
}

// Matches the exact title including its & mnemonic marker; null when no menu matches, which
// callers assert against before use.
QMenu* menuTitled(const QMainWindow& window, const QString& title) {
    for (QAction* action : window.menuBar()->actions()) {
        if (action->text() == title) {
            return action->menu();
        }
    }
    return nullptr;
}

class KeepsnapAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        pasteboard->writeText("on the clipboard at launch");
        // Installed before the app is built, since the app must find exactly one clipboard entry
        // right after construction.
        SystemPasteboard::setGeneral(pasteboard);
    }
    void TearDown() override { SystemPasteboard::setGeneral(nullptr); }

    std::shared_ptr<MemoryPasteboard> pasteboard = std::make_shared<MemoryPasteboard>();
};

}  // namespace

TEST_F(KeepsnapAppTest, StartsWithItsUpdaterAndOneWindowWhoseMenusOpenNoOtherWindow) {
    // Set to true first, so the check below shows the app itself turns it off rather than
    // inheriting the default.
    QApplication::setQuitOnLastWindowClosed(true);
    KeepsnapApp app;
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    EXPECT_TRUE(app.updaterController().updater().canCheckForUpdates());
    EXPECT_EQ(app.contentView().clipboard().size(), 1u);

    QMenu* file = menuTitled(app.window(), "&File");
    QMenu* help = menuTitled(app.window(), "&Help");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(entries(*file), (QStringList{"&Close Window", "-", "&Quit"}));
    EXPECT_EQ(entries(*help),
              (QStringList{"About Keepsnap", "-", QString::fromUtf8("Check for Updates\u2026")}));
    EXPECT_TRUE(help->actions().last()->isEnabled());
    // Every entry of every menu-bar menu is checked, so no command for another window may appear
    // anywhere.
    for (QAction* menu : app.window().menuBar()->actions()) {
        for (const QString& entry : entries(*menu->menu())) {
            EXPECT_FALSE(entry.contains("New")) << entry.toStdString();
        }
    }

    app.launch();
    ASSERT_TRUE(eventually([&] { return app.appDelegate().delegatedWindow() == &app.window(); }));
    EXPECT_TRUE(app.window().isVisible());

    // The menu bar's context menu offers nothing that hides the toolbar and its sidebar toggle.
    const std::unique_ptr<QMenu> context(app.window().createPopupMenu());
    // A window may return no context menu at all, which also passes; when there is one, each of
    // its actions must be hidden.
    if (context) {
        for (const QAction* action : context->actions()) {
            EXPECT_FALSE(action->isVisible()) << action->text().toStdString();
        }
    }
}

TEST_F(KeepsnapAppTest, ClosingTheWindowHidesItWithEverythingItHeld) {
    KeepsnapApp app;
    app.launch();
    ASSERT_TRUE(eventually([&] { return app.appDelegate().delegatedWindow() != nullptr; }));
    ContentView& content = app.contentView();
    content.setSearchText("clipboard");
    content.setSelectedItemId(content.clipboard().front().id());
    // Gives the event loop a moment so the search and selection take effect before the window is
    // closed.
    QTest::qWait(20);

    // The first File entry is Close Window, as the first test's menu listing shows.
    QAction* close = menuTitled(app.window(), "&File")->actions().front();
    close->trigger();
    EXPECT_FALSE(app.window().isVisible());
    app.showWindow();
    EXPECT_TRUE(app.window().isVisible());

    EXPECT_FALSE(app.window().close()) << "the close button hides instead";
    EXPECT_FALSE(app.window().isVisible());
    QTest::qWait(20);

    app.showWindow();
    QTest::qWait(20);
    EXPECT_TRUE(app.window().isVisible());
    EXPECT_EQ(&app.contentView(), &content);
    EXPECT_EQ(content.clipboard().size(), 1u);
    EXPECT_EQ(content.searchText(), "clipboard");
    EXPECT_EQ(content.sidebar().searchField().text(), "clipboard");
    EXPECT_EQ(content.selectedItemId(), content.clipboard().front().id());
    EXPECT_EQ(content.sidebar().list().selectionModel()->selectedRows().size(), 1);
}
