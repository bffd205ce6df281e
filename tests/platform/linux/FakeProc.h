#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// A /proc tree in a temporary folder. Its process ids lie above the kernel's limit, so no real
// process (nor its windows) can be taken for them.
class FakeProc {
public:
    struct Process {
        QStringList commandLine;
        QStringList environment;  // "NAME=value"
        QByteArray cgroup;
        QByteArray flatpakInfo;
        QString executable;  // the target of exe
    };

    static constexpr qint64 firstPid = 5000000;

    QString root() const { return dir_.path(); }
    void add(qint64 pid, const Process& process);
    // A process known by its name, parent, user (this one's unless said otherwise) and session
    // only.
    void addParented(qint64 pid, const QString& name, qint64 parent,
                     std::optional<uint> userId = std::nullopt, qint64 session = 1);
    // The process has ended and waits to be reaped (a zombie).
    void end(qint64 pid);
    // An open descriptor: what /proc/PID/fd/FD links to, and /proc/PID/fdinfo/FD.
    void addDescriptor(qint64 pid, int fd, const QString& target, const QByteArray& info = {});

private:
    QTemporaryDir dir_;
};
