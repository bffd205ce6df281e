#pragma once

#include <QFontInfo>
#include <QWidget>

// The pixel size a symbol takes when drawn in the widget's font at `points` points.
inline int symbolPixelSize(const QWidget& widget, qreal points) {
    QFont font = widget.font();
    font.setPointSizeF(points);
    return QFontInfo(font).pixelSize();
}
