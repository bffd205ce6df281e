/*
 * Tests the main window's controls: clearing the list only through the confirmation's destructive
 * button, the names, tooltips and texts on the sidebar, bottom bar and empty detail placeholder,
 * and the toolbar action that shows and hides the sidebar. The fixture makes the view and copies
 * clips, and its settle lets dialogs appear and close before checks.
 */
#include "platform/SymbolImage.h"
#include "ui/ContentViewFixture.h"
#include "ui/DetailColumn.h"

#include <QAction>
#include <QPushButton>

namespace {

// Finds a dialog button by its text; null when none has that text or the match is not a
// QPushButton.
QPushButton* buttonTitled(const QMessageBox& dialog, const QString& title) {
    for (QAbstractButton* button : dialog.buttons()) {
        if (button->text() == title) {
            return qobject_cast<QPushButton*>(button);
        }
    }
    return nullptr;
}

}  // namespace

using ContentViewControls = ContentViewFixture;

TEST_F(ContentViewControls, ClearListAsksFirstAndOnlyItsDestructiveButtonClears) {
    makeView();
    copy("A");
    copy("B");
    const auto selected = view->selectedItemId();
    QToolButton& clear = view->sidebar().bottomBar().clearButton();

    // Each way of leaving the dialog but the destructive button changes nothing.
    const std::function<void(QMessageBox&)> dismissals[] = {
        [](QMessageBox& dialog) { buttonTitled(dialog, "Cancel")->click(); },
        [](QMessageBox& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
        [](QMessageBox& dialog) { dialog.close(); },
    };
    for (const auto& dismiss : dismissals) {
        clear.click();
        // The flag is set as soon as the button is clicked; the dialog itself appears only after
        // settle.
        EXPECT_TRUE(view->showDeleteKeepsnapConfirmation());
        settle();
        QMessageBox* dialog = view->deleteConfirmation();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        dismiss(*dialog);
        settle();
        EXPECT_FALSE(view->showDeleteKeepsnapConfirmation());
        EXPECT_EQ(view->deleteConfirmation(), nullptr);
        // Rows list the newest clip first.
        EXPECT_EQ(rows(), (QStringList{"B", "A"}));
        EXPECT_EQ(view->selectedItemId(), selected);
    }

    clear.click();
    settle();
    QMessageBox* dialog = view->deleteConfirmation();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Are you sure?");
    EXPECT_EQ(dialog->informativeText(),
              "You are going to clear the list of saved clips; this action cannot be reverted!");
    ASSERT_EQ(dialog->buttons().size(), 2);
    QPushButton* deleteAll = buttonTitled(*dialog, "Delete all clips");
    ASSERT_NE(deleteAll, nullptr);
    EXPECT_EQ(dialog->buttonRole(deleteAll), QMessageBox::DestructiveRole);
    EXPECT_EQ(dialog->buttonRole(buttonTitled(*dialog, "Cancel")), QMessageBox::RejectRole);
    deleteAll->click();
    settle();
    EXPECT_TRUE(view->clipboard().empty());
    EXPECT_FALSE(view->showDeleteKeepsnapConfirmation());

    // An empty list can be cleared too.
    EXPECT_TRUE(clear.isEnabled());
    clear.click();
    settle();
    ASSERT_NE(view->deleteConfirmation(), nullptr);
    buttonTitled(*view->deleteConfirmation(), "Delete all clips")->click();
    settle();
    EXPECT_TRUE(view->clipboard().empty());
}

TEST_F(ContentViewControls, ControlsCarryTheirNamesAndThePlaceholderItsTexts) {
    makeView();
    const BottomBar& bar = view->sidebar().bottomBar();
    EXPECT_EQ(bar.activeSwitch().text(), "Active");
    EXPECT_TRUE(bar.activeSwitch().isCheckable());
    EXPECT_EQ(bar.clearButton().accessibleName(), "Clear list");
    EXPECT_EQ(bar.clearButton().toolTip(), "Clear list of saved clips");
    EXPECT_EQ(bar.clearButton().toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(view->sidebar().sectionHeader().text(), "Keep Snap");
    EXPECT_TRUE(view->sidebar().list().uniformItemSizes());
    EXPECT_FALSE(view->sidebar().searchField().accessibleName().isEmpty());
    EXPECT_FALSE(view->sidebar().list().accessibleName().isEmpty());

    const EmptyDetailView& placeholder = view->detailColumn().placeholder();
    EXPECT_EQ(view->detailColumn().currentWidget(), &placeholder);
    EXPECT_EQ(placeholder.title().text(), "No clip selected");
    EXPECT_EQ(placeholder.message().text(),
              "Select a clip from the clipboard on the left\nto see more details");
    // Alignment is a set of flags, so only the horizontal centring bit is checked.
    EXPECT_TRUE(placeholder.message().alignment() & Qt::AlignHCenter);
}

TEST_F(ContentViewControls, TheToolbarButtonShowsAndHidesTheSidebar) {
    makeView();
    QToolBar* toolbar = view->windowToolbar();
    ASSERT_NE(toolbar, nullptr);
    // The toolbar holds exactly one action, the sidebar toggle; each trigger flips the sidebar's
    // visibility.
    ASSERT_EQ(toolbar->actions().size(), 1);
    QAction* toggle = toolbar->actions().front();
    EXPECT_FALSE(toggle->text().isEmpty());
    ASSERT_TRUE(view->sidebar().isVisible());
    toggle->trigger();
    EXPECT_FALSE(view->sidebar().isVisible());
    toggle->trigger();
    EXPECT_TRUE(view->sidebar().isVisible());
}
