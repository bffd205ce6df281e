#include "ui/UniformListView.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    QModelIndex row(int number) const { return model.index(number); }
    int rowHeight() const { return view.visualRect(row(0)).height(); }
    int pageRows() const { return view.viewport()->height() / rowHeight(); }

    QStringListModel model;
    RecordingDelegate delegate;
    UniformListView view;
};

TEST_F(UniformListViewTest, EveryRowIsWhereItsNumberPutsItAndFoundThere) {
    ASSERT_GT(rowHeight(), 0);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 1000 * rowHeight() - view.viewport()->height());
    for (const int number : {0, 1, 500, 998, 999, 1}) {
        view.scrollTo(row(number));
        const QRect rect = view.visualRect(row(number));
        EXPECT_TRUE(view.viewport()->rect().contains(rect)) << "row " << number;
        EXPECT_EQ(view.indexAt(rect.center()), row(number)) << "row " << number;
        EXPECT_EQ(view.indexAt(rect.topLeft()), row(number)) << "row " << number;
    }
    view.scrollTo(row(500), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(view.visualRect(row(500)).top(), 0);
    EXPECT_FALSE(view.indexAt({5, 1000 * rowHeight()}).isValid()) << "below the last row";

    // A row inserted on top moves every other row down by one row.
    view.scrollTo(row(0), QAbstractItemView::PositionAtTop);
    const QRect first = view.visualRect(row(0));
    model.insertRows(0, 1);
    model.setData(row(0), "new");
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
    EXPECT_TRUE(eventually([&] { return rowHeight() > before; }));
    EXPECT_TRUE(eventually([&] {
        return view.verticalScrollBar()->maximum() ==
               1000 * rowHeight() - view.viewport()->height();
    }));
}

TEST_F(UniformListViewTest, PaintsTheRowsInViewWhereTheyAre) {
    view.scrollTo(row(300), QAbstractItemView::PositionAtTop);
    delegate.painted.clear();
    view.viewport()->repaint();
    ASSERT_FALSE(delegate.painted.empty());
    EXPECT_EQ(delegate.painted.begin()->first, 300);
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
    EXPECT_GT(view.currentIndex().row(), 1);
    EXPECT_LE(view.currentIndex().row(), pageRows());

    view.scrollTo(row(700), QAbstractItemView::PositionAtTop);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(row(702)).center());
    EXPECT_EQ(view.selectionModel()->selectedIndexes(), QModelIndexList{row(702)});
}

}  // namespace
