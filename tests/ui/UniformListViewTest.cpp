/*
 * Tests a list view whose rows share one height, so a row's place follows from its number. The
 * tests cover geometry, hit testing, scroll range, painting, key and mouse navigation, and the
 * view's accessible interface. That interface answers for rows by place, keeps a bounded set of
 * row objects, and holds no persistent indexes. The fixture fills a string model with 1000 "row N"
 * entries and installs a delegate that records what it paints. It then shows the view at 200x200
 * and waits for exposure, so that sizes are real.
 */
#include "ui/UniformListView.h"

#include "ui/UniformListAccessible.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTest>

#include <map>

namespace {

// Remembers which rows it painted, and where.
class RecordingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Keyed by row number, so a repaint overwrites a row's rect, and begin and rbegin give the
        // first and last rows painted.
        painted[index.row()] = option.rect;
        QStyledItemDelegate::paint(painter, option, index);
    }
    mutable std::map<int, QRect> painted;
};

class UniformListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStringList titles;
        for (int row = 0; row < 1000; ++row) {
            titles.append(QStringLiteral("row %1").arg(row));
        }
        model.setStringList(titles);
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.resize(200, 200);
        view.show();
        // Until the window is exposed, the viewport has no final size, and visual rects and the
        // scroll range would be meaningless.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    QModelIndex row(int number) const { return model.index(number); }
    // Takes row 0's height as every row's height.
    int rowHeight() const { return view.visualRect(row(0)).height(); }
    // Integer division counts only rows that fit whole.
    int pageRows() const { return view.viewport()->height() / rowHeight(); }

    // The model and delegate are declared before the view, so they are destroyed after it and are
    // never used by a dead view.
    QStringListModel model;
    RecordingDelegate delegate;
    UniformListView view;
};

TEST_F(UniformListViewTest, EveryRowIsWhereItsNumberPutsItAndFoundThere) {
    ASSERT_GT(rowHeight(), 0);
    // The scroll range covers the content height minus one viewport; e.g. 20-pixel rows and a
    // 198-pixel viewport give 20000 - 198 = 19802.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 1000 * rowHeight() - view.viewport()->height());
    // Ends on row 1 after 999, so scrolling back up is also checked.
    for (const int number : {0, 1, 500, 998, 999, 1}) {
        view.scrollTo(row(number));
        const QRect rect = view.visualRect(row(number));
        EXPECT_TRUE(view.viewport()->rect().contains(rect)) << "row " << number;
        EXPECT_EQ(view.indexAt(rect.center()), row(number)) << "row " << number;
        // The top-left corner must already belong to the row, not to the one above.
        EXPECT_EQ(view.indexAt(rect.topLeft()), row(number)) << "row " << number;
    }
    view.scrollTo(row(500), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(view.visualRect(row(500)).top(), 0);
    // With row 500 at the top, this point lies beyond row 999, where no row exists.
    EXPECT_FALSE(view.indexAt({5, 1000 * rowHeight()}).isValid()) << "below the last row";

    // A row inserted on top moves every other row down by one row.
    view.scrollTo(row(0), QAbstractItemView::PositionAtTop);
    const QRect first = view.visualRect(row(0));
    model.insertRows(0, 1);
    model.setData(row(0), "new");
    // The row rects move at once on insert, while the scroll range waits for layout, hence the
    // polling below.
    EXPECT_EQ(view.visualRect(row(1)), first.translated(0, rowHeight()));
    // The scroll range follows at the view's next layout.
    EXPECT_TRUE(eventually([&] {
        return view.verticalScrollBar()->maximum() ==
               1001 * rowHeight() - view.viewport()->height();
    }));
}

TEST_F(UniformListViewTest, ALargerFontMakesTallerRowsAndALongerList) {
    const int before = rowHeight();
    QFont font = view.font();
    font.setPointSizeF(font.pointSizeF() * 3);
    view.setFont(font);
    // Row height is recomputed after the font change, not synchronously, so the test polls for it.
    EXPECT_TRUE(eventually([&] { return rowHeight() > before; }));
    EXPECT_TRUE(eventually([&] {
        return view.verticalScrollBar()->maximum() ==
               1000 * rowHeight() - view.viewport()->height();
    }));
}

TEST_F(UniformListViewTest, PaintsTheRowsInViewWhereTheyAre) {
    view.scrollTo(row(300), QAbstractItemView::PositionAtTop);
    delegate.painted.clear();
    // repaint paints before returning, so the delegate's record is complete when it is read.
    view.viewport()->repaint();
    ASSERT_FALSE(delegate.painted.empty());
    EXPECT_EQ(delegate.painted.begin()->first, 300);
    // Painted rows are those whose top falls in the viewport; e.g. a 198-pixel viewport with
    // 20-pixel rows gives 197 / 20 = 9, so rows 300 to 309 are painted.
    EXPECT_EQ(delegate.painted.rbegin()->first,
              300 + (view.viewport()->height() - 1) / rowHeight());
    for (const auto& [number, rect] : delegate.painted) {
        EXPECT_EQ(rect, view.visualRect(row(number))) << "row " << number;
    }
}

TEST_F(UniformListViewTest, KeysAndClicksMoveTheSelection) {
    const struct {
        int from;
        Qt::Key key;
        int to;
    } moves[] = {
        {0, Qt::Key_Down, 1},    {0, Qt::Key_Up, 0},           {999, Qt::Key_Down, 999},
        {500, Qt::Key_Up, 499},  {0, Qt::Key_End, 999},        {999, Qt::Key_Home, 0},
        {10, Qt::Key_PageUp, 0}, {995, Qt::Key_PageDown, 999},
    };
    view.setFocus();
    for (const auto& move : moves) {
        view.setCurrentIndex(row(move.from));
        QTest::keyClick(&view, move.key);
        EXPECT_EQ(view.currentIndex(), row(move.to)) << move.from << " key " << move.key;
        EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(row(move.to))))
            << "row " << move.to << " is scrolled into view";
    }
    view.setCurrentIndex(row(0));
    QTest::keyClick(&view, Qt::Key_PageDown);
    // A page down from the top moves more than one row but no further than one page of whole rows.
    EXPECT_GT(view.currentIndex().row(), 1);
    EXPECT_LE(view.currentIndex().row(), pageRows());

    view.scrollTo(row(700), QAbstractItemView::PositionAtTop);
    // Mouse positions are in viewport coordinates, the same space as visualRect.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(row(702)).center());
    EXPECT_EQ(view.selectionModel()->selectedIndexes(), QModelIndexList{row(702)});
}

