#include "ui/CannotPreviewPane.h"

#include "ui/SecondaryText.h"
#include "ui/SymbolLabel.h"
#include "ui/TextStyle.h"

#include <QVBoxLayout>

CannotPreviewPane::CannotPreviewPane(QWidget* parent)
    : QWidget(parent),
      symbol_(new QLabel(this)),
      message_(new QLabel(tr("Cannot preview content"), this)) {
    showSymbol(*symbol_, QStringLiteral("exclamationmark.triangle"), 50);
    symbol_->setMargin(TextStyle::defaultPadding);
    symbol_->setAccessibleName(tr("Cannot preview content"));

    message_->setFont(TextStyle::title2(message_->font()));
    useSecondaryTextColor(*message_);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(symbol_, 0, Qt::AlignHCenter);
    layout->addWidget(message_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}
