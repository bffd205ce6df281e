/*
 * Lays out the placeholder: a large symbol, a title and a centred two-line message, each centred
 * horizontally and dimmed to the secondary text colour. Equal stretches above and below hold them
 * in the vertical middle.
 */
#include "ui/EmptyDetailView.h"

#include "ui/SecondaryText.h"
#include "ui/SymbolLabel.h"
#include "ui/TextStyle.h"

#include <QVBoxLayout>

using TextStyle::defaultPadding;

EmptyDetailView::EmptyDetailView(QWidget* parent)
    : QWidget(parent),
      symbol_(new QLabel(this)),
      title_(new QLabel(tr("No clip selected"), this)),
      message_(new QLabel(tr("Select a clip from the clipboard on the left\nto see more details"),
                          this)) {
    showSymbol(*symbol_, QStringLiteral("rectangle.dashed.and.paperclip"), 50);
    symbol_->setMargin(defaultPadding);
    // The symbol is only an image, so it gets the title's words for accessibility.
    symbol_->setAccessibleName(tr("No clip selected"));

    title_->setFont(TextStyle::title2(title_->font()));
    useSecondaryTextColor(*title_);

    message_->setAlignment(Qt::AlignCenter);
    message_->setMargin(defaultPadding);
    useSecondaryTextColor(*message_);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    for (QLabel* label : {symbol_, title_, message_}) {
        layout->addWidget(label, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
}