// The list answers for rows by their place: whatever is at a place now is what it reads, and an
// insert on top touches no row a screen reader was given.
TEST_F(UniformListViewTest, AssistiveTechnologiesSeeEachRowByItsPlace) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(list, nullptr);
    // The view must provide its own list interface, not Qt's generic one.
    ASSERT_NE(dynamic_cast<UniformListAccessible*>(list), nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->childCount(), 1000);

    QAccessibleInterface* fifth = list->child(5);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->role(), QAccessible::ListItem);
    EXPECT_EQ(fifth->text(QAccessible::Name), "row 5");
    // While the row object is kept, asking again returns the same pointer.
    EXPECT_EQ(list->child(5), fifth) << "one object per row while it is kept";
    EXPECT_EQ(list->indexOfChild(fifth), 5);
    EXPECT_EQ(fifth->parent(), list);
    // Places outside 0 to 999 give no row.
    EXPECT_EQ(list->child(1000), nullptr);
    EXPECT_EQ(list->child(-1), nullptr);

    // Where a row is drawn is where it is found.
    const QRect shown = fifth->rect();
    // Only the sizes are compared, because the accessible rect is in screen coordinates and
    // visualRect is in viewport coordinates.
    EXPECT_EQ(shown.size(), view.visualRect(row(5)).size());
    // childAt takes screen coordinates, matching rect().
    EXPECT_EQ(list->childAt(shown.center().x(), shown.center().y()), fifth);

    // Selection and focus.
    view.setFocus();
    view.setCurrentIndex(row(5));
    EXPECT_TRUE(fifth->state().selected);
    EXPECT_TRUE(fifth->state().selectable);
    EXPECT_FALSE(list->child(4)->state().selected);
    // The window may not gain focus under every test platform, so focus checks run only when the
    // view really has it.
    if (view.hasFocus()) {
        EXPECT_TRUE(fifth->state().focused);
        EXPECT_EQ(list->focusChild(), fifth);
    }

    // Rows are rows by place: after an insert on top, the fifth row reads what was the fourth.
    model.insertRows(0, 1);
    model.setData(row(0), "new");
    EXPECT_EQ(list->childCount(), 1001);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), "new");
    // The row object holds place 5, not a model index, so after the insert it reads the entry now
    // at place 5, formerly row 4.
    EXPECT_EQ(fifth->text(QAccessible::Name), "row 4");

    // A place past the end is no longer a row.
    QAccessibleInterface* last = list->child(1000);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->isValid());
    // Removing 101 rows from 900 leaves rows 0 to 899, so places 950 and 1000 are gone.
    model.removeRows(900, 101);
    EXPECT_FALSE(last->isValid());
    EXPECT_TRUE(last->state().invalid);
    // An invalid row is no longer counted as a child.
    EXPECT_EQ(list->indexOfChild(last), -1);
    EXPECT_EQ(list->child(950), nullptr);
}

