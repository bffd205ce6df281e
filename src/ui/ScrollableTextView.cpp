/*
 * Ties a `ScrollableTextEdit` to a string binding in both directions. `makeView` connects the
 * edit's change signal to the coordinator, which writes the user's edits back through the binding,
 * and `updateView` pushes the binding's value into the edit. The value is set inside
 * `whileUpdating`, so the signal it raises is not written back. It is set only when the two differ
 * beyond canonical equivalence, so an edit read back through the binding does not reset the view.
 */
#include "ui/ScrollableTextView.h"

#include "ui/TextViewSettings.h"

namespace {

// Equal under Unicode canonical equivalence: a precomposed and a decomposed "é" are one text.
bool canonicallyEqual(const QString& a, const QString& b) {
    if (a == b) {
        return true;
    }
    if (a.isEmpty() || b.isEmpty()) {
        return false;  // without normalising the other, which may be long
    }
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

}  // namespace

ScrollableTextView::Coordinator::Coordinator(ScrollableTextView view) : view_(std::move(view)) {}

void ScrollableTextView::Coordinator::textDidChange(QObject* object) {
    const auto* textView = qobject_cast<ScrollableTextEdit*>(object);
    // `updating_` is set while `updateView` sets the text, so only the user's edits reach the
    // binding.
    if (textView == nullptr || updating_) {
        return;
    }
    view_.text.set(textView->string());
}

ScrollableTextView::ScrollableTextView(Binding<QString> text, QFont font, QFrame::Shape borderType,
                                       bool drawsBackground, bool isEditable)
    : text(std::move(text)),
      font(std::move(font)),
      borderType(borderType),
      drawsBackground(drawsBackground),
      isEditable(isEditable) {}

std::unique_ptr<ScrollableTextView::Coordinator> ScrollableTextView::makeCoordinator() const {
    return std::make_unique<Coordinator>(*this);
}

ScrollableTextEdit* ScrollableTextView::makeView(const Context& context, QWidget* parent) const {
    auto* const view = new ScrollableTextEdit(parent);
    Coordinator* const coordinator = &context.coordinator;
    // With the coordinator as context object, the connection ends when the coordinator is
    // destroyed.
    QObject::connect(view, &QTextEdit::textChanged, coordinator,
                     [coordinator, view] { coordinator->textDidChange(view); });
    view->setUndoRedoEnabled(true);
    return view;
}

void ScrollableTextView::updateView(ScrollableTextEdit* view, const Context& context) const {
    view->setBorderType(borderType);
    view->setDrawsBackground(drawsBackground);
    view->setEditable(isEditable);
    view->setFont(font);
    const QString wanted = text.get();
    // `string()` gives back the whole source text while it is unedited, so a text cut for display
    // still compares equal to the binding.
    if (!canonicallyEqual(wanted, view->string())) {
        context.coordinator.whileUpdating([&] { view->setString(wanted); });
    }
    TextViewSettings::applyLineLimit(view, context.environment);
}
