#include "platform/linux/X11ClipboardOwnerReader.h"

#include "platform/linux/ClipboardThreadHold.h"
#include "platform/linux/ProcessInfo.h"
#include "platform/linux/ProcessParents.h"
#include "platform/linux/ProcessTerminal.h"
#include "platform/linux/XcbClients.h"

#include <unistd.h>

#include <QHash>

#include <memory>

namespace {

// Where the windows asked about at once stand in the batch; the managed clients follow.
enum : size_t { ownerIndex, leaderIndex, windowManagerIndex, firstClientIndex };

xcb_window_t windowIn(const XcbConnection& connection, xcb_get_property_cookie_t cookie) {
    const std::optional<XProperty> value = connection.property(cookie);
    return value ? value->first32().value_or(xcb_window_t{XCB_WINDOW_NONE})
                 : xcb_window_t{XCB_WINDOW_NONE};
}

}  // namespace

X11ClipboardOwnerIdentifier::MakeIdentify X11ClipboardOwnerReader::maker(const QString& procRoot) {
    return [procRoot] {
        // Each identifying thread has a reader, and an X connection, of its own.
        auto reader = std::make_shared<X11ClipboardOwnerReader>(procRoot);
        return [reader](xcb_window_t owner) { return reader->identify(owner); };
    };
}

X11ClipboardOwnerReader::X11ClipboardOwnerReader(QString procRoot)
    : procRoot_(std::move(procRoot)), variables_(ApplicationMatcher::environmentVariables()) {}

std::optional<qint64> X11ClipboardOwnerReader::terminalOf(
    const XcbConnection& connection, qint64 pid,
    const ProcessParents::Boundaries& boundaries) const {
    const auto mayStandFor = [&](qint64 process) {
        return process != boundaries.keepsnapPid && process != boundaries.windowManagerPid &&
               ProcessInfo(procRoot_, process).userId() == boundaries.userId;
    };
    // xterm and others name their window; another program's window by now when the terminal
    // has gone, or one of another user's, does not count.
    bool valid = false;
    const uint window = ProcessInfo(procRoot_, pid)
                            .environment(QByteArrayLiteral("WINDOWID"))
                            .value_or(QString())
                            .toUInt(&valid);
    if (valid && window != XCB_WINDOW_NONE) {
        const auto exists = connection.reply(xcb_get_window_attributes_reply,
                                             xcb_get_window_attributes(connection.raw(), window));
        if (exists) {
            const XcbClientBatch batch(connection, {xcb_window_t(window)});
            if (const std::optional<qint64> terminal = batch.ownerPid(0);
                terminal && mayStandFor(*terminal)) {
                return terminal;
            }
        }
    }
    const std::optional<qint64> terminal =
        ProcessTerminal::of(procRoot_, pid, boundaries.userId, boundaries.keepsnapPid);
    return terminal && mayStandFor(*terminal) ? terminal : std::nullopt;
}

