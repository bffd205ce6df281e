#include "FakeProc.h"
#include "QtPrinters.h"
#include "platform/linux/ProcessParents.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using End = ProcessParents::End;

// Pids of the fake tree: the copying command, then its would-be parents.
constexpr qint64 command = FakeProc::firstPid;
constexpr qint64 shell = command + 1;
constexpr qint64 terminal = command + 2;
constexpr qint64 above = command + 3;
constexpr qint64 keepsnap = command + 10;
constexpr qint64 windowManager = command + 11;
constexpr qint64 missing = command + 99;

}  // namespace

TEST(ProcessParents, TheWalkStopsAtTheSessionTheOtherUsersKeepsnapAndTheWindowManager) {
    const uint me = getuid();
    const struct {
        const char* what;
        QString aboveName;
        qint64 aboveParent;
        std::optional<uint> aboveUser;
        QList<qint64> pids;
        End end;
    } cases[] = {
        {"pid 1", "bash", 1, {}, {shell, terminal, above}, End::infrastructure},
        {"the user's systemd", "systemd", 1, {}, {shell, terminal}, End::infrastructure},
        {"a session manager", "gnome-session-b", 1, {}, {shell, terminal}, End::infrastructure},
        {"a display manager's session",
         "gdm-x-session",
         1,
         {},
         {shell, terminal},
         End::infrastructure},
        {"a process of another user", "sshd", 1, me + 1, {shell, terminal}, End::otherUser},
        {"Keepsnap itself", "anything", keepsnap, {}, {shell, terminal, above}, End::keepsnap},
        {"the window manager",
         "anything",
         windowManager,
         {},
         {shell, terminal, above},
         End::windowManager},
        {"a parent that has gone",
         "anything",
         missing,
         {},
         {shell, terminal, above},
         End::unreadable},
        {"a child of the kernel", "kthreadd", 0, {}, {shell, terminal, above}, End::infrastructure},
        {"a loop read from a changing /proc",
         "bash",
         shell,
         {},
         {shell, terminal, above},
         End::unreadable},
    };
    for (const auto& test : cases) {
        FakeProc proc;
        proc.addParented(1, "systemd", 0, 0);
        proc.addParented(command, "xclip", shell);
        proc.addParented(shell, "sh", terminal);
        proc.addParented(terminal, "xterm (x) 1", above);
        proc.addParented(above, test.aboveName, test.aboveParent, test.aboveUser);
        proc.addParented(keepsnap, "keepsnap", 1);
        proc.addParented(windowManager, "openbox", 1);
        const ProcessParents parents =
            ProcessParents::of(proc.root(), command, {keepsnap, me, windowManager});
        EXPECT_EQ(parents.pids, test.pids) << test.what;
        EXPECT_EQ(int(parents.end), int(test.end)) << test.what;
    }
}

TEST(ProcessParents, AProcessThatCannotBeReadHasNoParents) {
    FakeProc proc;
    const ProcessParents parents =
        ProcessParents::of(proc.root(), missing, {keepsnap, getuid(), std::nullopt});
    EXPECT_TRUE(parents.pids.isEmpty());
    EXPECT_EQ(int(parents.end), int(End::unreadable));
}
