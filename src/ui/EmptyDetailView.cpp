#include "ui/EmptyDetailView.h"

#include "platform/SymbolImage.h"
#include "ui/SecondaryText.h"
#include "ui/SymbolSize.h"

#include <QVBoxLayout>

namespace {

constexpr int defaultPadding = 12;

}  // namespace

EmptyDetailView::EmptyDetailView(QWidget* parent)
    : QWidget(parent),
      symbol_(new QLabel(this)),
      title_(new QLabel(tr("No clip selected"), this)),
      message_(new QLabel(tr("Select a clip from the clipboard on the left\nto see more details"),
                          this)) {
    const int size = symbolPixelSize(*this, 50);
    symbol_->setPixmap(
        SymbolImage::icon(QStringLiteral("rectangle.dashed.and.paperclip")).pixmap(size, size));
    symbol_->setMinimumSize(size, size);
    symbol_->setAlignment(Qt::AlignCenter);
    symbol_->setMargin(defaultPadding);
    symbol_->setAccessibleName(tr("No clip selected"));

    QFont titleFont = title_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 17.0 / 13.0);
    title_->setFont(titleFont);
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
