/*
 * Checks ApplicationMatcher, which resolves a process read from a fake /proc, together with hints
 * from its windows, to a desktop entry. It also checks launchedProgram, which finds the program a
 * command line runs past wrappers and interpreters. The first test walks the signals from the most
 * specific down: the Flatpak id, Snap's desktop file hint, the KDE desktop file and GTK
 * application id declared by windows, WM_CLASS against StartupWMClass and as an id, the systemd
 * unit in the cgroup, GIO's launched desktop file, and the command line. Each case is matched
 * twice, live and from a ProcessRecord taken at once, and both must agree.
 */
#include "FakeProc.h"
#include "QtPrinters.h"
#include "TestDesktop.h"
#include "platform/linux/ApplicationMatcher.h"
#include "platform/linux/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase {
    const char* what;
    FakeProc::Process process;
    QList<WindowHints> windows;
    const char* expectedId;  // "" for no entry
};

WindowHints wmClass(const QString& instance, const QString& windowClass) {
    WindowHints hints;
    hints.wmInstance = instance;
    hints.wmClass = windowClass;
    return hints;
}

// Starts from a WM_CLASS that matches org.example.Editor through StartupWMClass on its own, so a
// declared id wins only when it names an entry. When the KDE id names nothing, the GTK id
// org.example.Gtk still beats this WM_CLASS.
WindowHints declared(const QString& kde, const QString& gtk) {
    WindowHints hints = wmClass("example-viewer", "ExampleEditor");
    hints.kdeDesktopFile = kde;
    hints.gtkApplicationId = gtk;
    return hints;
}

// Builds a cgroup v2 line (hierarchy 0, no controllers) that places the given unit inside
// app.slice under user 1000's systemd manager.
QByteArray cgroupOf(const QByteArray& unit) {
    return "0::/user.slice/user-1000.slice/user@1000.service/app.slice/" + unit + "\n";
}

}  // namespace

