/*
 * Lays out a list by arithmetic on one row height. Row r's top is r times the height minus the
 * vertical scroll bar's value, which counts pixels. Position lookups, cursor moves, rubber-band
 * selection and painting all derive row numbers from that one formula, and updateGeometries sizes
 * the scroll bar from row count times height. The height is measured lazily from the delegate's
 * size hint for row 0 and cached until reset or a font or style change. Hover is tracked as a
 * persistent index, and current and selection changes are passed to assistive technologies by row
 * number.
 */
#include "ui/UniformListView.h"

#include "ui/UniformListAccessible.h"

#include <QAccessible>
#include <QHoverEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

UniformListView::UniformListView(QWidget* parent) : QListView(parent) {
    // Installed before any interface is asked for, so Qt builds this view's accessible object from
    // the custom factory.
    UniformListAccessible::install();
    setUniformItemSizes(true);
    // Per-pixel scrolling makes the scroll bar value a pixel offset, which verticalOffset and
    // every row formula depend on.
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int UniformListView::rowCount() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int UniformListView::rowHeight() const {
    // With no rows the cache stays 0 and 1 is returned, so divisions by the height never divide by
    // zero; the first call with rows measures.
    if (rowHeight_ <= 0 && rowCount() > 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex first = indexOfRow(0);
        rowHeight_ = itemDelegateForIndex(first)->sizeHint(option, first).height();
    }
    return std::max(1, rowHeight_);
}

QModelIndex UniformListView::indexOfRow(int row) const {
    return model() ? model()->index(row, modelColumn(), rootIndex()) : QModelIndex();
}

QRect UniformListView::visualRect(const QModelIndex& index) const {
    // Only indexes of this model, under the root and in the shown column, have a place; for
    // example row 5 at height 20 with scroll 30 gets y 70.
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        index.column() != modelColumn()) {
        return {};
    }
    return {0, index.row() * rowHeight() - verticalOffset(), viewport()->width(), rowHeight()};
}

void UniformListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    const QRect rect = visualRect(index);
    if (rect.isEmpty()) {
        return;
    }
    // For row 10 at height 20 in a 100-pixel viewport, EnsureVisible from value 0 gives 200 + 20 -
    // 100 = 120, and PositionAtCenter gives 200 + (20 - 100) / 2 = 160.
    const int top = index.row() * rowHeight();
    const int height = viewport()->height();
    int value = verticalScrollBar()->value();
    switch (hint) {
        case EnsureVisible:
            if (rect.top() < 0) {
                value = top;
            } else if (rect.bottom() >= height) {
                value = top + rowHeight() - height;
            }
            break;
        case PositionAtTop:
            value = top;
            break;
        case PositionAtBottom:
            value = top + rowHeight() - height;
            break;
        case PositionAtCenter:
            value = top + (rowHeight() - height) / 2;
            break;
    }
    // The scroll bar clamps the value to its range, so rows near either end cannot scroll past it.
    verticalScrollBar()->setValue(value);
}

QModelIndex UniformListView::indexAt(const QPoint& point) const {
    // Points left or right of the viewport or above it hit nothing.
    if (point.x() < 0 || point.x() >= viewport()->width() || point.y() < 0) {
        return {};
    }
    // For example, y 45 at scroll 30 and height 20 gives row 3; points below the last row return
    // an invalid index.
    const int row = (point.y() + verticalOffset()) / rowHeight();
    return row < rowCount() ? indexOfRow(row) : QModelIndex();
}

void UniformListView::doItemsLayout() {
    // Nothing to place row by row: the geometry follows from the row count.
    QAbstractItemView::doItemsLayout();
    viewport()->update();
}

void UniformListView::reset() {
    // Cleared before the base reset, so the new model's first row is measured and no hover is kept
    // from the old model.
    rowHeight_ = 0;
    hover_ = QPersistentModelIndex();
    QListView::reset();
}

QModelIndex UniformListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int rows = rowCount();
    if (rows == 0) {
        return {};
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return indexOfRow(0);
    }
    // A page is as many whole rows as fit: a 95-pixel viewport at height 20 pages by 4 rows, and
    // never by fewer than 1.
    const int page = std::max(1, viewport()->height() / rowHeight());
    int row = current.row();
    switch (cursorAction) {
        case MoveUp:
        case MovePrevious:
            --row;
            break;
        case MoveDown:
        case MoveNext:
            ++row;
            break;
        case MovePageUp:
            row -= page;
            break;
        case MovePageDown:
            row += page;
            break;
        case MoveHome:
            row = 0;
            break;
        case MoveEnd:
            row = rows - 1;
            break;
        // The list has one column, so left and right leave the row unchanged.
        case MoveLeft:
        case MoveRight:
            break;
    }
    // Clamping keeps page and step moves at the first or last row.
    return indexOfRow(std::clamp(row, 0, rows - 1));
}

