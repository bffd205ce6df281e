#pragma once

#include <xcb/xcb.h>

// Tells the requestor of `request` that its conversion is in `property`, or was refused
// (XCB_NONE). Every owner of a selection ends a request with this.
inline void answerSelectionRequest(xcb_connection_t* connection,
                                   const xcb_selection_request_event_t& request,
                                   xcb_atom_t property) {
    xcb_selection_notify_event_t event{};
    event.response_type = XCB_SELECTION_NOTIFY;
    event.time = request.time;
    event.requestor = request.requestor;
    event.selection = request.selection;
    event.target = request.target;
    event.property = property;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
}
