#include "platform/linux/X11SelectionConnection.h"

#include <xcb/xfixes.h>

#include <QByteArray>
#include <QSet>

#include <utility>
#include <vector>

std::unique_ptr<X11SelectionConnection> X11SelectionConnection::open() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    std::unique_ptr<X11SelectionConnection> result(new X11SelectionConnection(connection));
    if (!result->setUp()) {
        return nullptr;
    }
    return result;
}

X11SelectionConnection::X11SelectionConnection(xcb_connection_t* connection)
    : connection_(connection) {}

X11SelectionConnection::~X11SelectionConnection() {
    xcb_disconnect(connection_);
}

bool X11SelectionConnection::setUp() {
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection_, &xcb_xfixes_id);
    if (xfixes == nullptr || xfixes->present == 0) {
        return false;
    }
    const XcbReply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
        connection_, xcb_xfixes_query_version(connection_, 5, 0), nullptr));
    if (!version) {
        return false;
    }
    selectionNotifyEvent_ = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;

    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    if (screen == nullptr) {
        return false;
    }
    window_ = xcb_generate_id(connection_);
    // Never mapped; it only holds properties and takes part in selection requests.
    const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &eventMask);
    clipboard_ = atom(QStringLiteral("CLIPBOARD"));
    // Asked before the changes are watched: a change in between is read with the owner it
    // leaves, and no change reported afterwards is already part of the start.
    const XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr));
    initialOwner_ = owner ? owner->owner : XCB_NONE;
    xcb_xfixes_select_selection_input(connection_, window_, clipboard_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(connection_);
    return clipboard_ != XCB_NONE && !failed();
}

size_t X11SelectionConnection::maximumPropertyBytes() const {
    // A ChangeProperty request spends 28 bytes on itself (with BIG-REQUESTS' longer length).
    return size_t(xcb_get_maximum_request_length(connection_)) * 4 - 28;
}

xcb_atom_t X11SelectionConnection::atom(const QString& name) {
    if (const std::optional<xcb_atom_t> known = rememberedAtom(name)) {
        return *known;
    }
    const QByteArray bytes = name.toUtf8();
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(bytes.size()), bytes.constData()),
        nullptr));
    if (!reply) {
        return XCB_NONE;
    }
    remember(name, reply->atom);
    return reply->atom;
}

QStringList X11SelectionConnection::atomNames(const QList<xcb_atom_t>& atoms) {
    // Ask for every unknown name first and then collect the replies: one round trip in all.
    // The names are collected here, as a long list may push its own first names out of memory.
    QHash<xcb_atom_t, QString> found;
    std::vector<std::pair<xcb_atom_t, xcb_get_atom_name_cookie_t>> asked;
    QSet<xcb_atom_t> askedAtoms;
    for (const xcb_atom_t atom : atoms) {
        if (atom == XCB_NONE || found.contains(atom) || askedAtoms.contains(atom)) {
            continue;
        }
        if (const std::optional<QString> known = rememberedName(atom)) {
            found.insert(atom, *known);
        } else {
            askedAtoms.insert(atom);
            asked.emplace_back(atom, xcb_get_atom_name(connection_, atom));
        }
    }
    for (const auto& [atom, cookie] : asked) {
        const XcbReply<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(connection_, cookie, nullptr));
        if (reply) {
            const QString name = QString::fromUtf8(xcb_get_atom_name_name(reply.get()),
                                                   xcb_get_atom_name_name_length(reply.get()));
            found.insert(atom, name);
            remember(name, atom);
        }
    }
    QStringList names;
    for (const xcb_atom_t atom : atoms) {
        const auto name = found.constFind(atom);
        if (name != found.constEnd()) {
            names.append(*name);
        }
    }
    return names;
}

void X11SelectionConnection::remember(const QString& name, xcb_atom_t atom) {
    if (recent_.atoms.size() >= rememberedBound) {
        older_ = std::exchange(recent_, Table{});
    }
    recent_.atoms.insert(name, atom);
    recent_.names.insert(atom, name);
}

std::optional<xcb_atom_t> X11SelectionConnection::rememberedAtom(const QString& name) {
    if (const auto atom = recent_.atoms.constFind(name); atom != recent_.atoms.constEnd()) {
        return *atom;
    }
    if (const auto atom = older_.atoms.constFind(name); atom != older_.atoms.constEnd()) {
        const xcb_atom_t found = *atom;
        remember(name, found);
        return found;
    }
    return std::nullopt;
}

std::optional<QString> X11SelectionConnection::rememberedName(xcb_atom_t atom) {
    if (const auto name = recent_.names.constFind(atom); name != recent_.names.constEnd()) {
        return *name;
    }
    if (const auto name = older_.names.constFind(atom); name != older_.names.constEnd()) {
        const QString found = *name;
        remember(found, atom);
        return found;
    }
    return std::nullopt;
}
