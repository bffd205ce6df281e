#pragma once

// What the helper programs need of xcb to play another X client.

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
// Replies and events from xcb are malloc'ed and freed by the caller.
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

inline xcb_atom_t internAtom(xcb_connection_t* connection, const std::string& name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

inline std::string atomName(xcb_connection_t* connection, xcb_atom_t atom) {
    const Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    if (!reply) {
        return {};
    }
    return {xcb_get_atom_name_name(reply.get()),
            size_t(xcb_get_atom_name_name_length(reply.get()))};
}

// An unmapped window to own selections and receive conversions with.
inline xcb_window_t createHiddenWindow(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    return window;
}
