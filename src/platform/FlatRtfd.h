#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The flat (serialised) form of an RTFD package, as an RTFD pasteboard item carries it: the file
// wrapper of the package folder written out as one block of bytes. Layout, all integers unsigned
// 32-bit little-endian:
//   "rtfd"                                 magic
//   version                                (not interpreted)
//   N                                      number of entries
//   N name lengths, then N content lengths
//   the N names (UTF-8), then the N contents, each in entry order
// The text of the package is the entry named "TXT.rtf"; the others are its attachments.
namespace FlatRtfd {

// The contents of the entry with this name; none when the bytes are not a well-formed flat RTFD
// (any length running past the end, a missing magic) or hold no such entry.
std::optional<QByteArray> entry(QByteArrayView archive, QByteArrayView name);

}  // namespace FlatRtfd
