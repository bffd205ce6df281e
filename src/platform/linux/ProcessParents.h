#pragma once

#include <QList>
#include <QString>

#include <optional>

// The parents of a process that may stand for it as the source of a copy, nearest first. The walk
// stops, without taking that process, at the session's own infrastructure (pid 1, the user's
// systemd, a session or display manager), at a process of another user, at the window manager,
// at Keepsnap itself, and at a process it cannot read.
struct ProcessParents {
    enum class End { infrastructure, otherUser, windowManager, keepsnap, unreadable, tooDeep };

    // Who is walking: this process and its user, and the window manager's process when known.
    struct Boundaries {
        qint64 keepsnapPid = 0;
        uint userId = 0;
        std::optional<qint64> windowManagerPid;
    };

    QList<qint64> pids;
    End end = End::unreadable;

    static ProcessParents of(const QString& procRoot, qint64 pid, const Boundaries& boundaries);
};
