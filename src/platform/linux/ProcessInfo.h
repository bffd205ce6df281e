#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What /proc tells of one process. Each file is read when first asked for, up to a bound and only
// when it is a regular file (see ProcFile); a file that cannot be read (the process ended, or
// belongs to another user) reads as empty.
class ProcessInfo {
public:
    ProcessInfo(QString procRoot, qint64 pid);

    qint64 pid() const { return pid_; }
    bool exists() const;
    // It has ended and waits for its parent to take note (a zombie).
    bool hasEnded() const;
    // The file the process runs (the target of exe), without a " (deleted)" mark.
    std::optional<QString> executable() const;
    QStringList commandLine() const;
    std::optional<QString> environment(const QByteArray& name) const;
    // The systemd units the process's control group lies in, innermost first, unescaped later.
    QStringList cgroupUnits() const;
    // Flatpak's application id from the sandbox's .flatpak-info.
    std::optional<QString> flatpakApplication() const;
    // The process's parent, and the short name the kernel keeps for it (at most 15 bytes), from
    // stat; none when it cannot be read.
    std::optional<qint64> parentPid() const;
    // The leader of its session: the shell of a terminal, for what runs in it.
    std::optional<qint64> sessionId() const;
    std::optional<QString> name() const;
    // The real user id, from status.
    std::optional<uint> userId() const;
    // The numbers N of the pseudo-terminals /dev/pts/N its first descriptors are open on: the
    // terminal a command was typed in, which it keeps when it leaves its parents.
    QList<qint64> pseudoTerminals() const;
    // The indexes of the pseudo-terminals whose master side (/dev/ptmx) it holds: a terminal
    // emulator's, one for each of its shells.
    QList<qint64> pseudoTerminalMasters() const;

private:
    QString path(const QString& name) const;
    // The fields of stat after the name: state, parent …
    QList<QByteArray> statFields() const;

    QString procRoot_;
    qint64 pid_;
    mutable std::optional<QByteArray> environ_;
};

// Undoes systemd's unit-name escaping: "\x2d" is "-".
QString unescapeUnitName(const QString& name);
