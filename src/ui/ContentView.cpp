/*
 * Builds the window's content and runs its state cycle. Setters and outside signals only record
 * state and call markDirty. evaluate(), run once per turn through DeferredEvaluation, compares the
 * pasteboard items with the last ones, pushes the state into the widgets under the refreshing_
 * guard, and records a new clip when the items changed. Widget signals write back into state only
 * while refreshing_ is clear, so a refresh cannot feed itself. The clear-list dialog follows a
 * flag: refreshDeleteConfirmation opens or dismisses it to match.
 */
#include "ui/ContentView.h"

#include "model/Keys.h"
#include "platform/FreedMemory.h"
#include "platform/SymbolImage.h"
#include "ui/ClipboardItemView.h"
#include "ui/DetailColumn.h"
#include "ui/SidebarView.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTimer>

#include <utility>

ContentView::ContentView(QWidget* parent, DetailPaneFactory detailPane)
    : QWidget(parent),
      clipboard_(new ClipListModel(this)),
      splitter_(new QSplitter(Qt::Horizontal, this)),
      sidebar_(new SidebarView(*clipboard_, splitter_)),
      detailColumn_(new DetailColumn(detailPane ? std::move(detailPane) : ClipboardItemView::make,
                                     splitter_)) {
    // The seed: whatever the pasteboard holds now, with no source and no date, not selected,
    // whether or not recording is on. The items it came from are the ones to compare with.
    // A clipboard whose owner is slow to answer hands them over later: they are the seed all the
    // same, whenever they arrive.
    lastItems_ = pboard_.items();
    seedPending_ = pboard_.systemPasteboard()->initialContentsPending();
    if (!lastItems_.empty()) {
        clipboard_->append(ClipboardItem(lastItems_.front(), std::nullopt));
    }
    pasteboardObservable_ = new SystemPasteboard::Observable(pboard_.systemPasteboard(), this);
    connect(pasteboardObservable_, &SystemPasteboard::Observable::infoChanged, this,
            &ContentView::markDirty);
    Keys::watching().observe(this, [this](bool) { markDirty(); });
    // The signal also fires with null when the application loses focus; only a real window counts.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window != nullptr) {
            onWindowBecameKey(window);
        }
    });

    splitter_->setChildrenCollapsible(false);
    // Extra width goes to the detail column; the sidebar keeps its own width.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({260, 640});
    // Handle 0 of a splitter is never shown, so handle 1 is the one between the two panes.
    splitter_->handle(1)->setAccessibleName(tr("Sidebar width"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);
    buildWindowToolbar();

    SwitchButton& activeSwitch = sidebar_->bottomBar().activeSwitch();
    // setChecked in refreshWidgets also emits toggled; the guard stops that echo from being
    // written back to the setting.
    connect(&activeSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        if (!refreshing_) {
            Keys::watching().set(on);
        }
    });
    connect(&sidebar_->bottomBar().clearButton(), &QAbstractButton::clicked, this,
            &ContentView::askClearHistory);
    connect(&sidebar_->searchField(), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!refreshing_) {
            setSearchText(text);
        }
    });
    connect(sidebar_->list().selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ContentView::takeSelectionFromList);

    // The first evaluation brings the widgets up to date with the initial state.
    markDirty();
}

ContentView::~ContentView() {
    // The toolbar belongs to the window, which may outlive this view.
    delete windowToolbar_;
}

void ContentView::buildWindowToolbar() {
    windowToolbar_ = new QToolBar(tr("Toolbar"), this);
    windowToolbar_->setObjectName(QStringLiteral("windowToolbar"));
    windowToolbar_->setMovable(false);
    windowToolbar_->setFloatable(false);
    windowToolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
    // Its one button is the only way to bring a hidden sidebar back: nothing may hide it.
    windowToolbar_->toggleViewAction()->setVisible(false);
    windowToolbar_->hide();
    QAction* toggle = windowToolbar_->addAction(
        SymbolImage::icon(QStringLiteral("sidebar.leading")), tr("Toggle Sidebar"));
    toggle->setObjectName(QStringLiteral("toggleSidebar"));
    connect(toggle, &QAction::triggered, this, &ContentView::toggleSidebar);
    if (QWidget* button = windowToolbar_->widgetForAction(toggle)) {
        // No tooltip is shown; the accessible name keeps the label for assistive tools.
        button->setToolTip(QString());
        button->setAccessibleName(tr("Toggle Sidebar"));
    }
}

