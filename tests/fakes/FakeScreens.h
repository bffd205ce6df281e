#pragma once

#include "platform/Screens.h"

#include <QList>
#include <QRectF>

// Screens of the sizes the test chooses, in its order.
class FakeScreens : public Screens {
public:
    explicit FakeScreens(QList<QRectF> frames = {QRectF(0, 0, 1280, 800)})
        : frames_(std::move(frames)) {}

    void setFrames(QList<QRectF> frames) { frames_ = std::move(frames); }
    QList<QRectF> frames() const override { return frames_; }

private:
    QList<QRectF> frames_;
};
