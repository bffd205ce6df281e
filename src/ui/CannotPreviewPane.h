#pragma once

#include <QLabel>
#include <QWidget>

// What the detail pane shows for a clip it cannot show: a warning symbol and "Cannot preview
// content", or why, where that is known.
class CannotPreviewPane : public QWidget {
    Q_OBJECT

public:
    explicit CannotPreviewPane(QWidget* parent = nullptr);
    // For a clip whose text, `bytes` long, was too large to keep.
    CannotPreviewPane(qint64 bytes, QWidget* parent);

    const QLabel& symbol() const { return *symbol_; }
    const QLabel& message() const { return *message_; }

private:
    CannotPreviewPane(const QString& message, QWidget* parent);

    QLabel* symbol_;
    QLabel* message_;
};
