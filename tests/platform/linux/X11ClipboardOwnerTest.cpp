/*
 * Checks how X11ClipboardOwner::sourceMarker chooses a marker from a chain of processes built in a
 * FakeProc. Each case adds the owner's process and then its parents' at consecutive pids from
 * FakeProc::firstPid, wraps each as a ProcessRecord read from the fake root, and compares the
 * result: std::nullopt when nothing names the owner, an empty string in some cases, or the id of a
 * desktop entry. The second test also records a terminal after the chain and checks when that
 * terminal's entry stands in for the owner.
 */
#include "FakeProc.h"
#include "QtPrinters.h"
#include "TestDesktop.h"
#include "platform/linux/X11ClipboardOwner.h"

#include <gtest/gtest.h>

namespace {

using Kind = X11ClipboardOwner::Kind;

// A process read from the fake /proc: one that runs `program` (a program of the test desktop
// with an entry, or any other name), with windows that declare `declared` when given.
struct Step {
    QString program;
    // When empty, the process gets no windows; otherwise it gets one window whose hints declare
    // this id.
    QString declared;
};

// The id goes only into kdeDesktopFile, beside a fixed instance name, so any entry matched comes
// from that hint.
WindowHints declaring(const QString& id) {
    WindowHints hints;
    hints.wmInstance = QStringLiteral("some-window");
    hints.kdeDesktopFile = id;
    return hints;
}

}  // namespace

// Covers owners that name themselves, owners named by a parent some levels up, and owners whose
// kind or flags stop the walk or leave the marker empty.
TEST(X11ClipboardOwner, TheMarkerNamesTheOwnerItsNearestLaunchingParentOrNoOne) {
    TestDesktop& desktop = TestDesktop::instance();
    const QString tool = desktop.program("mytool");        // my-tool.desktop
    const QString launched = desktop.program("launched");  // org.example.Launched.desktop
    const QString unknown = QStringLiteral("/usr/bin/no-entry-here");
    const struct {
        const char* what;
        Kind kind;
        QList<Step> processes;  // the owner's, then its parents'
        bool ownsWindows;
        bool parentsEndAtKeepsnap;
        std::optional<QString> marker;
    } cases[] = {
        {"an owner that cannot be named", Kind::unnamed, {{tool, {}}}, false, false, std::nullopt},
        {"an application with an entry", Kind::process, {{tool, {}}}, true, false, "my-tool"},
        {"a windowless program with an entry",
         Kind::process,
         {{tool, {}}},
         false,
         false,
         "my-tool"},
        {"windows declare the entry",
         Kind::process,
         {{unknown, "org.example.Gtk"}},
         true,
         false,
         "org.example.Gtk"},
        {"an application of its own without an entry",
         Kind::process,
         {{unknown, {}}, {launched, {}}},
         true,
         false,
         ""},
        {"a command run by an application",
         Kind::process,
         {{unknown, {}}, {unknown, {}}, {launched, {}}, {tool, {}}},
         false,
         false,
         "org.example.Launched"},
        {"a command whose parents name nothing",
         Kind::process,
         {{unknown, {}}, {unknown, {}}},
         false,
         false,
         std::nullopt},
        {"a command run by Keepsnap",
         Kind::process,
         {{unknown, {}}, {unknown, {}}},
         false,
         true,
         ""},
        {"Keepsnap installed",
         Kind::keepsnap,
         {{unknown, "org.example.Keepsnap"}},
         true,
         false,
         "org.example.Keepsnap"},
        {"Keepsnap not installed: its parents are not walked",
         Kind::keepsnap,
         {{unknown, {}}, {launched, {}}},
         false,
         false,
         ""},
    };
    // Built once from the shared desktop entries and reused by every case, since the entries do
    // not change between cases.
    const ApplicationMatcher matcher(DesktopEntries::shared());
    for (const auto& test : cases) {
        // A fresh FakeProc per case, so pids can restart at firstPid without meeting the previous
        // case's processes.
        FakeProc proc;
        X11ClipboardOwner owner;
        owner.kind = test.kind;
        owner.ownsWindows = test.ownsWindows;
        owner.parentsEndAtKeepsnap = test.parentsEndAtKeepsnap;
        // Pids follow the list order: with four steps the owner is firstPid and its parents are
        // firstPid + 1 to firstPid + 3.
        qint64 pid = FakeProc::firstPid;
        for (const Step& step : test.processes) {
            FakeProc::Process process;
            process.commandLine = {step.program};
            // The process must be in the fake /proc before ProcessInfo reads it at this pid.
            proc.add(pid, process);
            const QList<WindowHints> windows =
                step.declared.isEmpty() ? QList<WindowHints>{} : QList{declaring(step.declared)};
            owner.processes.append({ProcessRecord(ProcessInfo(proc.root(), pid),
                                                  ApplicationMatcher::environmentVariables()),
                                    windows});
            ++pid;
        }
        // Streaming `what` makes a failure name its case.
        EXPECT_EQ(owner.sourceMarker(matcher), test.marker) << test.what;
    }
}

