/*
 * Keeps the application alive when its main window is closed: at launch an event filter goes on
 * the first plain top-level window, and that window's close is refused and turned into hiding
 * every visible window and dialog. Hidden widgets are held by guarded pointers, so
 * unhideApplication shows again only those still alive, windows before dialogs.
 */
#include "app/AppDelegate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>

#include <algorithm>

void AppDelegate::applicationDidFinishLaunching() {
    becomeFirstWindowDelegate();
}

void AppDelegate::becomeFirstWindowDelegate() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowType() == Qt::Window) {
            // Only one window is filtered at a time: a repeated call moves the filter instead of
            // adding a second.
            if (window_) {
                window_->removeEventFilter(this);
            }
            window_ = widget;
            widget->installEventFilter(this);
            return;
        }
    }
}

bool AppDelegate::windowShouldClose(QWidget*) {
    hideApplication();
    return false;
}

void AppDelegate::hideApplication() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() &&
            (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog)) {
            hiddenWindows_.append(widget);
            widget->hide();
        }
    }
}

void AppDelegate::unhideApplication() {
    // Windows before their dialogs, so a dialog comes back above its window.
    std::stable_partition(hiddenWindows_.begin(), hiddenWindows_.end(),
                          [](const QPointer<QWidget>& widget) {
                              return widget && widget->windowType() == Qt::Window;
                          });
    // The list is emptied before anything is shown, so the next hide starts from nothing.
    for (const QPointer<QWidget>& widget : std::exchange(hiddenWindows_, {})) {
        if (widget) {
            widget->show();
        }
    }
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Close) {
        if (!windowShouldClose(window_)) {
            // Ignoring the event and returning true keeps the window open.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
