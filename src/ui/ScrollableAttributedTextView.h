#pragma once

#include "ui/ScrollableTextEdit.h"
#include "ui/ViewEnvironment.h"

#include <QColor>
#include <QFont>
#include <QFrame>

#include <memory>
#include <optional>

class QTextDocument;

// Shows a rich text. The owner makes the view once, then calls `updateView` right away and at
// every re-render with the current value.
class ScrollableAttributedTextView {
public:
    ScrollableTextEdit* makeView(QWidget* parent = nullptr) const;
    void updateView(ScrollableTextEdit* view, const ViewEnvironment& environment = {}) const;

    // None keeps the text shown before.
    std::shared_ptr<const QTextDocument> attributedText;
    // Given, it is applied to the whole text at every update; none keeps the text's own fonts.
    std::optional<QFont> font;
    QFrame::Shape borderType = QFrame::NoFrame;
    // None gives a text view's default background.
    std::optional<QColor> backgroundColor;
    bool drawsBackground = true;
    bool isEditable = false;
};
