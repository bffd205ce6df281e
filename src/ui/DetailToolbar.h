#pragma once

#include <QLabel>
#include <QToolButton>
#include <QWidget>

// The head of the detail pane: the pane's title at the leading end; at the trailing end the "Rich
// Text" toggle (only for a clip with both text forms), a separator and the copy-back button.
class DetailToolbar : public QWidget {
    Q_OBJECT

public:
    explicit DetailToolbar(QWidget* parent = nullptr);

    void setNavigationTitle(const QString& title);
    // Shows the toggle or not, checked or not; it reports only the user's changes.
    void setRichTextToggle(bool present, bool on);
    void setCopyBackEnabled(bool enabled);

    const QLabel& navigationTitle() const { return *title_; }
    QToolButton& richTextToggle() const { return *richTextToggle_; }
    QToolButton& copyBackButton() const { return *copyBackButton_; }

signals:
    void richTextToggled(bool on);
    void copyBackClicked();

private:
    QLabel* title_;
    QToolButton* richTextToggle_;
    QToolButton* copyBackButton_;
};
