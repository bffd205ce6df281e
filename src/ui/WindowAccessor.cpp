/*
 * Reports, through a binding, the top-level window a widget sits in. The view installs event
 * filters on each of its ancestors, and it rebuilds them whenever its own parent or any ancestor's
 * parent changes, then reports again. It sets the binding only when the window differs from the
 * one last reported, so repeated parent changes within one window cause no updates.
 */
#include "ui/WindowAccessor.h"

#include <QEvent>

WindowAccessor::WindowAccessorView::WindowAccessorView(Binding<QPointer<QWidget>> windowBinding,
                                                       QWidget* parent)
    : QWidget(parent), windowBinding_(std::move(windowBinding)) {
    // Ancestors are watched before the first report, so later moves of any of them are caught.
    watchAncestors();
    viewDidMoveToWindow();
}

bool WindowAccessor::WindowAccessorView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange) {
        watchAncestors();
        viewDidMoveToWindow();
    }
    return handled;
}

bool WindowAccessor::WindowAccessorView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        watchAncestors();
        viewDidMoveToWindow();
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* WindowAccessor::WindowAccessorView::currentWindow() const {
    // A widget with no parent is its own window, so it reports none until it is placed inside one.
    return parentWidget() == nullptr ? nullptr : window();
}

void WindowAccessor::WindowAccessorView::viewDidMoveToWindow() {
    QWidget* const now = currentWindow();
    // The same window as last time is not reported again.
    if (now == reported_.data()) {
        return;
    }
    reported_ = now;
    windowBinding_.set(reported_);
}

// Qt tells a widget only of its own parent changing; an ancestor moving to another window is
// seen by watching every ancestor.
void WindowAccessor::WindowAccessorView::watchAncestors() {
    // Filters come off the old chain first; QPointer skips ancestors already destroyed.
    for (const QPointer<QWidget>& ancestor : std::as_const(ancestors_)) {
        if (ancestor) {
            ancestor->removeEventFilter(this);
        }
    }
    ancestors_.clear();
    for (QWidget* ancestor = parentWidget(); ancestor != nullptr;
         ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        ancestors_.append(ancestor);
    }
}
