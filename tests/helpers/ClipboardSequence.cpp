// keepsnap-clipboard-sequence: takes the CLIPBOARD selection again and again, with new contents
// each time, as told on standard input, so that benchmarks can play a client that copies often.
//
// One command a line:
//   take TEXT     own the selection offering UTF8_STRING with TEXT
//   quit          exit
//
// After each take it prints "owned NS", NS being the steady clock (CLOCK_MONOTONIC) in
// nanoseconds just after the server confirmed the ownership, and answers requests for the
// latest contents until the next command.

#include "XcbClient.h"

#include "platform/linux/X11SelectionAnswer.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Owns the CLIPBOARD selection through an unmapped window and answers conversions with whatever
// text the latest take stored. The constructor interns its three atoms once, so answering a
// request only compares atom values.
class Sequence {
public:
    explicit Sequence(xcb_connection_t* connection) : connection_(connection) {
        window_ = createHiddenWindow(connection_);
        clipboard_ = internAtom(connection_, "CLIPBOARD");
        targets_ = internAtom(connection_, "TARGETS");
        utf8_ = internAtom(connection_, "UTF8_STRING");
    }

    // The text is stored before ownership is claimed, so any request that arrives after the claim
    // already sees the new contents. The get_selection_owner round trip flushes the set request
    // and waits for the server. It returns false if the reply fails or another window turns out to
    // be the owner.
    bool take(std::string text) {
        text_ = std::move(text);
        xcb_set_selection_owner(connection_, window_, clipboard_, XCB_CURRENT_TIME);
        const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr));
        return owner && owner->owner == window_;
    }

    // Drains every queued event without blocking and answers only SelectionRequest. The 0x7f mask
    // clears the bit that marks events delivered by SendEvent. The flush at the end pushes out the
    // property changes and notifications written by answer.
    void serveEvents() {
        while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event.get()));
            }
        }
        xcb_flush(connection_);
    }

private:
    // A requestor that gives no property gets the target atom used as the property instead, as
    // ICCCM allows. Only TARGETS and UTF8_STRING are converted, and any other target is answered
    // with XCB_NONE. An empty text writes a property of length zero, which still counts as
    // converted.
    void answer(const xcb_selection_request_event_t& request) {
        const xcb_atom_t property =
            request.property == XCB_NONE ? request.target : request.property;
        bool converted = true;
        if (request.target == targets_) {
            // TARGETS lists itself together with UTF8_STRING, so the count of 2 passed below must
            // match this array.
            const xcb_atom_t atoms[] = {targets_, utf8_};
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_ATOM, 32, 2, atoms);
        } else if (request.target == utf8_) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                utf8_, 8, uint32_t(text_.size()), text_.data());
        } else {
            converted = false;
        }
        // The property is written before the answer is sent, so the requestor finds it filled when
        // it reads it.
        answerSelectionRequest(connection_, request, converted ? property : xcb_atom_t(XCB_NONE));
    }

    xcb_connection_t* connection_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE;
    xcb_atom_t targets_ = XCB_NONE;
    xcb_atom_t utf8_ = XCB_NONE;
    std::string text_;
};

// Counts nanoseconds of std::chrono::steady_clock, which can only be compared with other readings
// of that same clock.
long long steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "keepsnap-clipboard-sequence: cannot open the display\n");
        return 1;
    }
    int status = 0;
    {
        Sequence sequence(connection);
        std::string pending;
        // A single read takes at most 64 KiB. A command split across reads waits in pending until
        // its newline arrives.
        std::vector<char> buffer(65536);
        bool done = false;
        while (!done) {
            // Waits without a timeout on both standard input and the X connection. The result of
            // poll is not checked; the connection's error state is checked right after it returns.
            pollfd fds[] = {{STDIN_FILENO, POLLIN, 0},
                            {xcb_get_file_descriptor(connection), POLLIN, 0}};
            poll(fds, 2, -1);
            if (xcb_connection_has_error(connection) != 0) {
                status = 1;
                break;
            }
            // Requests that came in before the next command are answered with the previous text.
            sequence.serveEvents();
            // POLLHUP is accepted as well, so an end of input reaches read. read then returns 0
            // and the loop ends.
            if ((fds[0].revents & (POLLIN | POLLHUP)) == 0) {
                continue;
            }
            const ssize_t n = read(STDIN_FILENO, buffer.data(), buffer.size());
            if (n <= 0) {
                break;
            }
            pending.append(buffer.data(), size_t(n));
            // Lines that follow a quit or a failed take in the same read are dropped, because the
            // loop stops once done is set.
            for (size_t end = pending.find('\n'); end != std::string::npos && !done;
                 end = pending.find('\n')) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                // The text is everything after "take ", so "take " alone owns an empty string. A
                // bare "take" is ignored like any other unknown line.
                if (line.rfind("take ", 0) == 0) {
                    // When ownership fails, "owned" is still printed, and then the program exits
                    // with status 1.
                    if (!sequence.take(line.substr(5))) {
                        status = 1;
                        done = true;
                    }
                    std::printf("owned %lld\n", steadyNanoseconds());
                    std::fflush(stdout);
                } else if (line == "quit") {
                    done = true;
                }
            }
            // Answers requests that were queued while take waited for its reply.
            sequence.serveEvents();
        }
    }
    xcb_disconnect(connection);
    return status;
}
