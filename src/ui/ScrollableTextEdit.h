#pragma once

#include <QFrame>
#include <QString>
#include <QTextEdit>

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
    // Editable or not, the text can be selected and copied.
    void setEditable(bool editable);

    // The text shown, with every character as it stands (QTextEdit::toPlainText() turns
    // non-breaking spaces into spaces).
    QString string() const;
    // Replaces the whole text and its formats by a copy of `text`, pictures included.
    void setAttributedString(const QTextDocument& text);

    // At most `lines` lines of the view's font are shown: the view grows no taller. The nearest
    // Qt has to a text container's line limit; 0 lifts the limit.
    void setMaximumNumberOfLines(int lines);
    int maximumNumberOfLines() const { return maximumLines_; }

private:
    int maximumLines_ = 0;
};
