#pragma once

#include "platform/MemoryPasteboard.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How the targets a CLIPBOARD owner offers become pasteboard items. No X11 here: the reader
// hands over names and texts, these rules make the snapshot.
namespace X11ClipboardTargets {

// One target as the owner answered it: its text when it was fetched and its bytes were valid
// UTF-8; none for a binary target, a refused conversion, or contents that are not text.
struct Target {
    QString name;
    std::optional<QString> text;
    // For a text left out for its size: that size in bytes, or a lower bound of it.
    qsizetype sizeNotKept = 0;
};

// Targets of the selection protocol itself (TARGETS, MULTIPLE, INCR …) or about the owner
// rather than the contents; they are not types, and side-effect targets must never be asked for.
bool isProtocolTarget(const QString& target);
// Targets whose contents are binary: listed among the types, never downloaded.
bool isBinaryTarget(const QString& target);
// The text of a textual target's answer: its bytes when they are valid UTF-8, without the NUL
// terminators many owners add (X11 text carries none); none when they are not text.
std::optional<QString> answerText(QByteArrayView bytes);

// The textual targets grouped by the type they are listed under; within a group, in the order
// worth fetching (the preferred target of the type first). One valid text per type is enough.
QList<QStringList> fetchGroups(const QStringList& textualTargets);

// The snapshot's items: the owner's targets, mapped to type names, on the first item; a URI
// list gives one item per URI. No item at all when nothing is left to list.
QList<MemoryPasteboard::ItemContents> items(const QList<Target>& targets);
// What those items tell beside their types, in the same order: an item that offers files but
// no plain text answers the files' names for it, one a line, as a file manager's copy does
// elsewhere; the first item tells the size of the largest text too large to keep.
QList<MemoryPasteboard::ItemNotes> notes(const QList<Target>& targets);
// The name a file manager shows for the file that a file: URI names: its last path component,
// percent-decoded.
QString fileDisplayName(const QString& uri);

}  // namespace X11ClipboardTargets