// A terminal gives the marker only when neither the owner nor its parents name an application, the
// owner has no windows and the parents flag is not set; a terminal with no entry gives nothing.
TEST(X11ClipboardOwner, TheTerminalStandsForAnOwnerOnlyWhenItsParentsNameNoApplication) {
    TestDesktop& desktop = TestDesktop::instance();
    const QString tool = desktop.program("mytool");        // my-tool.desktop
    const QString launched = desktop.program("launched");  // org.example.Launched.desktop
    const QString unknown = QStringLiteral("/usr/bin/no-entry-here");
    const struct {
        const char* what;
        QList<QString> processes;  // the owner's program, then its parents'
        bool ownsWindows;
        bool parentsEndAtKeepsnap;
        QString terminal;  // the program of the terminal found; empty: none found
        std::optional<QString> marker;
    } cases[] = {
        {"a detached command", {unknown}, false, false, launched, "org.example.Launched"},
        {"its parents name nothing",
         {unknown, unknown},
         false,
         false,
         launched,
         "org.example.Launched"},
        {"its parents name an application", {unknown, tool}, false, false, launched, "my-tool"},
        {"the owner names itself", {tool}, false, false, launched, "my-tool"},
        {"a terminal with no entry", {unknown}, false, false, unknown, std::nullopt},
        {"no terminal found", {unknown}, false, false, {}, std::nullopt},
        {"a command run by Keepsnap", {unknown}, false, true, launched, ""},
        {"an application of its own", {unknown}, true, false, launched, ""},
    };
    const ApplicationMatcher matcher(DesktopEntries::shared());
    for (const auto& test : cases) {
        FakeProc proc;
        X11ClipboardOwner owner;
        owner.kind = Kind::process;
        owner.ownsWindows = test.ownsWindows;
        owner.parentsEndAtKeepsnap = test.parentsEndAtKeepsnap;
        qint64 pid = FakeProc::firstPid;
        // Adds the process and post-increments pid, so the owner, its parents and then the
        // terminal each get their own pid; every record has no windows.
        const auto record = [&](const QString& program) {
            FakeProc::Process process;
            process.commandLine = {program};
            proc.add(pid, process);
            return X11ClipboardOwner::Process{
                ProcessRecord(ProcessInfo(proc.root(), pid++),
                              ApplicationMatcher::environmentVariables()),
                {}};
        };
        for (const QString& program : test.processes) {
            owner.processes.append(record(program));
        }
        // An empty program leaves owner.terminal unset, which is the "no terminal found" case.
        if (!test.terminal.isEmpty()) {
            owner.terminal = record(test.terminal);
        }
        EXPECT_EQ(owner.sourceMarker(matcher), test.marker) << test.what;
    }
}