// MARK: - State

void ContentView::setSelectedItemId(const std::optional<QUuid>& id) {
    // Only a real change asks for an evaluation, so setting the same value twice costs nothing;
    // the other setters below follow the same rule.
    if (selectedItemId_ != id) {
        selectedItemId_ = id;
        markDirty();
    }
}

void ContentView::setSearchText(const QString& text) {
    if (searchText_ != text) {
        searchText_ = text;
        markDirty();
    }
}

void ContentView::setShowDeleteKeepsnapConfirmation(bool show) {
    if (showDeleteKeepsnapConfirmation_ != show) {
        showDeleteKeepsnapConfirmation_ = show;
        markDirty();
    }
}

bool ContentView::matchesSearch(const ClipboardItem& item) const {
    return titleMatchesSearch(item.title, searchText_);
}

// MARK: - Evaluation

void ContentView::evaluate() {
    // The settle call comes first, so that a markDirty made during this evaluation (a new clip, a
    // late seed) queues one more evaluation, on the next turn.
    evaluation_.settle();
    std::vector<Pasteboard::Item> items = pboard_.items();
    // The items are compared with those of the previous evaluation, so each change is seen by one
    // evaluation only. The evaluation that follows a recorded clip finds the same items and
    // records nothing.
    const bool itemsChanged = items != lastItems_;
    lastItems_ = std::move(items);
    refreshWidgets();
    if (std::exchange(clearedHistory_, false)) {
        // Queued after the deferred deletion of the cleared clips' pane, which refreshWidgets()
        // asked for: what they held is free by then.
        QTimer::singleShot(0, this, &FreedMemory::returnToSystem);
    }
    // When the change is the late start-up contents, they become the seed and are not recorded as
    // a clip.
    if (itemsChanged && !seedFromLateContents()) {
        onPasteboardItemsChanged();
    }
}

bool ContentView::seedFromLateContents() {
    if (!seedPending_) {
        return false;
    }
    const auto pasteboard = pboard_.systemPasteboard();
    // Once the start-up contents are no longer pending, later changes go straight to
    // onPasteboardItemsChanged.
    seedPending_ = pasteboard->initialContentsPending();
    if (!pasteboard->holdsLateInitialContents()) {
        return false;
    }
    if (!lastItems_.empty()) {
        {
            const QScopedValueRollback guard(refreshing_, true);
            clipboard_->append(ClipboardItem(lastItems_.front(), std::nullopt));
        }
        markDirty();
    }
    return true;
}

void ContentView::refreshWidgets() {
    const QScopedValueRollback guard(refreshing_, true);
    sidebar_->bottomBar().activeSwitch().setChecked(Keys::watching().get());
    // The text is set only when it differs, because setting it would also reset the cursor and
    // undo history of the field while the user types.
    if (sidebar_->searchField().text() != searchText_) {
        sidebar_->searchField().setText(searchText_);
    }
    clipboard_->setSearchText(searchText_);
    // A selected clip that the search hides gives -1, so the list clears its selection and the
    // detail column shows its placeholder.
    const int selectedRow = selectedItemId_ ? clipboard_->rowOf(*selectedItemId_) : -1;
    refreshSelection(selectedRow);
    refreshDetail(selectedRow);
    refreshDeleteConfirmation();
}

