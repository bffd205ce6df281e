#pragma once

#include "platform/MemoryPasteboard.h"
#include "platform/linux/X11ClipboardOwner.h"

#include <QList>

// A complete reading of the clipboard, handed from the clipboard thread to the application:
// the items after `ownerChanges` changes of owner, read after the application's write number
// `writeSequence`, and who offered them.
struct X11ClipboardSnapshot {
    int ownerChanges = 0;
    quint64 writeSequence = 0;
    QList<MemoryPasteboard::ItemContents> items;
    X11ClipboardOwner owner;
    // What the items tell beside their types, in their order.
    QList<MemoryPasteboard::ItemNotes> notes = {};
};
