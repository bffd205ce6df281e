#pragma once

#include "ui/ShownText.h"

#include <QFrame>
#include <QString>
#include <QTextEdit>

class QTextCursor;
class QTextDocument;

// The platform view of the text adapters: a scrolling text view whose text is always selectable,
// with a border, an optional background, room around the text and an optional line limit.
class ScrollableTextEdit : public QTextEdit {
    Q_OBJECT

public:
    // 5 pixels left and right of the text, 10 above and below.
    static constexpr int insetWidth = 5;
    static constexpr int insetHeight = 10;

    explicit ScrollableTextEdit(QWidget* parent = nullptr);

    void setBorderType(QFrame::Shape shape) { setFrameShape(shape); }
    // Whether the view paints its background (the palette's base colour) behind the text.
    void setDrawsBackground(bool draws);
    bool drawsBackground() const;
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const;
    // Editable or not, the text can be selected and copied. A text shown in part is not editable.
    void setEditable(bool editable);

    // Shows a plain text, or of a long text as much as one view lays out in bounded time
    // (`ShownText`); the whole text stays what is selected and copied.
    void setString(const QString& text);
    // The text given to `setString`, whole, until the user edits it; then the text shown, with
    // every character as it stands (QTextEdit::toPlainText() turns non-breaking spaces into
    // spaces).
    QString string() const;
    // What the view shows of the text given to `setString`.
    const ShownText& shownText() const { return shown_; }
    // Replaces the whole text and its formats by a copy of `text`, pictures included.
    void setAttributedString(const QTextDocument& text);

    // At most `lines` lines of the view's font are shown: the view grows no taller. The nearest
    // Qt has to a text container's line limit; 0 lifts the limit.
    void setMaximumNumberOfLines(int lines);
    int maximumNumberOfLines() const { return maximumLines_; }

protected:
    // A selection of a text given to `setString` is copied from that text; of a rich text, without
    // the breaks made for display.
    QMimeData* createMimeDataFromSelection() const override;

private:
    // The text behind the document while the document is as `setString` left it.
    bool showsSource() const;
    QMimeData* copyWithoutDisplayBreaks(const QTextCursor& selection) const;

    int maximumLines_ = 0;
    QString source_;
    ShownText shown_;
    const QTextDocument* sourceDocument_ = nullptr;
    bool editable_ = true;
};
