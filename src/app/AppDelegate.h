#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <QWidget>

// Keeps the process and its in-memory history alive: closing the main window hides the
// application instead, and closing the last window never quits.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Becomes the delegate of the application's first window, when there is one.
    void applicationDidFinishLaunching();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    // Hides the application and refuses the close.
    bool windowShouldClose(QWidget* window);

    // Hides every window of the application; unhideApplication shows them again.
    void hideApplication();
    void unhideApplication();

    QWidget* delegatedWindow() const { return window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void becomeFirstWindowDelegate();

    QPointer<QWidget> window_;
    QList<QPointer<QWidget>> hiddenWindows_;
};
