/*
 * Builds the sidebar's widgets and stacks them in one vertical layout with no spacing: a padded
 * search row, a bold, smaller header in secondary colour, the clip list, which takes all spare
 * height, a sunken divider and the bottom bar. The list shows the given model through
 * `ClipRowDelegate`, with single selection, no editing and no horizontal scrolling.
 */
#include "ui/SidebarView.h"

#include "ui/ClipRowDelegate.h"
#include "ui/SecondaryText.h"
#include "ui/UniformListView.h"

#include <QAction>
#include <QFrame>
#include <QVBoxLayout>

SidebarView::SidebarView(ClipListModel& model, QWidget* parent)
    : QWidget(parent),
      searchField_(new QLineEdit(this)),
      sectionHeader_(new QLabel(tr("Keep Snap"), this)),
      list_(new UniformListView(this)),
      bottomBar_(new BottomBar(this)) {
    // The desktop's usual prompt for a search field; the window adds none of its own.
    searchField_->setPlaceholderText(tr("Search"));
    searchField_->setClearButtonEnabled(true);
    searchField_->setAccessibleName(tr("Search"));
    // The field's own clear button is named by its action.
    if (auto* clear =
            searchField_->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"))) {
        clear->setText(tr("Clear search"));
    }

    QFont headerFont = sectionHeader_->font();
    headerFont.setBold(true);
    // The header is 0.85 of the inherited size: 10 pt becomes 8.5 pt.
    headerFont.setPointSizeF(headerFont.pointSizeF() * 0.85);
    sectionHeader_->setFont(headerFont);
    useSecondaryTextColor(*sectionHeader_);
    sectionHeader_->setContentsMargins(8, 6, 8, 2);

    // One measured row stands for all: the view never measures a hundred thousand titles.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFrameShape(QFrame::NoFrame);
    // The delegate is parented to the list, so it is deleted with it.
    list_->setItemDelegate(new ClipRowDelegate(list_));
    list_->setModel(&model);
    list_->setAccessibleName(tr("Keep Snap"));

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    auto* layout = new QVBoxLayout(this);
    // There are no side margins, so the list and the divider run the full width; only the search
    // row adds 8 pixels each side.
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(0);
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(8, 0, 8, 4);
    searchRow->addWidget(searchField_);
    layout->addLayout(searchRow);
    layout->addWidget(sectionHeader_);
    // A stretch of 1 against 0 for the rest gives the list every spare pixel of height.
    layout->addWidget(list_, 1);
    layout->addWidget(divider);
    layout->addWidget(bottomBar_);
}
