/*
 * Drives the real application from outside. The constructor builds an environment with its own
 * runtime and config folders under the given temporary home, and start launches the binary with
 * it. Every later query runs a helper program through run and parses its output: xdotool for
 * windows and keys, a Python accessibility script for widgets, and import for screen captures.
 * Queries pass pid() to the helpers, so start must come first; until then QProcess reports a pid
 * of 0. XclipCopies keeps each xclip it starts running, because a running xclip is what holds the
 * clipboard, and kills them all in empty or on destruction.
 */
#include "KeepsnapProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace {

QString atspiScript() {
    return QStringLiteral(QT_TESTCASE_SOURCEDIR "/app/x11/atspi.py");
}

// Runs a helper to its end; its standard output, or nothing when it failed.
std::optional<QByteArray> run(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    const QByteArray& input = {}) {
    QProcess helper;
    helper.setProcessEnvironment(environment);
    helper.start(program, arguments);
    // A helper that cannot start, runs past 30 seconds, crashes or exits non-zero gives nullopt,
    // so callers can treat every failure as no answer.
    if (!helper.waitForStarted(5000)) {
        return std::nullopt;
    }
    if (!input.isEmpty()) {
        helper.write(input);
    }
    // Closed even when there is no input, so a helper that reads standard input gets end-of-file
    // instead of waiting until the 30-second limit.
    helper.closeWriteChannel();
    if (!helper.waitForFinished(30000) || helper.exitStatus() != QProcess::NormalExit ||
        helper.exitCode() != 0) {
        return std::nullopt;
    }
    return helper.readAllStandardOutput();
}

}  // namespace

KeepsnapProcess::KeepsnapProcess(const QTemporaryDir& home)
    : environment_(QProcessEnvironment::systemEnvironment()) {
    const QString runtime = home.filePath("runtime");
    QDir().mkpath(runtime);
    // XDG_RUNTIME_DIR must be owned by the user and closed to everyone else, so only the owner
    // bits are set.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment_.insert("XDG_RUNTIME_DIR", runtime);
    environment_.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment_.insert("QT_QPA_PLATFORM", "xcb");
    // Makes Qt publish its accessibility tree however the desktop is set, which accessibilityTree,
    // press, click and rows all depend on.
    environment_.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    // A copy stays in environment_ so tests can take it through environment(), add variables and
    // set it back on the process before calling start.
    process_.setProcessEnvironment(environment_);
}

KeepsnapProcess::~KeepsnapProcess() {
    // Kills a process a test left running, for example after a failed assertion, so it cannot
    // outlive the test's temporary home.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString KeepsnapProcess::binary() {
    return qEnvironmentVariable("KEEPSNAP_TEST_BIN") + "/src/app/keepsnap";
}

void KeepsnapProcess::start() {
    process_.start(binary(), {});
    // A failed start is not reported here; it shows up later as waitForVisibleWindows returning
    // false.
    process_.waitForStarted(5000);
}

QStringList KeepsnapProcess::visibleWindows() const {
    const auto found = run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid())});
    // A failed search and empty output both give an empty list, which is the answer
    // waitForVisibleWindows(0) waits for.
    return found ? QString::fromUtf8(*found).split('\n', Qt::SkipEmptyParts) : QStringList{};
}

bool KeepsnapProcess::waitForVisibleWindows(int count, std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    while (!deadline.hasExpired()) {
        if (visibleWindows().size() == count) {
            return true;
        }
        // Acts as a 100 ms pause between polls.
        process_.waitForFinished(100);  // lets the process's output and exit be read
    }
    // One last check after the deadline, so a window mapped right at the end still counts.
    return visibleWindows().size() == count;
}

bool KeepsnapProcess::typeKeys(const QString& keys) {
    const QStringList windows = visibleWindows();
    // --sync waits until the window is active before typing, and --clearmodifiers keeps modifiers
    // held elsewhere from changing the keys.
    return !windows.isEmpty() && run("xdotool", {"windowactivate", "--sync", windows.front(), "key",
                                                 "--clearmodifiers", keys})
                                     .has_value();
}

QList<KeepsnapProcess::Node> KeepsnapProcess::accessibilityTree() const {
    QList<Node> nodes;
    const auto dump = run("/usr/bin/python3", {atspiScript(), QString::number(pid()), "dump"});
    if (!dump) {
        return nodes;
    }
    // The script prints one JSON object per line; a line that does not parse, such as the empty
    // one after the final newline, gives an empty object and is skipped.
    for (const QByteArray& line : dump->split('\n')) {
        const QJsonObject node = QJsonDocument::fromJson(line).object();
        if (!node.isEmpty()) {
            nodes.append({node["depth"].toInt(), node["role"].toString(), node["name"].toString(),
                          node["description"].toString(), node["showing"].toBool(),
                          node["checked"].toBool(), node["selected"].toBool()});
        }
    }
    return nodes;
}

bool KeepsnapProcess::press(const QString& accessibleName) const {
    return run("/usr/bin/python3", {atspiScript(), QString::number(pid()), "press", accessibleName})
        .has_value();
}

bool KeepsnapProcess::click(const QString& accessibleName) const {
    const auto centre =
        run("/usr/bin/python3", {atspiScript(), QString::number(pid()), "centre", accessibleName});
    if (!centre) {
        return false;
    }
    // The script prints "x y"; any other shape returns false before the mouse moves.
    const QStringList point = QString::fromUtf8(*centre).trimmed().split(' ');
    return point.size() == 2 &&
           run("xdotool", {"mousemove", "--sync", point[0], point[1], "click", "1"}).has_value();
}

QStringList KeepsnapProcess::rows() const {
    QStringList rows;
    for (const Node& node : accessibilityTree()) {
        if (node.role == "list item") {
            // Example: a list item named "first copy" with description "3" becomes "first copy|3".
            rows.append(node.name + "|" + node.description);
        }
    }
    return rows;
}

QString KeepsnapProcess::screenshot(const QString& name) {
    const QString folder = qEnvironmentVariable("KEEPSNAP_TEST_SCREENSHOTS");
    if (folder.isEmpty()) {
        return {};
    }
    QDir().mkpath(folder);
    const QString path = folder + "/" + name + ".png";
    // The capture's result is ignored, so the path is returned even when nothing was written
    // there.
    run("import", {"-window", "root", path});
    return path;
}

XclipCopies::~XclipCopies() {
    empty();
}

bool XclipCopies::copy(const QString& text) {
    // In the foreground (-quiet), so this process is the owner and can be ended by its id.
    auto& owner = owners_.emplace_back(std::make_unique<QProcess>());
    owner->start("xclip", {"-quiet", "-selection", "clipboard", "-i"});
    if (!owner->waitForStarted(5000)) {
        return false;
    }
    owner->write(text.toUtf8());
    owner->closeWriteChannel();
    // xclip owns the clipboard once it has read its input; give it that moment.
    return !owner->waitForFinished(300);
}

void XclipCopies::empty() {
    for (auto& owner : owners_) {
        owner->kill();
        owner->waitForFinished(5000);
    }
    // Cleared so that the destructor's call to empty does nothing more.
    owners_.clear();
}
