/*
 * Scales `content` to fit `frame` while keeping its aspect ratio, then centres it; an empty input
 * gives an empty rectangle.
 */
#include "ui/AspectFit.h"

QRect aspectFitRect(QSize content, const QRect& frame) {
    if (content.isEmpty() || frame.isEmpty()) {
        return {};
    }
    const QSize fitted = content.scaled(frame.size(), Qt::KeepAspectRatio);
    // Odd spare pixels round down, so the extra pixel goes below or to the right.
    const QPoint offset((frame.width() - fitted.width()) / 2,
                        (frame.height() - fitted.height()) / 2);
    return QRect(frame.topLeft() + offset, fitted);
}