X11ClipboardOwner X11ClipboardOwnerReader::identify(xcb_window_t owner) const {
    ClipboardThreadHold::at(ClipboardThreadHold::Place::identification);
    X11ClipboardOwner result;
    const XcbConnection* const connection = x_.get();
    if (connection == nullptr || owner == XCB_WINDOW_NONE) {
        return result;
    }
    const auto checkCookie = connection->requestProperty(
        connection->root(), connection->atom(XAtom::NetSupportingWmCheck), 1);
    const auto leaderCookie =
        connection->requestProperty(owner, connection->atom(XAtom::WmClientLeader), 1);
    const std::vector<xcb_window_t> clients = xcbClientWindows(*connection);
    const xcb_window_t windowManager = windowIn(*connection, checkCookie);
    const xcb_window_t leader = windowIn(*connection, leaderCookie);

    std::vector<xcb_window_t> windows{owner, leader, windowManager};
    windows.insert(windows.end(), clients.begin(), clients.end());
    const xcb_atom_t check = connection->atom(XAtom::NetSupportingWmCheck);
    const XcbClientBatch batch(*connection, windows, {check});
    const auto pidAt = [&](size_t index) {
        return windows[index] == XCB_WINDOW_NONE ? std::nullopt : batch.ownerPid(index);
    };

    // A window belongs to the client whose resource base its id carries.
    const quint32 idMask = xcb_get_setup(connection->raw())->resource_id_mask;
    const auto clientOf = [idMask](xcb_window_t window) { return window & ~idMask; };
    std::vector<size_t> ownerClient{ownerIndex};
    if (leader != XCB_WINDOW_NONE) {
        ownerClient.push_back(leaderIndex);
    }
    for (size_t i = firstClientIndex; i < windows.size(); ++i) {
        if (clientOf(windows[i]) == clientOf(owner)) {
            ownerClient.push_back(i);
        }
    }

    // A client of another host (one reached through ssh's forwarding has a local process: the
    // forwarder's) cannot be named from here.
    const xcb_atom_t utf8 = connection->atom(XAtom::Utf8String);
    for (const size_t index : ownerClient) {
        if (const auto& machine = batch.property(index, XCB_ATOM_WM_CLIENT_MACHINE)) {
            if (!xcbIsThisHost(machine->text(utf8))) {
                return result;
            }
            break;
        }
    }
    std::optional<qint64> pid;
    for (size_t i = 0; i < ownerClient.size() && !pid; ++i) {
        pid = pidAt(ownerClient[i]);
    }
    if (!pid) {
        return result;
    }
    // The window manager's check window names itself; one left behind by a window manager that
    // ended does not, and its id may belong to another client by now.
    const auto& checked = batch.property(windowManagerIndex, check);
    const bool managed = windowManager != XCB_WINDOW_NONE && checked &&
                         checked->first32() == std::optional<quint32>(windowManager);
    const std::optional<qint64> windowManagerPid =
        managed ? pidAt(windowManagerIndex) : std::nullopt;
    if (managed && (clientOf(owner) == clientOf(windowManager) || pid == windowManagerPid)) {
        result.windowManager = true;
        return result;
    }

    QHash<qint64, QList<WindowHints>> windowsOf;
    for (size_t i = firstClientIndex; i < windows.size(); ++i) {
        if (const std::optional<qint64> client = pidAt(i)) {
            windowsOf[*client].append(batch.hints(i));
        }
    }
    const auto record = [&](qint64 process) {
        return ProcessRecord(ProcessInfo(procRoot_, process), variables_);
    };

    const qint64 self = getpid();
    const ProcessParents::Boundaries boundaries{self, uint(getuid()), windowManagerPid};
    // The client's process may have forked and ended, leaving the connection to its child.
    if (const auto survivor = ProcessParents::forkedSurvivor(procRoot_, *pid, boundaries)) {
        pid = survivor;
    }
    result.kind =
        *pid == self ? X11ClipboardOwner::Kind::keepsnap : X11ClipboardOwner::Kind::process;
    result.ownsWindows = windowsOf.contains(*pid);
    // The owner's own windows are hidden ones, but may declare the application all the same.
    QList<WindowHints> ownerHints = windowsOf.value(*pid);
    ownerHints.append(batch.hints(ownerIndex));
    if (leader != XCB_WINDOW_NONE) {
        ownerHints.append(batch.hints(leaderIndex));
    }
    result.processes.append({record(*pid), ownerHints});
    if (result.kind == X11ClipboardOwner::Kind::process && !result.ownsWindows) {
        const ProcessParents parents = ProcessParents::of(procRoot_, *pid, boundaries);
        for (const qint64 parent : parents.pids) {
            result.processes.append({record(parent), windowsOf.value(parent)});
        }
        result.parentsEndAtKeepsnap = parents.end == ProcessParents::End::keepsnap;
        if (!result.parentsEndAtKeepsnap) {
            if (const auto terminal = terminalOf(*connection, *pid, boundaries)) {
                result.terminal =
                    X11ClipboardOwner::Process{record(*terminal), windowsOf.value(*terminal)};
            }
        }
    }
    return result;
}
