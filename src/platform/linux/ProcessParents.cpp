#include "platform/linux/ProcessParents.h"

#include "platform/linux/ProcessInfo.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Far beyond any real chain from a session to a command run in it; a loop read from a changing
// /proc must end.
constexpr int maxDepth = 64;
// How far after an ended process the child it forked may lie: only what started in between.
constexpr int survivorPids = 16;

// Names of the programs that start a session or the user's services: what runs below them is
// the user's, they themselves are no application. The kernel keeps 15 bytes of a name.
// Plain characters, never destroyed: an identification given up on may still walk parents
// while the process exits.
constexpr std::array<std::string_view, 35> sessionInfrastructure{
    "systemd",
    "init",
    "gdm",
    "gdm3",
    "gdm-session-wor",
    "gdm-x-session",
    "gdm-wayland-ses",
    "lightdm",
    "sddm",
    "sddm-helper",
    "xdm",
    "lxdm",
    "lxdm-binary",
    "lxdm-session",
    "slim",
    "nodm",
    "greetd",
    "xinit",
    "startx",
    "Xsession",
    "x-session-manag",
    "gnome-session",
    "gnome-session-b",
    "gnome-session-c",
    "ksmserver",
    "plasma_session",
    "startplasma-x11",
    "startplasma-wayl",
    "xfce4-session",
    "lxsession",
    "lxqt-session",
    "mate-session",
    "cinnamon-sessio",
    "budgie-session",
    "openbox-session",
};

bool isSessionInfrastructure(const ProcessInfo& process) {
    if (process.pid() == 1) {
        return true;
    }
    const std::optional<QString> name = process.name();
    if (!name) {
        return false;
    }
    const QByteArray bytes = name->toUtf8();
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    return std::find(sessionInfrastructure.begin(), sessionInfrastructure.end(), view) !=
           sessionInfrastructure.end();
}

}  // namespace

ProcessParents ProcessParents::of(const QString& procRoot, qint64 pid,
                                  const Boundaries& boundaries) {
    ProcessParents parents;
    QSet<qint64> seen{pid};
    ProcessInfo child(procRoot, pid);
    std::optional<qint64> parent = child.parentPid();
    bool orphan = false;
    for (;;) {
        if (parents.pids.size() >= maxDepth) {
            parents.end = End::tooDeep;
            return parents;
        }
        const bool known = parent && *parent > 0 && !seen.contains(*parent);
        const ProcessInfo process(procRoot, known ? *parent : 0);
        if (known && *parent == boundaries.keepsnapPid) {
            parents.end = End::keepsnap;
            return parents;
        }
        if ((parent && *parent == 0) || (known && isSessionInfrastructure(process))) {
            // A command that left its parent (xclip forks and lets the parent end) was given to
            // pid 1 or the user's service manager; it still belongs to the session it was started
            // in, whose leader is the shell of the terminal it was typed in.
            const std::optional<qint64> session = child.sessionId();
            if (!orphan && session && *session > 1 && !seen.contains(*session)) {
                orphan = true;
                parent = session;
                continue;
            }
            parents.end = End::infrastructure;
            return parents;
        }
        if (!known) {
            parents.end = End::unreadable;
            return parents;
        }
        const std::optional<uint> user = process.userId();
        if (!user) {
            parents.end = End::unreadable;
        } else if (*user != boundaries.userId) {
            parents.end = End::otherUser;
        } else if (boundaries.windowManagerPid && *parent == *boundaries.windowManagerPid) {
            parents.end = End::windowManager;
        } else {
            parents.pids.append(*parent);
            seen.insert(*parent);
            child = process;
            parent = process.parentPid();
            continue;
        }
        return parents;
    }
}

std::optional<qint64> ProcessParents::forkedSurvivor(const QString& procRoot, qint64 pid,
                                                     const Boundaries& boundaries) {
    const ProcessInfo ended(procRoot, pid);
    if (pid <= 0 || (ended.exists() && !ended.hasEnded())) {
        return std::nullopt;
    }
    for (qint64 next = pid + 1; next <= pid + survivorPids; ++next) {
        const ProcessInfo process(procRoot, next);
        const std::optional<qint64> parent = process.parentPid();
        // A child that ended too (a daemon's first fork) carries on for no one.
        if (!parent || next == boundaries.keepsnapPid || process.hasEnded() ||
            process.userId() != boundaries.userId) {
            continue;
        }
        if (*parent == 1 || isSessionInfrastructure(ProcessInfo(procRoot, *parent))) {
            return next;
        }
    }
    return std::nullopt;
}
