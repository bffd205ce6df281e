/*
 * Puts a shared rich-text document and display options onto a `ScrollableTextEdit`: `makeView`
 * builds the edit, and `updateView` pushes every option again at each re-render. The text is
 * replaced only when `sameText` finds the shown document different, since `setAttributedString`
 * swaps in a new cloned document and with it a new cursor. When a font is given, it is then merged
 * over the whole text, and the environment's line limit is applied last.
 */
#include "ui/ScrollableAttributedTextView.h"

#include "ui/TextViewSettings.h"

#include <QApplication>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Same characters with the same formats, block by block and fragment by fragment; pictures are
// compared by their images.
bool sameText(const QTextDocument& a, const QTextDocument& b) {
    // The cheap counts come first, so texts of different sizes skip the walk.
    if (a.characterCount() != b.characterCount() || a.blockCount() != b.blockCount()) {
        return false;
    }
    for (QTextBlock x = a.begin(), y = b.begin(); x.isValid() && y.isValid();
         x = x.next(), y = y.next()) {
        if (x.blockFormat() != y.blockFormat() || x.charFormat() != y.charFormat()) {
            return false;
        }
        auto i = x.begin();
        auto j = y.begin();
        // Fragments are walked in step; a block where one side has fragments left over differs.
        for (; !i.atEnd() && !j.atEnd(); ++i, ++j) {
            const QTextFragment f = i.fragment();
            const QTextFragment g = j.fragment();
            if (f.text() != g.text() || f.charFormat() != g.charFormat()) {
                return false;
            }
            if (f.charFormat().isImageFormat()) {
                const QString name = f.charFormat().toImageFormat().name();
                // Images are looked up by name in each document, because the same name can carry
                // different pictures in the two.
                if (a.resource(QTextDocument::ImageResource, name) !=
                    b.resource(QTextDocument::ImageResource, name)) {
                    return false;
                }
            }
        }
        if (!i.atEnd() || !j.atEnd()) {
            return false;
        }
    }
    return true;
}

}  // namespace

ScrollableTextEdit* ScrollableAttributedTextView::makeView(QWidget* parent) const {
    auto* const view = new ScrollableTextEdit(parent);
    view->setTextColor(view->palette().color(QPalette::Text));
    return view;
}

void ScrollableAttributedTextView::updateView(ScrollableTextEdit* view,
                                              const ViewEnvironment& environment) const {
    view->setBorderType(borderType);
    view->setDrawsBackground(drawsBackground);
    view->setEditable(isEditable);
    // The colour a newly made text view has.
    view->setBackgroundColor(
        backgroundColor.value_or(QApplication::palette("QTextEdit").color(QPalette::Base)));
    // An unchanged text is left in place, so the selection and the cursor survive a re-render.
    if (attributedText && !sameText(*attributedText, *view->document())) {
        view->setAttributedString(*attributedText);
    }
    if (font) {
        view->setFont(*font);
        // `setFont` changes only the default; characters that carry a font of their own keep it
        // unless the format is merged into every character.
        QTextCursor all(view->document());
        all.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setFont(*font);
        all.mergeCharFormat(format);
    }
    TextViewSettings::applyLineLimit(view, environment);
}
