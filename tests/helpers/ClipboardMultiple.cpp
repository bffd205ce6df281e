// keepsnap-clipboard-multiple TARGET…: asks the CLIPBOARD's owner for all TARGETs in one
// MULTIPLE request and prints, for each, "TARGET=CONTENTS" or "TARGET refused". Exits 1 when
// the owner refuses MULTIPLE itself or does not answer within five seconds.

#include "XcbClient.h"

#include <poll.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The owner's notification of the conversion, or none within five seconds.
Reply<xcb_selection_notify_event_t> awaitAnswer(xcb_connection_t* connection) {
    // Drains pending events, then waits up to 50 ms, for at most 100 rounds, about five seconds;
    // events other than the selection notification are dropped.
    pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
    for (int waited = 0; waited < 5000; waited += 50) {
        while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
            // The top bit of response_type marks events sent by another client, as the owner's
            // notification is, so it is masked off.
            if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
                return Reply<xcb_selection_notify_event_t>(
                    reinterpret_cast<xcb_selection_notify_event_t*>(event.release()));
            }
        }
        poll(&watched, 1, 50);
    }
    return nullptr;
}

std::string takeProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    // Deletes the property as it reads it and asks for up to 1 << 20 32-bit units, that is 4 MiB.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
        nullptr));
    // With no reply the result is empty, the same as an empty value.
    if (!reply) {
        return {};
    }
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            size_t(xcb_get_property_value_length(reply.get()))};
}

}  // namespace

int main(int argc, char** argv) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "keepsnap-clipboard-multiple: cannot open the display\n");
        return 1;
    }
    const xcb_window_t window = createHiddenWindow(connection);
    // The ATOM_PAIR list holds, for each TARGET, its atom followed by a property of its own, so
    // argument 1 pairs with KEEPSNAP_MULTIPLE_1.
    std::vector<xcb_atom_t> pairs;
    for (int i = 1; i < argc; ++i) {
        pairs.push_back(internAtom(connection, argv[i]));
        pairs.push_back(internAtom(connection, "KEEPSNAP_MULTIPLE_" + std::to_string(i)));
    }
    const xcb_atom_t request = internAtom(connection, "KEEPSNAP_MULTIPLE");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, request,
                        internAtom(connection, "ATOM_PAIR"), 32, uint32_t(pairs.size()),
                        pairs.data());
    xcb_convert_selection(connection, window, internAtom(connection, "CLIPBOARD"),
                          internAtom(connection, "MULTIPLE"), request, XCB_CURRENT_TIME);
    xcb_flush(connection);

    int status = 1;
    const auto answer = awaitAnswer(connection);
    // An owner that refuses MULTIPLE answers with property None; that, or no answer, leaves the
    // status at 1.
    if (answer && answer->property == request) {
        const std::string answered = takeProperty(connection, window, request);
        const auto* converted = reinterpret_cast<const xcb_atom_t*>(answered.data());
        // The owner rewrites the pair list, putting None in place of targets it could not convert.
        // Each pair takes 8 bytes, so a shorter answer ends the loop early. With two targets, i
        // takes 0 and 2, naming argv[1] and argv[2].
        for (size_t i = 0; i + 1 < pairs.size() && (i + 2) * 4 <= answered.size(); i += 2) {
            const std::string target = argv[i / 2 + 1];
            if (converted[i] == XCB_NONE) {
                std::printf("%s refused\n", target.c_str());
            } else {
                // Each converted target's contents are read from the property paired with it.
                std::printf("%s=%s\n", target.c_str(),
                            takeProperty(connection, window, pairs[i + 1]).c_str());
            }
        }
        status = 0;
    }
    xcb_disconnect(connection);
    return status;
}
