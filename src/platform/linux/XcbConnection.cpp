/*
 * Wraps one xcb connection: it picks the screen's root and geometry, interns every XAtom and
 * checks whether the X Resource and RandR extensions are recent enough, all in the constructor.
 * Replies go through reply, which frees errors instead of letting them queue. XProperty turns raw
 * property bytes into 32-bit values, text or string lists. XcbSession keeps one connection and
 * replaces it once it breaks.
 */
#include "platform/linux/XcbConnection.h"

#include <xcb/randr.h>
#include <xcb/res.h>

#include <cstring>

namespace {

// The order must match the XAtom enum entry by entry, since atom() indexes this array by the
// enum's value.
constexpr std::array<const char*, static_cast<size_t>(XAtom::Count)> atomNames = {
    "WM_STATE",
    "UTF8_STRING",
    "_NET_WM_NAME",
    "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_DND",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_BELOW",
    "_NET_WM_DESKTOP",
    "_NET_CURRENT_DESKTOP",
    "_NET_FRAME_EXTENTS",
    "_NET_WM_WINDOW_OPACITY",
    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_ACTIVE_WINDOW",
    "_NET_SUPPORTING_WM_CHECK",
    "WM_CLIENT_LEADER",
    "_KDE_NET_WM_DESKTOP_FILE",
    "_GTK_APPLICATION_ID",
    "_SCREENSAVER_VERSION",
};

// xcb_get_extension_data may wait for the server's answer to its extension query.
bool extensionPresent(xcb_connection_t* connection, xcb_extension_t* extension) {
    const xcb_query_extension_reply_t* const data = xcb_get_extension_data(connection, extension);
    return data != nullptr && data->present != 0;
}

}  // namespace

std::vector<quint32> XProperty::values32() const {
    std::vector<quint32> values;
    // Only format 32 is read; a property shorter than one value gives an empty list.
    if (format != 32 || data.size() < qsizetype(sizeof(quint32))) {
        return values;
    }
    // A trailing partial value is dropped: 10 bytes give 2 values. memcpy copies from byte data of
    // any alignment.
    values.resize(static_cast<size_t>(data.size()) / sizeof(quint32));
    std::memcpy(values.data(), data.constData(), values.size() * sizeof(quint32));
    return values;
}

std::optional<quint32> XProperty::first32() const {
    const std::vector<quint32> values = values32();
    if (values.empty()) {
        return std::nullopt;
    }
    return values.front();
}

QString XProperty::text(xcb_atom_t utf8String) const {
    const qsizetype end = data.indexOf('\0');
    const QByteArray bytes = end < 0 ? data : data.left(end);
    return type == utf8String ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

QStringList XProperty::strings() const {
    QStringList result;
    for (const QByteArray& part : data.split('\0')) {
        result.append(QString::fromLatin1(part));
    }
    // Without this, "xterm\0XTerm\0" would end with an empty third string; empty data still gives
    // a single empty string.
    if (data.endsWith('\0')) {
        result.removeLast();
    }
    return result;
}

std::unique_ptr<XcbConnection> XcbConnection::open() {
    int screen = 0;
    // A null display name makes xcb use the DISPLAY environment variable; `screen` receives the
    // preferred screen number.
    xcb_connection_t* const connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection) != 0) {
        // xcb_connect returns a connection object even on failure, and it must still be
        // disconnected.
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<XcbConnection>(new XcbConnection(connection, screen));
}

XcbConnection::XcbConnection(xcb_connection_t* connection, int screen) : connection_(connection) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    // A screen number beyond the list leaves the root as XCB_WINDOW_NONE and the geometry empty.
    if (screens.rem > 0) {
        root_ = screens.data->root;
        rootGeometry_ = QRect(0, 0, screens.data->width_in_pixels, screens.data->height_in_pixels);
    }

    // One round trip for the atoms and the extension versions together.
    std::array<xcb_intern_atom_cookie_t, atomNames.size()> atomCookies{};
    for (size_t i = 0; i < atomNames.size(); ++i) {
        // only_if_exists is 0, so the server creates any atom it lacks; a failed reply leaves that
        // atom at 0.
        atomCookies[i] = xcb_intern_atom(connection, 0, std::strlen(atomNames[i]), atomNames[i]);
    }
    const bool resPresent = extensionPresent(connection, &xcb_res_id);
    const bool randrPresent = extensionPresent(connection, &xcb_randr_id);
    xcb_res_query_version_cookie_t resCookie{};
    xcb_randr_query_version_cookie_t randrCookie{};
    if (resPresent) {
        // The numbers are the client's version; the server's own version decides the flag below.
        resCookie = xcb_res_query_version(connection, 1, 2);
    }
    if (randrPresent) {
        randrCookie = xcb_randr_query_version(connection, 1, 5);
    }
    for (size_t i = 0; i < atomNames.size(); ++i) {
        if (const auto atom = reply(xcb_intern_atom_reply, atomCookies[i])) {
            atoms_[i] = atom->atom;
        }
    }
    if (resPresent) {
        if (const auto version = reply(xcb_res_query_version_reply, resCookie)) {
            clientIds_ = version->server_major > 1 ||
                         (version->server_major == 1 && version->server_minor >= 2);
        }
    }
    if (randrPresent) {
        if (const auto version = reply(xcb_randr_query_version_reply, randrCookie)) {
            monitors_ = version->major_version > 1 ||
                        (version->major_version == 1 && version->minor_version >= 5);
        }
    }
}

XcbConnection::~XcbConnection() {
    xcb_disconnect(connection_);
}

bool XcbConnection::broken() const {
    return xcb_connection_has_error(connection_) != 0;
}

xcb_get_property_cookie_t XcbConnection::requestProperty(xcb_window_t window, xcb_atom_t property,
                                                         quint32 maxLongs) const {
    // Reads from offset 0 without deleting the property; the length counts 32-bit units.
    return xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                            maxLongs);
}

std::optional<XProperty> XcbConnection::property(xcb_get_property_cookie_t cookie) const {
    const auto value = reply(xcb_get_property_reply, cookie);
    // Type NONE means the property is not set, which is treated like a failed request.
    if (!value || value->type == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    XProperty result;
    result.type = value->type;
    result.format = value->format;
    const int length = xcb_get_property_value_length(value.get());
    result.data = QByteArray(static_cast<const char*>(xcb_get_property_value(value.get())), length);
    return result;
}

XcbConnection* XcbSession::get() const {
    // A broken xcb connection stays broken, so it is dropped and a new one is opened; if opening
    // fails, null is returned and the next call tries again.
    if (connection_ && connection_->broken()) {
        connection_.reset();
    }
    if (!connection_) {
        connection_ = XcbConnection::open();
    }
    return connection_.get();
}
