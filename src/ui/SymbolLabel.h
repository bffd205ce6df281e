#pragma once

#include "platform/SymbolImage.h"
#include "ui/SymbolSize.h"

#include <QLabel>

// Shows the named symbol in `label`, centred, as large as text of `points` points.
inline void showSymbol(QLabel& label, const QString& symbolName, qreal points) {
    const int size = symbolPixelSize(label, points);
    label.setPixmap(SymbolImage::icon(symbolName).pixmap(size, size));
    label.setMinimumSize(size, size);
    label.setAlignment(Qt::AlignCenter);
}
