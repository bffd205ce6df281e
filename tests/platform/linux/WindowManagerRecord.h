/*
 * Reads the root window's _NET_SUPPORTING_WM_CHECK value, a single window id, over its own X
 * connection when it is constructed. The destructor writes that id back if one was read, then
 * flushes and disconnects. saved() tells whether a value was found. Copying is deleted because
 * each object owns its connection and disconnects it exactly once.
 */
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// Puts back the root's record of the window manager's window when it goes, for tests whose
// clients name themselves the window manager.
class WindowManagerRecord {
public:
    WindowManagerRecord() : xcb_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(xcb_)).data->root;
        static const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t* const atom = xcb_intern_atom_reply(
            xcb_, xcb_intern_atom(xcb_, 0, uint16_t(sizeof name - 1), name), nullptr);
        // A failed intern gives a null reply, and the atom then stays XCB_ATOM_NONE.
        property_ = atom != nullptr ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(atom);
        xcb_get_property_reply_t* const reply = xcb_get_property_reply(
            xcb_, xcb_get_property(xcb_, 0, root_, property_, XCB_ATOM_WINDOW, 0, 1), nullptr);
        // Only a value of exactly 4 bytes, one 32-bit window, is taken; a missing or differently
        // sized property leaves window_ as none, so the destructor writes nothing.
        if (reply != nullptr && xcb_get_property_value_length(reply) == 4) {
            std::memcpy(&window_, xcb_get_property_value(reply), 4);
        }
        std::free(reply);
    }
    ~WindowManagerRecord() {
        if (window_ != XCB_WINDOW_NONE) {
            // REPLACE with format 32 and one element puts back exactly the single id that was
            // read.
            xcb_change_property(xcb_, XCB_PROP_MODE_REPLACE, root_, property_, XCB_ATOM_WINDOW, 32,
                                1, &window_);
        }
        // Disconnecting sends nothing still queued.
        xcb_flush(xcb_);
        xcb_disconnect(xcb_);
    }
    WindowManagerRecord(const WindowManagerRecord&) = delete;
    WindowManagerRecord& operator=(const WindowManagerRecord&) = delete;

    bool saved() const { return window_ != XCB_WINDOW_NONE; }

private:
    xcb_connection_t* xcb_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t property_ = XCB_ATOM_NONE;
    xcb_window_t window_ = XCB_WINDOW_NONE;
};
