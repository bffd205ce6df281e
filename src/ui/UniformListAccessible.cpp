/*
 * Gives each UniformListView an accessible interface whose children are rows known only by number.
 * A factory is installed once per process and builds a UniformListAccessible for every
 * UniformListView that Qt asks about. child() makes each RowAccessible lazily and registers it
 * with QAccessible. It records the id in rows_ by row number and the row in made_ by age, deleting
 * the oldest once keptRows is reached. A RowAccessible looks up its model index afresh on every
 * query, so it always describes whatever item is now at its row.
 */
#include "ui/UniformListAccessible.h"

#include "ui/UniformListView.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// One row of the list, known by its number alone: whatever clip is at that place now.
class RowAccessible : public QAccessibleInterface {
public:
    // Holds a QPointer, so a destroyed view reads as null instead of dangling.
    RowAccessible(UniformListView* view, int row) : view_(view), row_(row) {}

    // Becomes invalid once its row number falls beyond the current row count or the view is gone.
    bool isValid() const override { return index().isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text type) const override {
        const QModelIndex row = index();
        switch (type) {
            case QAccessible::Name: {
                const QVariant name = row.data(Qt::AccessibleTextRole);
                // Uses the display text when the model gives no accessible text for the row.
                return name.isValid() ? name.toString() : row.data(Qt::DisplayRole).toString();
            }
            case QAccessible::Description:
                return row.data(Qt::AccessibleDescriptionRole).toString();
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const QModelIndex row = index();
        if (!row.isValid()) {
            return {};
        }
        // visualRect is in viewport coordinates; the top-left is mapped to the screen because
        // assistive technologies expect global rectangles.
        const QRect local = view_->visualRect(row);
        return {view_->viewport()->mapToGlobal(local.topLeft()), local.size()};
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override {
        QAccessible::State state;
        const QModelIndex row = index();
        if (!row.isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        if (const QItemSelectionModel* selection = view_->selectionModel()) {
            state.selected = selection->isSelected(row);
        }
        state.focused = view_->hasFocus() && view_->currentIndex() == row;
        // With row height 20, no scrolling and a 300-pixel viewport, row 40 sits at y 800, misses
        // the viewport and is reported offscreen.
        if (!view_->isVisible()) {
            state.invisible = true;
        } else if (!view_->viewport()->rect().intersects(view_->visualRect(row))) {
            state.offscreen = true;
        }
        return state;
    }

    UniformListView* view() const { return view_.data(); }
    int row() const { return row_; }

private:
    QModelIndex index() const {
        const QAbstractItemModel* model = view_ ? view_->model() : nullptr;
        // Rows are counted under the view's root index and column, the same ones the view lays
        // out, so numbers agree with UniformListView.
        if (model == nullptr || row_ >= model->rowCount(view_->rootIndex())) {
            return {};
        }
        return model->index(row_, view_->modelColumn(), view_->rootIndex());
    }

    QPointer<UniformListView> view_;
    int row_;
};

QAccessibleInterface* uniformListFactory(const QString& className, QObject* object) {
    // Returning null for any other object lets Qt fall back to its other factories and its default
    // interfaces.
    if (className == QLatin1String("UniformListView") && object != nullptr) {
        if (auto* view = qobject_cast<UniformListView*>(object)) {
            return new UniformListAccessible(view);
        }
    }
    return nullptr;
}

}  // namespace

UniformListAccessible::UniformListAccessible(UniformListView* view)
    : QAccessibleWidget(view, QAccessible::List) {}

// Only the interfaces still recorded in rows_ remain registered; the evicted ones were deleted in
// child().
UniformListAccessible::~UniformListAccessible() {
    for (const auto& [row, id] : rows_) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

void UniformListAccessible::install() {
    // The static local runs the lambda once, so each view's constructor can call install() without
    // adding the factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(uniformListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

UniformListView* UniformListAccessible::view() const {
    // The factory only constructs this class for a UniformListView, which makes the static_cast
    // hold.
    return static_cast<UniformListView*>(widget());
}

int UniformListAccessible::childCount() const {
    const QAbstractItemModel* model = view()->model();
    return model ? model->rowCount(view()->rootIndex()) : 0;
}

QAccessibleInterface* UniformListAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    // An id whose interface no longer resolves is treated as absent, and a new interface is made.
    if (const auto found = rows_.find(index); found != rows_.end()) {
        if (QAccessibleInterface* made = QAccessible::accessibleInterface(found->second)) {
            return made;
        }
    }
    // The oldest goes first; the one about to be handed out is never among those deleted.
    while (made_.size() >= keptRows) {
        const int oldest = made_.front();
        made_.pop_front();
        if (const auto found = rows_.find(oldest); found != rows_.end()) {
            QAccessible::deleteAccessibleInterface(found->second);
            rows_.erase(found);
        }
    }
    // The new row goes to the back of made_; with keptRows at 512, making a 513th row deletes the
    // first one made.
    auto* const row = new RowAccessible(view(), index);
    rows_[index] = QAccessible::registerAccessibleInterface(row);
    made_.push_back(index);
    return row;
}

int UniformListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Any interface can be passed in, hence the dynamic_cast; a row of another view, or past the
    // current count, is not a child.
    const auto* const row = dynamic_cast<const RowAccessible*>(child);
    return row != nullptr && row->view() == view() && row->row() < childCount() ? row->row() : -1;
}

QAccessibleInterface* UniformListAccessible::childAt(int x, int y) const {
    // Screen coordinates are mapped into the viewport and resolved with the view's own row
    // arithmetic.
    const QPoint point = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(point);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* UniformListAccessible::focusChild() const {
    const QModelIndex current = view()->currentIndex();
    // Reports no focused child unless the view itself has focus.
    return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}
