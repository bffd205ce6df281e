#pragma once

#include "ui/Binding.h"

#include <QPointer>
#include <QWidget>

// Reports the window a view is placed in.
class WindowAccessor {
public:
    // Writes its window into the binding whenever it moves into another window, and none when it
    // leaves its window. Moves of any of its ancestors count, not only its own.
    class WindowAccessorView : public QWidget {
    public:
        explicit WindowAccessorView(Binding<QPointer<QWidget>> windowBinding,
                                    QWidget* parent = nullptr);

    protected:
        bool event(QEvent* event) override;
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        // The top-level widget above this view; none while the view has no parent.
        QWidget* currentWindow() const;
        void viewDidMoveToWindow();
        void watchAncestors();

        Binding<QPointer<QWidget>> windowBinding_;
        QPointer<QWidget> reported_;
        QList<QPointer<QWidget>> ancestors_;
    };
};
