/*
 * Builds the sidebar's foot: a switch and an icon-only clear button in one row, held at opposite
 * edges by a stretch between them.
 */
#include "ui/BottomBar.h"

#include "platform/SymbolImage.h"
#include "ui/SymbolSize.h"

#include <QHBoxLayout>

BottomBar::BottomBar(QWidget* parent)
    : QWidget(parent),
      activeSwitch_(new SwitchButton(tr("Active"), this)),
      clearButton_(new QToolButton(this)) {
    activeSwitch_->setAccessibleName(tr("Active"));

    clearButton_->setText(tr("Clear list"));
    clearButton_->setAccessibleName(tr("Clear list"));
    clearButton_->setToolTip(tr("Clear list of saved clips"));
    clearButton_->setIcon(SymbolImage::icon(QStringLiteral("trash")));
    clearButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    clearButton_->setAutoRaise(true);
    // The trash symbol's pixel size is worked out from 18 for this button, and the icon is set
    // square at that size.
    const int symbol = symbolPixelSize(*clearButton_, 18);
    clearButton_->setIconSize(QSize(symbol, symbol));

    auto* layout = new QHBoxLayout(this);
    // Top 8, bottom 15, and 10 at the outer edges, around both controls.
    layout->setContentsMargins(10, 8, 10, 15);
    layout->addWidget(activeSwitch_, 0, Qt::AlignVCenter);
    // The stretch takes all spare width, so the two controls stay apart however wide the bar is.
    layout->addStretch(1);
    layout->addWidget(clearButton_, 0, Qt::AlignVCenter);
}
