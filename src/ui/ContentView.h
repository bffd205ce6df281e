#pragma once

#include "capture/Pasteboard.h"
#include "capture/PasteboardObservable.h"
#include "model/ClipboardItem.h"
#include "ui/ClipListModel.h"
#include "ui/DeferredEvaluation.h"
#include "ui/DetailPaneFactory.h"

#include <QMessageBox>
#include <QPointer>
#include <QToolBar>
#include <QUuid>
#include <QWidget>
#include <QWindow>

#include <optional>
#include <vector>

class DetailColumn;
class QSplitter;
class SidebarView;

// The content of the application's one window: the clip history, the sidebar that lists and
// searches it, and the detail column of the selected clip.
//
// The window's state lives in the members below; every setter marks the view dirty, and a dirty
// view is evaluated once, on the next turn of the event loop: it reads the general pasteboard's
// items, compares them with those of the previous evaluation, brings the widgets up to date with
// the state, and, when the items differ, runs onPasteboardItemsChanged.
class ContentView : public QWidget {
    Q_OBJECT

public:
    // `detailPane` builds the pane of a selected clip; by default its ClipboardItemView.
    explicit ContentView(QWidget* parent = nullptr, DetailPaneFactory detailPane = {});
    ~ContentView() override;

    // The history, oldest first.
    const std::vector<ClipboardItem>& clipboard() const { return clipboard_->history(); }
    const std::optional<QUuid>& selectedItemId() const { return selectedItemId_; }
    void setSelectedItemId(const std::optional<QUuid>& id);
    const QString& searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    bool showDeleteKeepsnapConfirmation() const { return showDeleteKeepsnapConfirmation_; }
    void setShowDeleteKeepsnapConfirmation(bool show);
    bool hasAppeared() const { return hasAppeared_; }
    QWindow* mainWindow() const { return mainWindow_; }
    const SystemPasteboard::Observable& pasteboardObservable() const {
        return *pasteboardObservable_;
    }
    bool matchesSearch(const ClipboardItem& item) const;

    // Records the pasteboard's first item as a new, selected clip, while `watching` is on.
    void onPasteboardItemsChanged();
    // Remembers the first window that became key; later ones are ignored.
    void onWindowBecameKey(QObject* window);
    // Moves the first clip equal to `item` to the newest end of the history.
    void moveItemToTop(const ClipboardItem& item);
    void clearHistory();
    // The clear-list button: asks for confirmation first.
    void askClearHistory();
    void toggleSidebar();

    // The toolbar for the window that holds this view (it reparents it).
    QToolBar* windowToolbar() const { return windowToolbar_; }

    // The widgets, for the window and for tests.
    SidebarView& sidebar() const { return *sidebar_; }
    DetailColumn& detailColumn() const { return *detailColumn_; }
    QMessageBox* deleteConfirmation() const { return deleteConfirmation_; }

private:
    void markDirty() { evaluation_.request(); }
    void evaluate();
    void refreshWidgets();
    // Seeds the history with the pasteboard's start-up contents when these are the items that
    // just arrived; false when the items are another change.
    bool seedFromLateContents();
    // The row of the selected clip: -1 when no row shows it.
    void refreshSelection(int row);
    void refreshDetail(int row);
    void refreshDeleteConfirmation();
    void presentDeleteConfirmation();
    void takeSelectionFromList();
    void buildWindowToolbar();

    // The window's state.
    std::optional<QUuid> selectedItemId_;
    bool hasAppeared_ = false;
    QPointer<QWindow> mainWindow_;
    ClipListModel* clipboard_;
    bool showDeleteKeepsnapConfirmation_ = false;
    SystemPasteboard::Observable* pasteboardObservable_ = nullptr;
    Pasteboard pboard_ = Pasteboard::general;
    QString searchText_;

    // The evaluation.
    DeferredEvaluation evaluation_{this, [this] { evaluate(); }};
    std::vector<Pasteboard::Item> lastItems_;
    // The pasteboard's contents at start-up were still on the way when the view was made.
    bool seedPending_ = false;
    // Set while the widgets are brought up to date, so their signals do not write state back.
    bool refreshing_ = false;
    // The selected clip's row at the last refresh.
    int lastSelectedRow_ = -1;
    // The history was cleared since the last evaluation: its memory goes back after this one.
    bool clearedHistory_ = false;

    QSplitter* splitter_;
    SidebarView* sidebar_;
    DetailColumn* detailColumn_;
    QPointer<QToolBar> windowToolbar_;
    QPointer<QMessageBox> deleteConfirmation_;
};
