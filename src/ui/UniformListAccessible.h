#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

#include <deque>
#include <unordered_map>

class UniformListView;

// What assistive technologies see of a UniformListView: a list whose children are its rows,
// answered for by their number. A row's interface holds its number and nothing of the model, so
// a row inserted, moved or removed costs nothing here however many rows a screen reader has
// visited; Qt's own item-view interface keeps a persistent index for every row ever asked for
// and revisits them all at each insert.
//
// The rows' interfaces are made when asked for and registered with QAccessible, which needs one
// object per id; the most recently made ones are kept, up to `keptRows`, the oldest deleted.
class UniformListAccessible : public QAccessibleWidget {
public:
    static constexpr size_t keptRows = 512;

    explicit UniformListAccessible(UniformListView* view);
    ~UniformListAccessible() override;

    // Makes Qt ask this class for every UniformListView.
    static void install();

    QAccessible::Role role() const override { return QAccessible::List; }
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    UniformListView* view() const;

private:
    mutable std::unordered_map<int, QAccessible::Id> rows_;
    // The rows in rows_, oldest first.
    mutable std::deque<int> made_;
};