void ContentView::refreshSelection(int row) {
    QListView& list = sidebar_->list();
    if (row < 0) {
        list.clearSelection();
        lastSelectedRow_ = -1;
        return;
    }
    const QModelIndex index = clipboard_->index(row);
    // The selection is touched only when it is wrong, so a refresh emits no needless
    // selectionChanged.
    if (!list.selectionModel()->isSelected(index) || list.currentIndex() != index) {
        list.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    // The selected clip moved (a copy back puts it on top): the list follows it.
    if (row != lastSelectedRow_) {
        list.scrollTo(index);
    }
    lastSelectedRow_ = row;
}

void ContentView::refreshDetail(int row) {
    if (row < 0) {
        detailColumn_->showPlaceholder();
        return;
    }
    // The callback is the pane's path for a copy back: the copied clip moves to the newest end.
    detailColumn_->showClip(clipboard_->clipAt(row), Keys::watching(),
                            [this](const ClipboardItem& item) { moveItemToTop(item); });
}

void ContentView::takeSelectionFromList() {
    // The list's own selection changes made by refreshSelection must not be written back as state.
    if (refreshing_) {
        return;
    }
    const QModelIndexList selected = sidebar_->list().selectionModel()->selectedIndexes();
    setSelectedItemId(selected.isEmpty()
                          ? std::nullopt
                          : std::optional(selected.front().data(ClipListModel::IdRole).toUuid()));
}

// MARK: - Operations

void ContentView::onPasteboardItemsChanged() {
    // A change seen while recording is off is dropped, not kept for later: evaluate has already
    // stored these items as the last ones.
    if (!Keys::watching().get()) {
        return;
    }
    const std::vector<Pasteboard::Item> items = pboard_.items();
    if (items.empty()) {
        return;
    }
    ClipboardItem clip(items.front(), pasteboardObservable_->info());
    const QUuid id = clip.id();
    {
        const QScopedValueRollback guard(refreshing_, true);
        clipboard_->append(std::move(clip));
    }
    markDirty();
    // The new clip becomes the selection, so the detail column shows it at the next evaluation.
    setSelectedItemId(id);
}

void ContentView::onWindowBecameKey(QObject* window) {
    if (hasAppeared_) {
        return;
    }
    hasAppeared_ = true;
    // A window that is not a QWindow gives null; the QPointer also turns null when the window is
    // destroyed.
    mainWindow_ = qobject_cast<QWindow*>(window);
    markDirty();
}

void ContentView::moveItemToTop(const ClipboardItem& item) {
    const auto& history = clipboard_->history();
    const auto found = std::find(history.begin(), history.end(), item);
    // No equal clip, as after the history was cleared under an open pane: nothing moves.
    if (found == history.end()) {
        return;
    }
    {
        const QScopedValueRollback guard(refreshing_, true);
        clipboard_->moveToEnd(size_t(found - history.begin()), item);
    }
    markDirty();
}

void ContentView::clearHistory() {
    {
        const QScopedValueRollback guard(refreshing_, true);
        clipboard_->clear();
    }
    clearedHistory_ = true;
    markDirty();
}

void ContentView::askClearHistory() {
    setShowDeleteKeepsnapConfirmation(true);
}

void ContentView::toggleSidebar() {
    sidebar_->setHidden(!sidebar_->isHidden());
}

// MARK: - Clear-list confirmation

void ContentView::refreshDeleteConfirmation() {
    if (showDeleteKeepsnapConfirmation_ && !deleteConfirmation_) {
        presentDeleteConfirmation();
    } else if (!showDeleteKeepsnapConfirmation_ && deleteConfirmation_) {
        // Rejecting closes the dialog, which deletes itself and turns the QPointer null. Its
        // finished signal then sets the flag to false, which it already is, so nothing more
        // happens.
        deleteConfirmation_->reject();
    }
}

void ContentView::presentDeleteConfirmation() {
    auto* dialog = new QMessageBox(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setIcon(QMessageBox::Warning);
    dialog->setWindowTitle(tr("Are you sure?"));
    dialog->setText(tr("Are you sure?"));
    dialog->setInformativeText(
        tr("You are going to clear the list of saved clips; this action cannot be reverted!"));
    // Wide enough for the message to read as two lines, not five.
    dialog->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: 24em; }"));
    QPushButton* deleteAll =
        dialog->addButton(tr("Delete all clips"), QMessageBox::DestructiveRole);
    QPushButton* cancel = dialog->addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Cancel is the default and the escape button, so Return or Escape never clears the list.
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QMessageBox::buttonClicked, this, [this, deleteAll](QAbstractButton* button) {
        if (button == deleteAll) {
            clearHistory();
        }
    });
    // However the dialog ends (a button, Escape, its close button), the flag goes back.
    connect(dialog, &QDialog::finished, this, [this] { setShowDeleteKeepsnapConfirmation(false); });
    deleteConfirmation_ = dialog;
    // The dialog is window-modal and the call returns at once; the result arrives through the two
    // connections above.
    dialog->open();
}
