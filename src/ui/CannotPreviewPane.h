#pragma once

#include <QLabel>
#include <QWidget>

// What the detail pane shows for a clip it cannot show: a warning symbol and "Cannot preview
// content".
class CannotPreviewPane : public QWidget {
    Q_OBJECT

public:
    explicit CannotPreviewPane(QWidget* parent = nullptr);

    const QLabel& symbol() const { return *symbol_; }
    const QLabel& message() const { return *message_; }

private:
    QLabel* symbol_;
    QLabel* message_;
};
