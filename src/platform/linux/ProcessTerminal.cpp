/*
 * Finds the terminal emulator by matching the /dev/pts numbers the command has open against the
 * tty indexes of the masters that other processes of the same user hold.
 */
#include "platform/linux/ProcessTerminal.h"

#include "platform/linux/ProcFile.h"
#include "platform/linux/ProcessInfo.h"

namespace {

// Far more processes than a desktop runs; /proc lists them in the order of their ids.
constexpr qsizetype processesLookedAt = 2048;

}  // namespace

std::optional<qint64> ProcessTerminal::of(const QString& procRoot, qint64 pid, uint userId,
                                          qint64 self) {
    const QList<qint64> terminals = ProcessInfo(procRoot, pid).pseudoTerminals();
    if (terminals.isEmpty()) {
        return std::nullopt;
    }
    for (const qint64 candidate : ProcFile::numericEntries(procRoot, processesLookedAt)) {
        // Candidates are scanned in /proc's listing order and the first match wins. The command
        // itself, self and pids of 1 or below are skipped, as is a process whose user id cannot be
        // read, since it compares unequal.
        if (candidate == pid || candidate == self || candidate <= 1) {
            continue;
        }
        const ProcessInfo process(procRoot, candidate);
        if (process.userId() != userId) {
            continue;
        }
        for (const qint64 master : process.pseudoTerminalMasters()) {
            if (terminals.contains(master)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}
