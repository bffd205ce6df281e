#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What the application's write number `writeSequence` puts on the clipboard: X11 targets with
// their bytes, in order of preference.
struct X11ClipboardOffer {
    quint64 writeSequence = 0;
    QList<QPair<QString, QByteArray>> targets;
    // Targets offered too, whose bytes are the plain text of `rtf`: converted on the clipboard
    // thread when a client first asks for one of them, so that a write that no one pastes as
    // plain text costs nothing.
    QStringList plainTextTargets = {};
    QByteArray rtf = {};
};

// Targets added to what write number `writeSequence` offers, once they are ready; dropped when
// another write or another client's copy came first.
struct X11ClipboardAddition {
    quint64 writeSequence = 0;
    QList<QPair<QString, QByteArray>> targets;
};