// A screen reader that visits every row leaves a bounded number of row objects behind; a row
// asked for again after its object went is made anew.
TEST_F(UniformListViewTest, RowObjectsAreKeptForTheRecentlyVisitedRowsOnly) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(list, nullptr);
    // Row 0's id is taken before the walk, so its later eviction can be observed.
    const QAccessible::Id first = QAccessible::uniqueId(list->child(0));
    std::vector<QAccessible::Id> ids;
    for (int number = 0; number < list->childCount(); ++number) {
        QAccessibleInterface* child = list->child(number);
        ASSERT_NE(child, nullptr);
        ASSERT_EQ(child->text(QAccessible::Name), QStringLiteral("row %1").arg(number));
        ids.push_back(QAccessible::uniqueId(child));
    }
    const auto kept = std::count_if(ids.begin(), ids.end(), [](QAccessible::Id id) {
        return QAccessible::accessibleInterface(id) != nullptr;
    });
    // After visiting all rows, only keptRows objects remain registered; the oldest, row 0 among
    // them, were dropped.
    EXPECT_EQ(size_t(kept), UniformListAccessible::keptRows);
    EXPECT_EQ(QAccessible::accessibleInterface(first), nullptr);
    EXPECT_NE(QAccessible::accessibleInterface(ids.back()), nullptr) << "the latest is kept";
    // A dropped row is built again on demand and reads the same text.
    QAccessibleInterface* again = list->child(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text(QAccessible::Name), "row 0");
}

// Each persistent index is moved by every insert on top; a screen reader's walk over the rows
// adds none, so an insert costs the same however many rows were read.
TEST(UniformListViewAccessibility, AScreenReadersWalkLeavesNoPersistentIndexBehind) {
    // Exposes persistentIndexList, which is protected in the model base class.
    class CountingModel : public QStringListModel {
    public:
        using QStringListModel::QStringListModel;
        qsizetype persistentIndexes() const { return persistentIndexList().size(); }
    };
    QStringList titles;
    for (int row = 0; row < 2000; ++row) {
        titles.append(QStringLiteral("row %1").arg(row));
    }
    CountingModel model(titles);
    UniformListView view;
    view.setModel(&model);
    view.resize(200, 200);
    view.show();
    // The selection model keeps its current index as a persistent index, so the baseline is taken
    // after setting it.
    view.setCurrentIndex(model.index(3));
    const qsizetype before = model.persistentIndexes();

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(list, nullptr);
    for (int number = 0; number < list->childCount(); ++number) {
        QAccessibleInterface* row = list->child(number);
        ASSERT_NE(row, nullptr);
        // Asking for the id, name and state touches each path that could create a per-row
        // persistent index.
        QAccessible::uniqueId(row);
        ASSERT_FALSE(row->text(QAccessible::Name).isEmpty());
        row->state();
    }
    EXPECT_EQ(model.persistentIndexes(), before);
    model.insertRows(0, 1);
    // The insert on top must not add any, since none were created during the walk.
    EXPECT_EQ(model.persistentIndexes(), before);
}

}  // namespace