int UniformListView::horizontalOffset() const {
    // Rows span the viewport width and never scroll sideways.
    return 0;
}

int UniformListView::verticalOffset() const {
    return verticalScrollBar()->value();
}

bool UniformListView::isIndexHidden(const QModelIndex&) const {
    return false;
}

void UniformListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const QRect area = rect.normalized();
    const int rows = rowCount();
    // A rectangle from y 10 to 49 with no scroll and height 20 covers rows 0 to 2.
    const int first = std::max(0, (area.top() + verticalOffset()) / rowHeight());
    const int last = std::min(rows - 1, (area.bottom() + verticalOffset()) / rowHeight());
    if (!selectionModel()) {
        return;
    }
    // A rectangle that covers no row still passes the command with an empty selection, so clearing
    // flags still take effect.
    if (rows == 0 || first > last || area.right() < 0 || area.left() >= viewport()->width()) {
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    selectionModel()->select(QItemSelection(indexOfRow(first), indexOfRow(last)), command);
}

QRegion UniformListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const QRect shown = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        // Ranges under another parent or away from the shown column have no place here.
        if (range.parent() != rootIndex() || range.left() > modelColumn() ||
            range.right() < modelColumn()) {
            continue;
        }
        // A range is contiguous, so the union of its first and last rows covers every row between
        // them; clipping keeps it to what is shown.
        const QRect rect = visualRect(indexOfRow(range.top()))
                               .united(visualRect(indexOfRow(range.bottom())))
                               .intersected(shown);
        if (!rect.isEmpty()) {
            region += rect;
        }
    }
    return region;
}

void UniformListView::updateGeometries() {
    const int height = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(rowHeight());
    bar->setPageStep(height);
    // 100 rows at height 20 in a 300-pixel viewport scroll from 0 to 1700; lists shorter than the
    // viewport get a range of 0.
    bar->setRange(0, std::max(0, rowCount() * rowHeight() - height));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

void UniformListView::scrollContentsBy(int dx, int dy) {
    // Skips QListView's version, which moves its own item layout, and uses the item-view base
    // instead.
    QAbstractItemView::scrollContentsBy(dx, dy);
}

void UniformListView::paintEvent(QPaintEvent* event) {
    const int rows = rowCount();
    if (rows == 0) {
        return;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QRect area = event->rect();
    // Only rows that meet the exposed rectangle are painted, so painting costs the same however
    // long the list is.
    const int first = std::max(0, (area.top() + verticalOffset()) / rowHeight());
    const int last = std::min(rows - 1, (area.bottom() + verticalOffset()) / rowHeight());

    QPainter painter(viewport());
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = indexOfRow(row);
        option.rect = visualRect(index);
        // The state is reset for each row so that one row's selection, focus or hover flags never
        // carry to the next.
        option.state = state;
        if (selectionModel() && selectionModel()->isSelected(index)) {
            option.state |= QStyle::State_Selected;
        }
        if (enabled) {
            // A disabled item is drawn with the disabled palette group even when the view is
            // enabled.
            const bool itemEnabled = (model()->flags(index) & Qt::ItemIsEnabled) != 0;
            option.state.setFlag(QStyle::State_Enabled, itemEnabled);
            option.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal
                                                            : QPalette::Disabled);
        }
        if (focus && index == current) {
            option.state |= QStyle::State_HasFocus;
        }
        option.state.setFlag(QStyle::State_MouseOver, index == hover_);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

bool UniformListView::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            // hover_ is persistent, so it follows its item when rows move and becomes invalid when
            // the item is removed.
            hover_ = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
            break;
        case QEvent::HoverLeave:
        case QEvent::Leave:
            hover_ = QPersistentModelIndex();
            break;
        default:
            break;
    }
    return QListView::viewportEvent(event);
}

void UniformListView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Cleared so that rowHeight() measures again with the new font or style on its next call.
        rowHeight_ = 0;
    }
    QListView::changeEvent(event);
}

void UniformListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (current.isValid()) {
        // The focus event carries the row number, which is the child index UniformListAccessible
        // answers for.
        notifyAccessibility(QAccessible::Focus, current);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void UniformListView::selectionChanged(const QItemSelection& selected,
                                       const QItemSelection& deselected) {
    // Only the first index of each change is reported.
    if (const QModelIndex added = selected.indexes().value(0); added.isValid()) {
        notifyAccessibility(QAccessible::SelectionAdd, added);
    }
    if (const QModelIndex removed = deselected.indexes().value(0); removed.isValid()) {
        notifyAccessibility(QAccessible::SelectionRemove, removed);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

void UniformListView::notifyAccessibility(QAccessible::Event type, const QModelIndex& index) {
#if QT_CONFIG(accessibility)
    // Builds the event only when an assistive technology is listening.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, type);
        event.setChild(index.row());
        QAccessible::updateAccessibility(&event);
    }
#else
    Q_UNUSED(type);
    Q_UNUSED(index);
#endif
}
