#pragma once

#include "platform/linux/ProcessParents.h"
#include "platform/linux/X11ClipboardOwner.h"
#include "platform/linux/X11ClipboardOwnerIdentifier.h"
#include "platform/linux/XcbConnection.h"

#include <xcb/xcb.h>

#include <QString>

// Tells who owns the CLIPBOARD at the moment of a change, on the thread that identifies owners
// (X11ClipboardOwnerIdentifier): the owner window's client, that client's process, and for a
// process with no window of its own the parents that may stand for it and the terminal it was
// started in. Its own X connection, opened on first need. Each identification costs a few round
// trips to the X server and bounded /proc reads (a scan of this user's processes for a terminal
// that only its pseudo-terminal names); it never waits on the owner, though a read of a process
// in uninterruptible sleep may block.
class X11ClipboardOwnerReader {
public:
    explicit X11ClipboardOwnerReader(QString procRoot = QStringLiteral("/proc"));

    X11ClipboardOwner identify(xcb_window_t owner) const;

    // What each identifying thread identifies with: a reader of its own, from the process files
    // under `procRoot`.
    static X11ClipboardOwnerIdentifier::MakeIdentify maker(const QString& procRoot);

private:
    // The process of the window its WINDOWID names, else the holder of its pseudo-terminal.
    std::optional<qint64> terminalOf(const XcbConnection& connection, qint64 pid,
                                     const ProcessParents::Boundaries& boundaries) const;

    const QString procRoot_;
    // Its own copy: the reader may be used on a thread that outlives the process's statics.
    const QList<QByteArray> variables_;
    XcbSession x_;
};
