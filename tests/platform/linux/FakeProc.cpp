/*
 * Writes the files a /proc reader looks at into FakeProc's temporary folder, one subfolder per
 * pid. add gives a full process: command line, environment, cgroup, Flatpak info and exe link.
 * addParented writes the stat and status files that name a parent, session and user, and
 * addDescriptor adds one open file. end turns an existing stat into a zombie's. Calls for the same
 * pid write into one folder, so they combine, and end has an effect only after addParented has
 * written stat.
 */
#include "FakeProc.h"

#include "TestDesktop.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

void FakeProc::add(qint64 pid, const Process& process) {
    const QString folder = dir_.filePath(QString::number(pid));
    // Entries are separated by NUL with one after the last too, as the kernel writes cmdline and
    // environ; an empty list gives an empty file.
    const auto joined = [](const QStringList& parts) {
        QByteArray bytes;
        for (const QString& part : parts) {
            bytes += part.toUtf8() + '\0';
        }
        return bytes;
    };
    TestDesktop::write(folder + "/cmdline", joined(process.commandLine));
    TestDesktop::write(folder + "/environ", joined(process.environment));
    TestDesktop::write(folder + "/cgroup", process.cgroup);
    // Written only when given, so a test can leave the file out entirely.
    if (!process.flatpakInfo.isEmpty()) {
        TestDesktop::write(folder + "/root/.flatpak-info", process.flatpakInfo);
    }
    if (!process.executable.isEmpty()) {
        QFile::link(process.executable, folder + "/exe");
    }
}

void FakeProc::addParented(qint64 pid, const QString& name, qint64 parent,
                           std::optional<uint> userId, qint64 session) {
    const QString folder = dir_.filePath(QString::number(pid));
    const QByteArray name8 = name.toUtf8();
    // The name may hold spaces and parentheses: it ends at the last ')'.
    TestDesktop::write(folder + "/stat", QByteArray::number(pid) + " (" + name8 + ") S " +
                                             QByteArray::number(parent) + " 1 " +
                                             QByteArray::number(session) + " 0 -1 4194304\n");
    // The Uid line repeats one id four times: real, effective, saved and filesystem. Without
    // userId, the test's own uid is used.
    const QByteArray uid = QByteArray::number(userId.value_or(getuid()));
    TestDesktop::write(folder + "/status", "Name:\t" + name8 + "\nUid:\t" + uid + '\t' + uid +
                                               '\t' + uid + '\t' + uid + "\n");
}

void FakeProc::addDescriptor(qint64 pid, int fd, const QString& target, const QByteArray& info) {
    const QString folder = dir_.filePath(QString::number(pid));
    const QString number = QString::number(fd);
    TestDesktop::write(folder + "/fdinfo/" + number, info);
    QDir().mkpath(folder + "/fd");
    QFile::link(target, folder + "/fd/" + number);
}

// The state field follows the last ')' and a space. In "7 (a b) S 1 ...", the ')' is at 6, so
// state is 8, the 'S'. A missing or unreadable stat gives lastIndexOf -1 and state 1, which the
// check rejects, so nothing is written.
void FakeProc::end(qint64 pid) {
    const QString stat = dir_.filePath(QString::number(pid) + "/stat");
    QFile file(stat);
    QByteArray line = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    const qsizetype state = line.lastIndexOf(')') + 2;
    if (state > 1 && state < line.size()) {
        line[state] = 'Z';
        TestDesktop::write(stat, line);
    }
}
