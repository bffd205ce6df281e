#pragma once

#include <QAccessible>
#include <QListView>
#include <QPersistentModelIndex>

// A list whose rows all have the height of the first, laid out by arithmetic: a row inserted,
// removed or moved costs the same with a hundred thousand rows as with ten. QListView keeps the
// position of every row and works them all out again at each such change.
class UniformListView : public QListView {
    Q_OBJECT

public:
    explicit UniformListView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;
    void reset() override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    int rowCount() const;
    int rowHeight() const;
    QModelIndex indexOfRow(int row) const;
    // Tells assistive technologies about `row`, which is the row's place in the list.
    void notifyAccessibility(QAccessible::Event event, const QModelIndex& index);

    // Measured once, from the first row, until the font or the style changes.
    mutable int rowHeight_ = 0;
    QPersistentModelIndex hover_;
};
