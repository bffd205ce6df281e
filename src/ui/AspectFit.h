#pragma once

#include <QRect>
#include <QSize>

// The largest rectangle of `content`'s aspect ratio that fits inside `frame`, centred in it.
QRect aspectFitRect(QSize content, const QRect& frame);
