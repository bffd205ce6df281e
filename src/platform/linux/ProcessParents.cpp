#include "platform/linux/ProcessParents.h"

#include "platform/linux/ProcessInfo.h"

#include <QSet>

namespace {

// Far beyond any real chain from a session to a command run in it; a loop read from a changing
// /proc must end.
constexpr int maxDepth = 64;

// Names of the programs that start a session or the user's services: what runs below them is
// the user's, they themselves are no application. The kernel keeps 15 bytes of a name.
bool isSessionInfrastructure(const ProcessInfo& process) {
    static const QSet<QString> names{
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
    };
    if (process.pid() == 1) {
        return true;
    }
    const std::optional<QString> name = process.name();
    return name && names.contains(*name);
}

}  // namespace

ProcessParents ProcessParents::of(const QString& procRoot, qint64 pid,
                                  const Boundaries& boundaries) {
    ProcessParents parents;
    QSet<qint64> seen{pid};
    std::optional<qint64> parent = ProcessInfo(procRoot, pid).parentPid();
    for (;;) {
        if (!parent || *parent <= 0 || seen.contains(*parent)) {
            parents.end = parent && *parent == 0 ? End::infrastructure : End::unreadable;
            return parents;
        }
        if (parents.pids.size() >= maxDepth) {
            parents.end = End::tooDeep;
            return parents;
        }
        const ProcessInfo process(procRoot, *parent);
        const std::optional<uint> user = process.userId();
        if (*parent == boundaries.keepsnapPid) {
            parents.end = End::keepsnap;
        } else if (isSessionInfrastructure(process)) {
            parents.end = End::infrastructure;
        } else if (!user) {
            parents.end = End::unreadable;
        } else if (*user != boundaries.userId) {
            parents.end = End::otherUser;
        } else if (boundaries.windowManagerPid && *parent == *boundaries.windowManagerPid) {
            parents.end = End::windowManager;
        } else {
            parents.pids.append(*parent);
            seen.insert(*parent);
            parent = process.parentPid();
            continue;
        }
        return parents;
    }
}
