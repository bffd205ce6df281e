/*
 * Builds the pane's header row: a bold plain-text title, a stretch, then the checkable rich-text
 * toggle, a divider and the icon-only copy-back button. Clicks on the buttons are passed on as the
 * toolbar's own signals, and the setters push state in without echoing it back.
 */
#include "ui/DetailToolbar.h"

#include "platform/SymbolImage.h"
#include "ui/Divider.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

DetailToolbar::DetailToolbar(QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(this)),
      richTextToggle_(new QToolButton(this)),
      copyBackButton_(new QToolButton(this)) {
    // Plain text, so a title is never read as markup.
    title_->setTextFormat(Qt::PlainText);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);

    richTextToggle_->setText(tr("Rich Text"));
    richTextToggle_->setIcon(SymbolImage::icon(QStringLiteral("doc.richtext")));
    richTextToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    richTextToggle_->setCheckable(true);
    richTextToggle_->setAutoRaise(true);
    connect(richTextToggle_, &QToolButton::clicked, this, &DetailToolbar::richTextToggled);

    QFrame* const separator = makeDivider(Qt::Vertical, this);

    const QString copyBackHelp = tr("Copy item back to the main clipboard");
    copyBackButton_->setIcon(SymbolImage::icon(QStringLiteral("paperclip")));
    copyBackButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    copyBackButton_->setAutoRaise(true);
    copyBackButton_->setToolTip(copyBackHelp);
    copyBackButton_->setAccessibleName(copyBackHelp);
    connect(copyBackButton_, &QToolButton::clicked, this, &DetailToolbar::copyBackClicked);

    auto* layout = new QHBoxLayout(this);
    // Full padding on the leading side and half on the other three; a defaultPadding of 10 gives
    // margins of 10, 5, 5 and 5.
    const int padding = TextStyle::defaultPadding / 2;
    layout->setContentsMargins(TextStyle::defaultPadding, padding, padding, padding);
    layout->addWidget(title_);
    layout->addStretch(1);
    layout->addWidget(richTextToggle_);
    layout->addWidget(separator);
    layout->addWidget(copyBackButton_);
}

void DetailToolbar::setNavigationTitle(const QString& title) {
    title_->setText(title);
}

void DetailToolbar::setRichTextToggle(bool present, bool on) {
    richTextToggle_->setVisible(present);
    // Blocks the button's signals while it is set from outside, so state coming from the pane is
    // not reported back as a user change.
    const QSignalBlocker quiet(richTextToggle_);
    richTextToggle_->setChecked(on);
}

void DetailToolbar::setCopyBackEnabled(bool enabled) {
    copyBackButton_->setEnabled(enabled);
}
