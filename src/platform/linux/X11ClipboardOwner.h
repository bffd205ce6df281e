#pragma once

#include "platform/linux/ApplicationMatcher.h"
#include "platform/linux/ProcessRecord.h"
#include "platform/linux/WindowHints.h"

#include <QList>
#include <QString>

#include <optional>

// Who owned the CLIPBOARD at a change, as the clipboard thread learnt it while it read the
// change: enough to name the application later, where the desktop entries are kept, even once
// a short-lived owner has ended.
struct X11ClipboardOwner {
    enum class Kind {
        // No owner window, no process, a client of another host, or the window manager (which
        // relays the copies of others).
        unnamed,
        // A window of this process: a copy made in the application's own views.
        keepsnap,
        // Another process of this desktop.
        process,
    };
    struct Process {
        ProcessRecord record;
        QList<WindowHints> windows;
    };

    Kind kind = Kind::unnamed;
    // The owner's process first. When it has no top-level window of its own, its parents follow,
    // nearest first, as far as they may stand for it.
    QList<Process> processes;
    bool ownsWindows = false;
    // The parents end at this process, which is never the source of another's copy.
    bool parentsEndAtKeepsnap = false;
    // For an owner with no window of its own: the terminal emulator it was started in, found by
    // the window its WINDOWID names, else by its pseudo-terminal. It stands for the owner when
    // the parents name no application (a command detached with setsid, a daemon).
    std::optional<Process> terminal;
    // The owner is the window manager or compositor, which relays the copies of others and
    // takes the clipboard back when its owner goes away.
    bool windowManager = false;

    // The application that made the copy, as the source marker names it: an entry id; an empty
    // string when the copy is to have no source; none when the owner cannot tell, and the window
    // list is to decide.
    std::optional<QString> sourceMarker(const ApplicationMatcher& matcher) const;
};
