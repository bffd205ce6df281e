#include "FakeProc.h"

#include "TestDesktop.h"

#include <QFile>

void FakeProc::add(qint64 pid, const Process& process) {
    const QString folder = dir_.filePath(QString::number(pid));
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
    if (!process.flatpakInfo.isEmpty()) {
        TestDesktop::write(folder + "/root/.flatpak-info", process.flatpakInfo);
    }
    if (!process.executable.isEmpty()) {
        QFile::link(process.executable, folder + "/exe");
    }
}
