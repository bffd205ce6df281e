// A command that left its parents is traced to the terminal emulator it was typed in, through
// the pseudo-terminal it keeps open.

#include "FakeProc.h"
#include "platform/linux/ProcessTerminal.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// How the kernel shows the master side of pseudo-terminal `index`.
QByteArray masterInfo(int index) {
    // Only the tty-index line carries the argument; the other fdinfo fields are fixed, so a case's
    // masters differ by index alone.
    return "pos:\t0\nflags:\t0104002\nmnt_id:\t29\nino:\t5\ntty-index:\t" +
           QByteArray::number(index) + "\n";
}

TEST(ProcessTerminal, TheHolderOfTheCommandsTerminalOfThisUserIsTheTerminal) {
    const qint64 command = FakeProc::firstPid;
    const qint64 terminal = FakeProc::firstPid + 1;
    const qint64 other = FakeProc::firstPid + 2;
    const uint me = getuid();
    struct Process {
        qint64 pid;
        uint user;
        // Each pair becomes one open descriptor: its link target, and fdinfo reporting that
        // tty-index.
        QList<std::pair<QString, int>> masters;  // descriptor target, tty-index
    };
    const struct {
        const char* what;
        QStringList commandDescriptors;
        QList<Process> others;
        // The pid ProcessTerminal::of should return, or nullopt when no process qualifies.
        std::optional<qint64> found;
    } cases[] = {
        {"the holder of its pseudo-terminal",
         {"/dev/null", "/dev/pts/3", "/dev/pts/3"},
         {{other, me, {{"/dev/ptmx", 2}}}, {terminal, me, {{"/dev/ptmx", 1}, {"/dev/ptmx", 3}}}},
         terminal},
        {"a master in devpts's own folder",
         {"/dev/pts/3"},
         {{terminal, me, {{"/dev/pts/ptmx", 3}}}},
         terminal},
        {"no terminal open",
         {"/dev/null", "pipe:[1234]"},
         {{terminal, me, {{"/dev/ptmx", 3}}}},
         std::nullopt},
        {"no master of that terminal",
         {"/dev/pts/3"},
         {{terminal, me, {{"/dev/ptmx", 4}}}},
         std::nullopt},
        {"a holder of another user",
         {"/dev/pts/3"},
         {{terminal, me + 1, {{"/dev/ptmx", 3}}}},
         std::nullopt},
        {"a tty-index on something else",
         {"/dev/pts/3"},
         {{terminal, me, {{"/dev/tty", 3}}}},
         std::nullopt},
        // Keepsnap never stands for another's copy.
        {"Keepsnap itself", {"/dev/pts/3"}, {{getpid(), me, {{"/dev/ptmx", 3}}}}, std::nullopt},
    };
    for (const auto& test : cases) {
        FakeProc proc;
        // The command leads its own session under pid 1, so it has no parent to walk up to.
        proc.addParented(command, "xclip", 1, me, command);
        // Descriptors are numbered from 0 in list order, so the first entries are the command's
        // standard descriptors.
        int fd = 0;
        for (const QString& target : test.commandDescriptors) {
            proc.addDescriptor(command, fd++, target);
        }
        for (const Process& process : test.others) {
            // Every other process is named xterm and leads its own session; the cases differ only
            // in user and open masters.
            proc.addParented(process.pid, "xterm", 1, process.user, process.pid);
            // Each process's masters get descriptors from 3 upward.
            int master = 3;
            for (const auto& [target, index] : process.masters) {
                proc.addDescriptor(process.pid, master++, target, masterInfo(index));
            }
        }
        // This test's own pid is passed as Keepsnap's, so the "Keepsnap itself" case, holding the
        // matching master under getpid(), must yield nullopt.
        EXPECT_EQ(ProcessTerminal::of(proc.root(), command, me, getpid()), test.found) << test.what;
    }
}

}  // namespace
