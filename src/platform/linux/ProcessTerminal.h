#pragma once

#include <QString>

#include <optional>

// The terminal emulator a command was typed in, for a command that left its parents (started
// with setsid, or a daemon): the process of the same user that holds the master side of a
// pseudo-terminal the command still has open.
struct ProcessTerminal {
    // Looks at no more than a bounded number of processes and descriptors; none when the command
    // has no pseudo-terminal open or no process found holds it. `self`, this process, is never
    // the answer.
    static std::optional<qint64> of(const QString& procRoot, qint64 pid, uint userId, qint64 self);
};
