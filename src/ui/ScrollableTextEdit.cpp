#include "ui/ScrollableTextEdit.h"

#include "platform/RichText.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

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
    editable_ = editable;
    // An edit of a text shown in part would lose the rest of it.
    const bool canEdit = editable && (!showsSource() || shown_.isWhole());
    setReadOnly(!canEdit);
    setTextInteractionFlags(canEdit ? Qt::TextEditorInteraction
                                    : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void ScrollableTextEdit::setString(const QString& text) {
    shown_ = ShownText(text);
    source_ = text;
    sourceDocument_ = document();
    // Known before the text is set, so the change signal already reads the whole text.
    setPlainText(shown_.text());
    setEditable(editable_);
}

bool ScrollableTextEdit::showsSource() const {
    // Setting the text marks the document unmodified; an edit or a new document changes that.
    return sourceDocument_ == document() && !document()->isModified() &&
           document()->characterCount() == shown_.text().size() + 1;
}

QMimeData* ScrollableTextEdit::createMimeDataFromSelection() const {
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection()) {
        return QTextEdit::createMimeDataFromSelection();
    }
    if (!showsSource()) {
        return copyWithoutDisplayBreaks(selection);
    }
    const qsizetype start = shown_.sourcePosition(selection.selectionStart());
    const qsizetype end = shown_.sourcePosition(selection.selectionEnd());
    auto* const data = new QMimeData;
    data->setText(source_.mid(start, end - start));
    return data;
}

QMimeData* ScrollableTextEdit::copyWithoutDisplayBreaks(const QTextCursor& selection) const {
    // A rich text read for display has paragraphs of its own where long runs without spaces were
    // broken; each is joined again to the one before.
    QTextDocument copy;
    QTextCursor(&copy).insertFragment(selection.selection());
    bool joined = false;
    for (QTextBlock block = copy.begin().next(); block.isValid();) {
        const QTextBlock next = block.next();
        if (block.blockFormat().hasProperty(RichText::displayBreakProperty)) {
            QTextCursor(block).deletePreviousChar();
            joined = true;
        }
        block = next;
    }
    if (!joined) {
        return QTextEdit::createMimeDataFromSelection();
    }
    const QTextDocumentFragment whole(&copy);
    auto* const data = new QMimeData;
    data->setText(whole.toPlainText());
    data->setHtml(whole.toHtml());
    return data;
}

QString ScrollableTextEdit::string() const {
    if (showsSource()) {
        return source_;
    }
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void ScrollableTextEdit::setAttributedString(const QTextDocument& text) {
    // QTextEdit deletes only the document it made itself; the copies made here are ours.
    QTextDocument* const previousCopy = document()->parent() == this ? document() : nullptr;
    sourceDocument_ = nullptr;
    source_.clear();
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