TEST(ApplicationMatcher, EachSignalNamesTheEntryInOrderOfSpecificity) {
    TestDesktop::instance();
    // A Flatpak metadata file whose name key under [Application] gives the expected id.
    const QByteArray flatpak = "[Application]\nname=org.example.Sandboxed\nruntime=x\n";
    // The unit name holds a launcher (gnome), the application id and a trailing number, and the id
    // is taken from between them. The escaped cases below show \x2d standing for a dash in
    // my-tool.
    const QByteArray scoped = cgroupOf("app-gnome-org.example.Scoped-4242.scope");
    const QStringList toolLine = {"/usr/bin/example-tool", "--other"};
    const MatchCase cases[] = {
        {"Flatpak's id before everything else",
         {toolLine, {}, scoped, flatpak, {}},
         {declared("org.kde.example", "org.example.Gtk")},
         "org.example.Sandboxed"},
        {"a Flatpak id that names no entry is passed over",
         {{}, {}, {}, "[Application]\nname=org.example.Missing\n", {}},
         {wmClass("x", "ExampleEditor")},
         "org.example.Editor"},
        {"Snap's desktop file hint",
         {{},
          {"BAMF_DESKTOP_FILE_HINT=" + TestDesktop::instance().systemApplications() +
           "/example_snap.desktop"},
          scoped,
          {},
          {}},
         {wmClass("x", "ExampleEditor")},
         "example_snap"},
        {"the KDE desktop file before the GTK application id and WM_CLASS",
         {toolLine, {}, scoped, {}, {}},
         {declared("org.kde.example.desktop", "org.example.Gtk")},
         "org.kde.example"},
        {"a declared id naming no entry is passed over",
         {{}, {}, {}, {}, {}},
         {declared("org.kde.missing", "org.example.Gtk")},
         "org.example.Gtk"},
        {"no declared id names an entry: WM_CLASS against StartupWMClass, without regard to case",
         {{}, {}, scoped, {}, {}},
         {declared("org.kde.missing", "org.example.Missing"), wmClass("x", "exampleeditor")},
         "org.example.Editor"},
        {"StartupWMClass before WM_CLASS as an id",
         {{}, {}, {}, {}, {}},
         {wmClass("example-viewer", "ExampleEditor")},
         "org.example.Editor"},
        {"WM_CLASS as an id, lower-cased with spaces as dashes",
         {{}, {}, {}, {}, {}},
         {wmClass("unknown", "Example Viewer")},
         "example-viewer"},
        {"the systemd scope with a launcher",
         {toolLine, {}, scoped, {}, {}},
         {wmClass("unknown", "Unknown")},
         "org.example.Scoped"},
        {"the systemd scope of an id with escaped dashes",
         {{}, {}, cgroupOf("app-my\\x2dtool-12.scope"), {}, {}},
         {},
         "my-tool"},
        {"the same with a launcher",
         {{}, {}, cgroupOf("app-kde-my\\x2dtool-99.scope"), {}, {}},
         {},
         "my-tool"},
        {"a systemd service with an instance",
         {{}, {}, cgroupOf("app-gnome-org.example.Scoped@autostart.service"), {}, {}},
         {},
         "org.example.Scoped"},
        {"a systemd service without a launcher",
         {{}, {}, cgroupOf("app-org.example.Scoped.service"), {}, {}},
         {},
         "org.example.Scoped"},
        {"the unit nearest the process, past units that are not applications",
         {{}, {}, "0::/user.slice/app-org.example.Scoped-1.scope/vte-spawn-2.scope\n", {}, {}},
         {},
         "org.example.Scoped"},
        {"GIO's launched desktop file for the launched process itself",
         {toolLine,
          {"GIO_LAUNCHED_DESKTOP_FILE=" + TestDesktop::instance().systemApplications() +
               "/org.example.Launched.desktop",
           "GIO_LAUNCHED_DESKTOP_FILE_PID=$PID"},
          cgroupOf("session-2.scope"),
          {},
          {}},
         {},
         "org.example.Launched"},
        {"GIO's launched desktop file inherited from another process is passed over",
         {toolLine,
          {"GIO_LAUNCHED_DESKTOP_FILE=" + TestDesktop::instance().systemApplications() +
               "/org.example.Launched.desktop",
           "GIO_LAUNCHED_DESKTOP_FILE_PID=1234"},
          {},
          {},
          {}},
         {},
         "org.example.Tool"},
        {"the command line past an interpreter",
         {{"/usr/bin/python3.11", "-u", "/usr/share/example/script.py", "--x"}, {}, {}, {}, {}},
         {},
         "org.example.Script"},
        {"the command line by file name",
         {{"/elsewhere/bin/viewer", "file.txt"}, {}, {}, {}, {}},
         {},
         "example-viewer"},
        {"the command line against TryExec",
         {{TestDesktop::instance().path("bin/try-tool")}, {}, {}, {}, {}},
         {},
         "org.example.Try"},
        {"an entry in a subfolder has the folder in its id",
         {{"vendor-app-bin"}, {}, {}, {}, {}},
         {},
         "vendor-app"},
        {"no signal names an entry",
         {{"/usr/bin/unknown-program"},
          {"GIO_LAUNCHED_DESKTOP_FILE=/nowhere.desktop"},
          cgroupOf("app-org.example.Missing-3.scope"),
          {},
          {}},
         {wmClass("unknown", "Unknown")},
         ""},
    };

    FakeProc proc;
    const ApplicationMatcher matcher(DesktopEntries::shared());
    // Each case gets its own pid, counting up from firstPid, so processes added for earlier cases
    // stay apart from later ones in the fake /proc.
    qint64 pid = FakeProc::firstPid;
    for (const MatchCase& test : cases) {
        FakeProc::Process process = test.process;
        // Puts the case's own pid into GIO_LAUNCHED_DESKTOP_FILE_PID, so the launched file counts
        // for that process. The case with 1234 names another pid, so it falls through to the
        // command line and gives org.example.Tool.
        process.environment.replaceInStrings(QStringLiteral("$PID"), QString::number(pid));
        proc.add(pid, process);
        const ProcessInfo info(proc.root(), pid);
        const DesktopEntryPtr entry = matcher.match(info, test.windows);
        // No match yields a null QString, which compares equal to the empty expected id.
        EXPECT_EQ(entry ? entry->id : QString(), QString::fromUtf8(test.expectedId)) << test.what;
        // Read at once, for matching later on another thread: the same signals.
        const DesktopEntryPtr recorded = matcher.match(
            ProcessRecord(info, ApplicationMatcher::environmentVariables()), test.windows);
        EXPECT_EQ(recorded ? recorded->id : QString(), QString::fromUtf8(test.expectedId))
            << test.what << " (read at once)";
        ++pid;
    }
}

// env skips LANG=C and nice skips -n 5, leaving gedit. 1A=b is not taken as an assignment because
// the name starts with a digit, so env runs it. Under a shell's -c, exec and leading assignments
// are passed over to reach the command, while python3's -c code is returned as it is. A lone shell
// or an empty list gives an empty string.
TEST(ApplicationMatcher, CommandLinesRunTheProgramPastWrappers) {
    const struct {
        QStringList arguments;
        const char* program;
    } cases[] = {
        {{"/usr/bin/gedit", "--new-window"}, "/usr/bin/gedit"},
        {{"env", "LANG=C", "nice", "-n", "5", "gedit", "%U"}, "gedit"},
        {{"/usr/bin/perl5.36.0", "-w", "/usr/bin/tool"}, "/usr/bin/tool"},
        {{"java", "-jar", "/opt/app/app.jar"}, "/opt/app/app.jar"},
        {{"sh", "-c", "exec FOO=1 /opt/app/run --x"}, "/opt/app/run"},
        {{"/usr/bin/fish", "-c", "_A1=x tool"}, "tool"},
        {{"env", "1A=b", "tool"}, "1A=b"},
        {{"python3", "-c", "print(1)"}, "print(1)"},
        {{"/bin/bash"}, ""},
        {{}, ""},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(launchedProgram(test.arguments), QString::fromUtf8(test.program))
            << test.arguments.join(u' ').toStdString();
    }
}
