/*
 * Test helpers that start other X clients around the clipboard and wait on them. copy, own,
 * ownThrough, ownWhenFree and run each add a new QProcess to processes_ and return a reference to
 * it. That reference stays valid as the vector grows, because the vector holds unique pointers.
 * The destructor kills every one of them, together with its process group where one was made.
 * paste and pasteMultiple run a reader to the end through output(). readUntil and spinUntil bound
 * how long a test waits for a child's output or a condition while the event loop keeps running.
 * TickGapMeter measures how long the event loop stalls.
 */
#include "ClipboardClients.h"

#include <QEventLoop>

#include <signal.h>
#include <unistd.h>

namespace {

QString helper(const QString& name) {
    return qEnvironmentVariable("KEEPSNAP_TEST_BIN") + "/tests/helpers/" + name;
}

// The output of a program that reads the clipboard; none when it fails.
std::optional<QByteArray> output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A reader that runs past 10 s, crashes or exits non-zero all count as none. Standard output
    // is read only after the process has ended, so it holds all the reader wrote.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

}  // namespace

// A 5 ms timer checks done while the loop runs and ends the loop as soon as it holds. The
// single-shot timer ends it at timeout otherwise.
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(5);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    // When done already holds, the loop is never entered. The last call decides the result, so a
    // condition that turns true just as the timeout fires still counts.
    if (!done()) {
        loop.exec();
    }
    return done();
}

// PreciseTimer keeps the 10 ms ticks from being coalesced, so a gap well above 10 ms means the
// loop was blocked. last_ starts at 0 and clock_ starts just before the timer, so gaps are
// measured from construction. For example, ticks at 10, 20 and 95 ms give longest_ 75.
TickGapMeter::TickGapMeter() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        const qint64 now = clock_.elapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
        ++ticks_;
    });
    clock_.start();
    timer_.start(10);
}

ClipboardClients::~ClipboardClients() {
    // processId is 0 for a process that never started, and kill(-0) would signal the test's own
    // process group, hence the check.
    for (const auto& process : processes_) {
        // With the children it started: a launcher's command would otherwise outlive the test.
        if (const qint64 pid = process->processId(); pid > 0) {
            ::kill(pid_t(-pid), SIGKILL);
        }
        process->kill();
        // Waiting reaps the killed process, so the QProcess is not destroyed while its child still
        // runs.
        process->waitForFinished(2000);
    }
}

// Returns once xclip has started, not once it owns the CLIPBOARD. Closing the write channel gives
// xclip the end of its input, which it waits for before offering data.
QProcess& ClipboardClients::copy(const QString& target, const QByteArray& data) {
    auto& process = *processes_.emplace_back(std::make_unique<QProcess>());
    // -quiet keeps xclip in the foreground, so that it ends with the test.
    process.start("xclip", {"-quiet", "-selection", "clipboard", "-t", target});
    process.waitForStarted();
    process.write(data);
    process.closeWriteChannel();
    return process;
}

QString ClipboardClients::ownerProgram() {
    return helper("keepsnap-clipboard-owner");
}

QProcess& ClipboardClients::own(const QStringList& arguments) {
    return ownThrough(ownerProgram(), arguments);
}

// Standard error is forwarded to the test's own, so the helper's messages show up in its log,
// while standard output stays free for the handshake. The wait for a whole line allows up to 5 s
// per read. A first line other than "owned\n", including none at all, only gives a warning, and
// the caller still gets the process.
QProcess& ClipboardClients::ownThrough(const QString& program, const QStringList& arguments) {
    auto& process = *processes_.emplace_back(std::make_unique<QProcess>());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A process group of its own, which the destructor ends whole.
    process.setChildProcessModifier([] { setpgid(0, 0); });
    process.start(program, arguments);
    while (!process.canReadLine() && process.waitForReadyRead(5000)) {
    }
    const QByteArray line = process.readLine();
    if (line != "owned\n") {
        qWarning("keepsnap-clipboard-owner did not take the clipboard: %s", line.constData());
    }
    return process;
}

// Same setup as ownThrough, but the handshake is "waiting\n", looked for anywhere in the output
// within readUntil's default 10 s.
QProcess& ClipboardClients::ownWhenFree(const QStringList& arguments) {
    auto& process = *processes_.emplace_back(std::make_unique<QProcess>());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setChildProcessModifier([] { setpgid(0, 0); });
    process.start(ownerProgram(), QStringList{"--when-free"} + arguments);
    if (!readUntil(process, "waiting\n")) {
        qWarning("keepsnap-clipboard-owner did not start waiting");
    }
    return process;
}

// Keeps everything read so far and searches the whole buffer each time, so text split across two
// reads is still found. Each wait gets only the time left: with 10000 ms and 9400 elapsed, it
// waits at most 600 ms. Output that came before the call is consumed too and returned with the
// rest.
std::optional<QByteArray> ClipboardClients::readUntil(QProcess& process, const QByteArray& text,
                                                      std::chrono::milliseconds timeout) {
    QElapsedTimer elapsed;
    elapsed.start();
    QByteArray read = process.readAllStandardOutput();
    while (!read.contains(text)) {
        const qint64 left = timeout.count() - elapsed.elapsed();
        if (left <= 0 || !process.waitForReadyRead(int(left))) {
            return std::nullopt;
        }
        read += process.readAllStandardOutput();
    }
    return read;
}

// Its own process group lets the destructor also end whatever the program left running.
QProcess& ClipboardClients::run(const QString& program, const QStringList& arguments) {
    auto& process = *processes_.emplace_back(std::make_unique<QProcess>());
    // What it leaves running must not hold the test's output open.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { setpgid(0, 0); });
    process.start(program, arguments);
    process.waitForStarted();
    return process;
}

std::optional<QByteArray> ClipboardClients::paste(const QString& target) {
    return output("xclip", {"-selection", "clipboard", "-o", "-t", target});
}

std::optional<QByteArray> ClipboardClients::pasteMultiple(const QStringList& targets) {
    return output(helper("keepsnap-clipboard-multiple"), targets);
}
