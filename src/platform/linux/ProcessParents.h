#pragma once

#include <QList>
#include <QString>

#include <optional>

// The parents of a process that may stand for it as the source of a copy, nearest first. The walk
// stops, without taking that process, at the session's own infrastructure (pid 1, the user's
// systemd, a session or display manager), at a process of another user, at the window manager,
// at Keepsnap itself, and at a process it cannot read. A process left to the infrastructure by
// its parent is followed once to the leader of its session instead.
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

    // The process that carries on for `pid` once it has ended: the child it forked just before
    // (xclip and xsel fork, and the child keeps the X connection the parent opened), found among
    // the next few pids as one of this user left to the session's infrastructure, still running.
    static std::optional<qint64> forkedSurvivor(const QString& procRoot, qint64 pid,
                                                const Boundaries& boundaries);
};
