#pragma once

#include "ui/Binding.h"
#include "ui/ScrollableTextEdit.h"
#include "ui/ViewEnvironment.h"

#include <QFont>
#include <QFrame>
#include <QObject>
#include <QString>

#include <memory>

// Shows, and can edit, a plain string owned elsewhere. The owner makes the coordinator once, then
// the view once, then calls `updateView` right away and at every re-render with the current value.
class ScrollableTextView {
public:
    class Coordinator;

    struct Context {
        Coordinator& coordinator;
        ViewEnvironment environment;
    };

    ScrollableTextView(Binding<QString> text, QFont font, QFrame::Shape borderType,
                       bool drawsBackground, bool isEditable);

    std::unique_ptr<Coordinator> makeCoordinator() const;
    // The text view, not yet showing any text: the first update sets it.
    ScrollableTextEdit* makeView(const Context& context, QWidget* parent = nullptr) const;
    void updateView(ScrollableTextEdit* view, const Context& context) const;

    Binding<QString> text;
    QFont font;
    QFrame::Shape borderType;
    bool drawsBackground;
    bool isEditable;
};

// Receives the text view's changes and writes them through the binding of the value it was
// made with; later values do not replace it.
class ScrollableTextView::Coordinator : public QObject {
public:
    explicit Coordinator(ScrollableTextView view);

    const ScrollableTextView& view() const { return view_; }

    // The text view's change notification: a change made in a text view is written into the
    // binding; any other object is ignored.
    void textDidChange(QObject* object);

    // Runs `change` without reporting the text it sets, as only the user's edits are changes.
    template <class Change>
    void whileUpdating(Change change) {
        const bool previous = std::exchange(updating_, true);
        change();
        updating_ = previous;
    }

private:
    ScrollableTextView view_;
    bool updating_ = false;
};
