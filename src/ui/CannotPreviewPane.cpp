/*
 * Builds a centred column with a warning symbol above a secondary-coloured title message; the
 * public constructors only choose the message and hand it to the private one.
 */
#include "ui/CannotPreviewPane.h"

#include "ui/SecondaryText.h"
#include "ui/SymbolLabel.h"
#include "ui/TextStyle.h"

#include <QLocale>
#include <QVBoxLayout>

CannotPreviewPane::CannotPreviewPane(QWidget* parent)
    : CannotPreviewPane(tr("Cannot preview content"), parent) {}

// The size is written in the current locale's data-size units and number format.
CannotPreviewPane::CannotPreviewPane(qint64 bytes, QWidget* parent)
    : CannotPreviewPane(
          tr("This text is too large to keep: %1.").arg(QLocale().formattedDataSize(bytes)),
          parent) {}

CannotPreviewPane::CannotPreviewPane(const QString& message, QWidget* parent)
    : QWidget(parent), symbol_(new QLabel(this)), message_(new QLabel(message, this)) {
    showSymbol(*symbol_, QStringLiteral("exclamationmark.triangle"), 50);
    symbol_->setMargin(TextStyle::defaultPadding);
    // The symbol carries the message as its accessible name, so a screen reader that lands on it
    // hears the reason.
    symbol_->setAccessibleName(message);

    message_->setFont(TextStyle::title2(message_->font()));
    useSecondaryTextColor(*message_);

    auto* layout = new QVBoxLayout(this);
    // Equal stretches above and below centre the pair vertically.
    layout->addStretch(1);
    layout->addWidget(symbol_, 0, Qt::AlignHCenter);
    layout->addWidget(message_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}
