#include "ui/ScrollableTextEdit.h"

#include <QTextDocument>

ScrollableTextEdit::ScrollableTextEdit(QWidget* parent) : QTextEdit(parent) {
    setViewportMargins(insetWidth, insetHeight, insetWidth, insetHeight);
    setBackgroundRole(QPalette::Base);
}

void ScrollableTextEdit::setDrawsBackground(bool draws) {
    setAutoFillBackground(draws);
    viewport()->setAutoFillBackground(draws);
}

bool ScrollableTextEdit::drawsBackground() const {
    return viewport()->autoFillBackground();
}

void ScrollableTextEdit::setBackgroundColor(const QColor& color) {
    if (color == backgroundColor()) {
        return;
    }
    QPalette colours = palette();
    colours.setColor(QPalette::Base, color);
    setPalette(colours);
}

QColor ScrollableTextEdit::backgroundColor() const {
    return palette().color(QPalette::Base);
}

void ScrollableTextEdit::setEditable(bool editable) {
    setReadOnly(!editable);
    setTextInteractionFlags(editable ? Qt::TextEditorInteraction
                                     : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

QString ScrollableTextEdit::string() const {
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void ScrollableTextEdit::setAttributedString(const QTextDocument& text) {
    // QTextEdit deletes only the document it made itself; the copies made here are ours.
    QTextDocument* const previousCopy = document()->parent() == this ? document() : nullptr;
    QTextDocument* const copy = text.clone(this);
    copy->setDefaultFont(font());
    setDocument(copy);
    delete previousCopy;
}

void ScrollableTextEdit::setMaximumNumberOfLines(int lines) {
    maximumLines_ = std::max(lines, 0);
    if (maximumLines_ == 0) {
        setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    const int chrome =
        2 * frameWidth() + 2 * insetHeight + 2 * static_cast<int>(document()->documentMargin());
    setMaximumHeight(chrome + maximumLines_ * fontMetrics().lineSpacing());
}
