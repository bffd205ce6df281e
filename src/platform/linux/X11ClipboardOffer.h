#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// What the application's write number `writeSequence` puts on the clipboard: X11 targets with
// their bytes, in order of preference.
struct X11ClipboardOffer {
    quint64 writeSequence = 0;
    QList<QPair<QString, QByteArray>> targets;
};
