#include "platform/linux/ProcessParents.h"

#include "platform/Immortal.h"
#include "platform/linux/ProcessInfo.h"

#include <QSet>

namespace {

// Far beyond any real chain from a session to a command run in it; a loop read from a changing
// /proc must end.
constexpr int maxDepth = 64;
// How far after an ended process the child it forked may lie: only what started in between.
constexpr int survivorPids = 16;

// Names of the programs that start a session or the user's services: what runs below them is
// the user's, they themselves are no application. The kernel keeps 15 bytes of a name.
bool isSessionInfrastructure(const ProcessInfo& process) {
    static const Immortal<QSet<QString>> names(QSet<QString>{
        QStringLiteral("systemd"),
        QStringLiteral("init"),
        QStringLiteral("gdm"),
        QStringLiteral("gdm3"),
        QStringLiteral("gdm-session-wor"),
        QStringLiteral("gdm-x-session"),
        QStringLiteral("gdm-wayland-ses"),
        QStringLiteral("lightdm"),
        QStringLiteral("sddm"),
        QStringLiteral("sddm-helper"),
        QStringLiteral("xdm"),
        QStringLiteral("lxdm"),
        QStringLiteral("lxdm-binary"),
        QStringLiteral("lxdm-session"),
        QStringLiteral("slim"),
        QStringLiteral("nodm"),
        QStringLiteral("greetd"),
        QStringLiteral("xinit"),
        QStringLiteral("startx"),
        QStringLiteral("Xsession"),
        QStringLiteral("x-session-manag"),
        QStringLiteral("gnome-session"),
        QStringLiteral("gnome-session-b"),
        QStringLiteral("gnome-session-c"),
        QStringLiteral("ksmserver"),
        QStringLiteral("plasma_session"),
        QStringLiteral("startplasma-x11"),
        QStringLiteral("startplasma-wayl"),
        QStringLiteral("xfce4-session"),
        QStringLiteral("lxsession"),
        QStringLiteral("lxqt-session"),
        QStringLiteral("mate-session"),
        QStringLiteral("cinnamon-sessio"),
        QStringLiteral("budgie-session"),
        QStringLiteral("openbox-session"),
    });
    if (process.pid() == 1) {
        return true;
    }
    const std::optional<QString> name = process.name();
    return name && names->contains(*name);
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
        if (!parent || next == boundaries.keepsnapPid || process.userId() != boundaries.userId) {
            continue;
        }
        if (*parent == 1 || isSessionInfrastructure(ProcessInfo(procRoot, *parent))) {
            return next;
        }
    }
    return std::nullopt;
}
