#pragma once

#include <QAbstractButton>

// An on/off switch with its label before it: a checkable button drawn as a sliding knob.
class SwitchButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SwitchButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize trackSize() const;
    int spacing() const;
};
