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

TEST(ProcessParents, ACommandLeftToTheSessionIsFollowedToTheLeaderOfItsSession) {
    // xclip forks and lets its parent end: the child it left copies, as a child of pid 1 or of
    // the user's systemd, in the session of the terminal's shell.
    const uint me = getuid();
    const qint64 userSystemd = command + 20;
    for (const qint64 adopter : {qint64(1), userSystemd}) {
        FakeProc proc;
        proc.addParented(1, "systemd", 0, 0);
        proc.addParented(userSystemd, "systemd", 1);
        proc.addParented(command, "xclip", adopter, std::nullopt, shell);
        proc.addParented(shell, "bash", terminal, std::nullopt, shell);
        proc.addParented(terminal, "xterm", userSystemd);
        const ProcessParents parents =
            ProcessParents::of(proc.root(), command, {keepsnap, me, std::nullopt});
        EXPECT_EQ(parents.pids, (QList<qint64>{shell, terminal})) << adopter;
        EXPECT_EQ(int(parents.end), int(End::infrastructure)) << adopter;
    }
    // A command that is its session's leader itself (setsid) has nothing to follow.
    FakeProc proc;
    proc.addParented(1, "systemd", 0, 0);
    proc.addParented(command, "xclip", 1, std::nullopt, command);
    const ProcessParents parents =
        ProcessParents::of(proc.root(), command, {keepsnap, me, std::nullopt});
    EXPECT_TRUE(parents.pids.isEmpty());
    EXPECT_EQ(int(parents.end), int(End::infrastructure));
}

TEST(ProcessParents, AClientThatForkedAndEndedIsCarriedOnByItsChild) {
    // xclip connects, forks, and the parent ends: the server still names the parent's pid.
    const uint me = getuid();
    const qint64 ended = command;
    FakeProc proc;
    proc.addParented(1, "systemd", 0, 0);
    proc.addParented(ended + 1, "make", shell);      // started meanwhile, not an orphan
    proc.addParented(ended + 2, "cron", 1, me + 1);  // another user's
    proc.addParented(ended + 3, "xclip", 1, std::nullopt, shell);
    const ProcessParents::Boundaries boundaries{keepsnap, me, std::nullopt};
    EXPECT_EQ(ProcessParents::forkedSurvivor(proc.root(), ended, boundaries), ended + 3);
    // xsel forks twice: the first child leads a session of its own and ends, a zombie where no
    // one reaps it; the second carries on.
    const qint64 daemon = ended + 10;
    proc.addParented(daemon + 1, "xsel", 1, std::nullopt, daemon + 1);
    proc.end(daemon + 1);
    proc.addParented(daemon + 2, "xsel", 1, std::nullopt, daemon + 1);
    EXPECT_EQ(ProcessParents::forkedSurvivor(proc.root(), daemon, boundaries), daemon + 2);
    // A process that still runs carries on for itself; nothing left within reach: no one.
    proc.addParented(shell, "bash", 1);
    EXPECT_EQ(ProcessParents::forkedSurvivor(proc.root(), shell, boundaries), std::nullopt);
    EXPECT_EQ(ProcessParents::forkedSurvivor(proc.root(), missing, boundaries), std::nullopt);
}
