#pragma once

#include <QLabel>
#include <QWidget>

// What the detail column shows while no clip is selected.
class EmptyDetailView : public QWidget {
    Q_OBJECT

public:
    explicit EmptyDetailView(QWidget* parent = nullptr);

    const QLabel& symbol() const { return *symbol_; }
    const QLabel& title() const { return *title_; }
    const QLabel& message() const { return *message_; }

private:
    QLabel* symbol_;
    QLabel* title_;
    QLabel* message_;
};
