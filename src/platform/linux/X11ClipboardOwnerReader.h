#pragma once

#include "platform/linux/X11ClipboardOwner.h"
#include "platform/linux/XcbConnection.h"

#include <xcb/xcb.h>

#include <QString>

// Tells who owns the CLIPBOARD, for the clipboard thread, at the moment of a change: the owner
// window's client, that client's process, and for a process with no window of its own the
// parents that may stand for it. Its own X connection, opened on first need. Each
// identification costs a few round trips to the X server and a few /proc reads; it never waits
// on the owner.
class X11ClipboardOwnerReader {
public:
    explicit X11ClipboardOwnerReader(QString procRoot = QStringLiteral("/proc"));

    X11ClipboardOwner identify(xcb_window_t owner) const;

private:
    QString procRoot_;
    XcbSession x_;
};
