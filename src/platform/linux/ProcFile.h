#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Reads what /proc (or a process's own root, reached through /proc/PID/root) tells of another
// process, which may be hostile: a link in the last component is not followed, nothing but a
// regular file is opened (a FIFO or a device there would be waited on), and no more than a
// bound is read. Whatever else is found reads as unknown.
namespace ProcFile {

// What to give when the file holds more than the bound: its beginning, or nothing.
enum class Excess { cut, unknown };

std::optional<QByteArray> read(const QString& path, qsizetype bound, Excess excess = Excess::cut);

// The target of a link (/proc/PID/exe, /proc/PID/fd/N), at most a path's length.
std::optional<QString> linkTarget(const QString& path);

// The numeric names in a folder (/proc, /proc/PID/fd), at most `limit` of them, in the order the
// folder lists them.
QList<qint64> numericEntries(const QString& folder, qsizetype limit);

}  // namespace ProcFile
