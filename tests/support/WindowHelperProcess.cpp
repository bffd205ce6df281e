/*
 * Starts the window helper program and reads its standard output for one "mapped <id>" line per
 * window, keeping the ids in order until the requested count arrives or the start deadline passes.
 * The helper is driven through its standard input with one "activate <index>" command per line.
 * activateUntil repeats that command until a caller's condition holds, and the destructor closes
 * standard input before waiting for the helper to finish, killing it if needed.
 */
#include "support/WindowHelperProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTest>

namespace {

constexpr int startTimeoutMs = 10000;

}  // namespace

QString WindowHelperProcess::program() {
    const QString relative = QStringLiteral("tests/helpers/window/keepsnap-window-helper");
    const QString build = qEnvironmentVariable("KEEPSNAP_TEST_BIN");
    // An explicit build folder wins over the search upward from the test binary.
    if (!build.isEmpty()) {
        return QDir(build).filePath(relative);
    }
    QDir folder(QCoreApplication::applicationDirPath());
    // Stops at the filesystem root, so a missing helper still yields a path, which then fails to
    // start.
    while (!folder.exists(relative) && folder.cdUp()) {
    }
    return folder.filePath(relative);
}

WindowHelperProcess::WindowHelperProcess(const QStringList& arguments, int windows) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program(), arguments);
    if (!process_.waitForStarted(startTimeoutMs)) {
        return;
    }
    const QDeadlineTimer deadline(startTimeoutMs);
    while (windows_.size() < windows && !deadline.hasExpired()) {
        // Waits only when no whole line is already buffered, because an earlier read may have
        // brought several lines at once.
        if (!process_.canReadLine() && !process_.waitForReadyRead(int(deadline.remainingTime()))) {
            break;
        }
        while (process_.canReadLine()) {
            const QByteArray line = process_.readLine().trimmed();
            if (line.startsWith("mapped ")) {
                // Skips the seven characters of "mapped "; a non-numeric id becomes 0.
                windows_.append(line.mid(7).toUInt());
            }
        }
    }
    // ready_ is false on a start failure, a timeout or the helper exiting early.
    ready_ = windows_.size() == windows;
}

WindowHelperProcess::~WindowHelperProcess() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    process_.closeWriteChannel();
    if (!process_.waitForFinished(2000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

void WindowHelperProcess::activate(int index) {
    process_.write("activate " + QByteArray::number(index) + '\n');
    process_.waitForBytesWritten(1000);
}

bool WindowHelperProcess::activateUntil(const std::function<bool()>& done, int index,
                                        int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        activate(index);
        // Each activation gets 500 ms to take effect before it is sent again, until the overall
        // deadline.
        if (QTest::qWaitFor(done, 500)) {
            return true;
        }
    }
    return false;
}
