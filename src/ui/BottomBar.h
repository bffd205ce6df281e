#pragma once

#include "ui/SwitchButton.h"

#include <QToolButton>
#include <QWidget>

// The foot of the sidebar: the "Active" switch at the leading edge and the clear-list button at
// the trailing edge.
class BottomBar : public QWidget {
    Q_OBJECT

public:
    explicit BottomBar(QWidget* parent = nullptr);

    SwitchButton& activeSwitch() const { return *activeSwitch_; }
    QToolButton& clearButton() const { return *clearButton_; }

private:
    SwitchButton* activeSwitch_;
    QToolButton* clearButton_;
};
