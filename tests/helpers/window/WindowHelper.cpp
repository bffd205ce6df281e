// keepsnap-window-helper: opens X windows with chosen properties for the window-list and workspace
// tests, and prints "mapped <window id>" for each once it is shown or managed.
//
//   --title TEXT            _NET_WM_NAME and WM_NAME (several windows get " 2", " 3" … appended)
//   --class INSTANCE,CLASS  WM_CLASS
//   --type NAME             _NET_WM_WINDOW_TYPE_<NAME> (normal, desktop, dock, dialog, tooltip …)
//   --state NAME            adds _NET_WM_STATE_<NAME> (above, below, hidden); may repeat
//   --opacity VALUE         _NET_WM_WINDOW_OPACITY, 0 to 1
//   --frame-opacity VALUE   _NET_WM_WINDOW_OPACITY of the window manager's frame, once framed
//   --size WxH, --position X,Y
//   --frame-extents L,R,T,B _NET_FRAME_EXTENTS, as a window manager would set it
//   --no-pid                no _NET_WM_PID and no WM_CLIENT_MACHINE
//   --pid N                 claims N as _NET_WM_PID
//   --machine NAME          WM_CLIENT_MACHINE (this host by default)
//   --override-redirect     a window the window manager leaves alone
//   --gtk-id ID, --kde-desktop-file ID
//   --transient-for ID      WM_TRANSIENT_FOR: a dialog of that window (of any process)
//   --focus                 asks the window manager to activate the first window once mapped
//   --input-focus           gives the first window the input focus itself once mapped
//   --fake-frame            puts each window in a frame of its own and marks it WM_STATE, as a
//                           window manager without EWMH would (for a display without one)
//   --count N               opens N windows
//
// Lines on standard input: "activate [index]" asks the window manager to activate a window,
// "quit" (or the end of input) ends the helper.

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

// Holds the parsed command line. A negative opacity, a claimedPid of 0, a transientFor of 0, an
// empty machine and empty frameExtents all mean "not given".
struct Options {
    std::string title = "keepsnap helper";
    std::string instance = "keepsnap-window-helper";
    std::string windowClass = "KeepsnapWindowHelper";
    std::string type;
    std::vector<std::string> states;
    double opacity = -1;
    double frameOpacity = -1;
    std::vector<uint32_t> frameExtents;
    uint16_t width = 200;
    uint16_t height = 150;
    int16_t x = 40;
    int16_t y = 40;
    bool pid = true;
    long claimedPid = 0;
    std::string machine;
    bool overrideRedirect = false;
    std::string gtkId;
    std::string kdeDesktopFile;
    uint32_t transientFor = 0;
    bool focus = false;
    bool inputFocus = false;
    bool fakeFrame = false;
    int count = 1;
};

// Prints the problem and exits with status 2. It is also used when the display cannot be opened.
[[noreturn]] void usage(const std::string& problem) {
    std::fprintf(stderr, "keepsnap-window-helper: %s\n", problem.c_str());
    std::exit(2);
}

// Changes only ASCII a–z, so "dock" becomes "DOCK" for the atom names built later.
std::string upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return text;
}

// Every parse error exits through usage, but a malformed number throws from std::stoi, std::stod,
// std::stol or std::stoul, and that exception is never caught.
Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Consumes the next argument by advancing i, so the for loop does not treat that value as
        // a flag.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage(flag + " needs a value");
            }
            return argv[++i];
        };
        if (flag == "--title") {
            options.title = value();
        } else if (flag == "--class") {
            const std::string both = value();
            const size_t comma = both.find(',');
            options.instance = both.substr(0, comma);
            // Without a comma, both the instance and the class are the whole value.
            options.windowClass = comma == std::string::npos ? both : both.substr(comma + 1);
        } else if (flag == "--type") {
            options.type = upper(value());
        } else if (flag == "--state") {
            options.states.push_back(upper(value()));
        } else if (flag == "--opacity") {
            options.opacity = std::stod(value());
        } else if (flag == "--frame-opacity") {
            options.frameOpacity = std::stod(value());
        } else if (flag == "--frame-extents") {
            std::string extents = value();
            // Each pass reads the leading number, then erases up to and including the next comma.
            // For "1,2,3,4" this pushes 1, 2, 3 and 4, and the pass that finds no comma clears the
            // string and ends the loop. The number of values is not checked.
            for (size_t comma = 0; comma != std::string::npos;) {
                options.frameExtents.push_back(static_cast<uint32_t>(std::stoul(extents)));
                comma = extents.find(',');
                extents.erase(0, comma == std::string::npos ? comma : comma + 1);
            }
        } else if (flag == "--size") {
            const std::string size = value();
            options.width = static_cast<uint16_t>(std::stoi(size));
            // std::stoi stops at the 'x', so "300x200" gives 300 and 200. Without an 'x', find
            // returns npos, npos + 1 wraps to 0, and the height equals the width.
            options.height = static_cast<uint16_t>(std::stoi(size.substr(size.find('x') + 1)));
        } else if (flag == "--position") {
            const std::string position = value();
            options.x = static_cast<int16_t>(std::stoi(position));
            // As with --size, a value without a comma gives y the same value as x.
            options.y = static_cast<int16_t>(std::stoi(position.substr(position.find(',') + 1)));
        } else if (flag == "--no-pid") {
            options.pid = false;
        } else if (flag == "--pid") {
            options.claimedPid = std::stol(value());
        } else if (flag == "--machine") {
            options.machine = value();
        } else if (flag == "--override-redirect") {
            options.overrideRedirect = true;
        } else if (flag == "--gtk-id") {
            options.gtkId = value();
        } else if (flag == "--kde-desktop-file") {
            options.kdeDesktopFile = value();
        } else if (flag == "--transient-for") {
            options.transientFor = static_cast<uint32_t>(std::stoul(value()));
        } else if (flag == "--input-focus") {
            options.inputFocus = true;
        } else if (flag == "--fake-frame") {
            options.fakeFrame = true;
        } else if (flag == "--focus") {
            options.focus = true;
        } else if (flag == "--count") {
            options.count = std::stoi(value());
        } else {
            usage("unknown option " + flag);
        }
    }
    return options;
}

// Owns the X connection for the whole run and caches interned atoms by name. Copying is deleted
// because the destructor disconnects.
class Display {
public:
    Display() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_) != 0) {
            usage("cannot open the display");
        }
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    }
    ~Display() { xcb_disconnect(connection_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    xcb_connection_t* connection() const { return connection_; }
    const xcb_screen_t& screen() const { return *screen_; }

    // Failed interns are cached as XCB_ATOM_NONE as well, so each name costs at most one round
    // trip.
    xcb_atom_t atom(const std::string& name) {
        if (const auto known = atoms_.find(name); known != atoms_.end()) {
            return known->second;
        }
        xcb_intern_atom_reply_t* const reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, name.size(), name.c_str()), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        atoms_[name] = atom;
        return atom;
    }

    void setText(xcb_window_t window, const std::string& property, xcb_atom_t type,
                 const std::string& text) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(property), type, 8,
                            text.size(), text.data());
    }
    // The element count passed is values.size(), so every property written here is an array of
    // 32-bit items.
    void set32(xcb_window_t window, const std::string& property, xcb_atom_t type,
               const std::vector<uint32_t>& values) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(property), type, 32,
                            values.size(), values.data());
    }

    // Returns XCB_WINDOW_NONE when the query fails. For a window that has been reparented, the
    // parent is the frame rather than the root.
    xcb_window_t parent(xcb_window_t window) {
        xcb_query_tree_reply_t* const tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
        const xcb_window_t parent = tree != nullptr ? tree->parent : xcb_window_t{XCB_WINDOW_NONE};
        std::free(tree);
        return parent;
    }

    void activate(xcb_window_t window) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 2;  // as a pager would: the window manager obeys at once
        event.data.data32[1] = XCB_CURRENT_TIME;
        // The message is sent to the root with both substructure masks and with propagation off,
        // which is how EWMH has clients ask the window manager.
        xcb_send_event(connection_, 0, screen_->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
    }

private:
    xcb_connection_t* connection_;
    const xcb_screen_t* screen_ = nullptr;
    std::map<std::string, xcb_atom_t> atoms_;
};

xcb_window_t openWindow(Display& display, const Options& options, int index) {
    xcb_connection_t* const c = display.connection();
    xcb_window_t parent = display.screen().root;
    int16_t x = options.x;
    int16_t y = options.y;
    // The fake frame is 10 pixels wider and 25 taller than the client, and the client sits at (5,
    // 20) inside it. That leaves a 20-pixel top border and 5-pixel borders on the left, right and
    // bottom. The frame selects no events, so it never triggers an announcement.
    if (options.fakeFrame) {
        parent = xcb_generate_id(c);
        const uint32_t frameValues[] = {display.screen().black_pixel};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, parent, display.screen().root, x, y,
                          options.width + 10, options.height + 25, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          display.screen().root_visual, XCB_CW_BACK_PIXEL, frameValues);
        x = 5;
        y = 20;
    }
    const xcb_window_t window = xcb_generate_id(c);
    // The order of these values must follow the ascending bit order of the mask: background pixel,
    // override-redirect, event mask. StructureNotify yields MapNotify, and PropertyChange yields
    // the WM_STATE notifications that main watches.
    const uint32_t values[] = {display.screen().white_pixel, options.overrideRedirect ? 1u : 0u,
                               XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, parent, x, y, options.width, options.height,
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, display.screen().root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    if (options.fakeFrame) {
        // ICCCM NormalState with no icon window, as a window manager would set on a client it
        // manages.
        display.set32(window, "WM_STATE", display.atom("WM_STATE"), {1, 0});
    }

    // For example, with three windows the titles are "T", "T 2" and "T 3".
    const std::string title =
        index == 0 ? options.title : options.title + " " + std::to_string(index + 1);
    display.setText(window, "WM_NAME", XCB_ATOM_STRING, title);
    display.setText(window, "_NET_WM_NAME", display.atom("UTF8_STRING"), title);
    // Appending a char to std::string keeps the NUL, so this writes the instance and the class as
    // two NUL-terminated strings.
    display.setText(window, "WM_CLASS", XCB_ATOM_STRING,
                    options.instance + '\0' + options.windowClass + '\0');
    if (options.pid) {
        char host[256] = {};
        // One byte is held back and the buffer starts zeroed, so the host name stays terminated
        // even when it is truncated.
        gethostname(host, sizeof host - 1);
        display.setText(window, "WM_CLIENT_MACHINE", XCB_ATOM_STRING,
                        options.machine.empty() ? host : options.machine);
        const long pid = options.claimedPid != 0 ? options.claimedPid : getpid();
        // A claimed pid is written as given, truncated to 32 bits.
        display.set32(window, "_NET_WM_PID", XCB_ATOM_CARDINAL, {static_cast<uint32_t>(pid)});
    }
    if (!options.type.empty()) {
        display.set32(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM,
                      {display.atom("_NET_WM_WINDOW_TYPE_" + options.type)});
    }
    std::vector<uint32_t> states;
    bool hidden = false;
    for (const std::string& state : options.states) {
        states.push_back(display.atom("_NET_WM_STATE_" + state));
        hidden = hidden || state == "HIDDEN";
    }
    if (!states.empty()) {
        display.set32(window, "_NET_WM_STATE", XCB_ATOM_ATOM, states);
    }
    // WM_HINTS: takes input; starts iconic when hidden.
    display.set32(window, "WM_HINTS", XCB_ATOM_WM_HINTS,
                  {1 | 2, 1, hidden ? 3u : 1u, 0, 0, 0, 0, 0, 0});
    // WM_NORMAL_HINTS: the position and size were chosen by the user, so the window manager keeps
    // them.
    std::vector<uint32_t> sizeHints(18, 0);
    // Flags 1|2 are USPosition and USSize. The hints use the requested position even when a fake
    // frame moved the client to (5, 20).
    sizeHints[0] = 1 | 2;
    sizeHints[1] = static_cast<uint32_t>(options.x);
    sizeHints[2] = static_cast<uint32_t>(options.y);
    sizeHints[3] = options.width;
    sizeHints[4] = options.height;
    display.set32(window, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS, sizeHints);
    if (options.opacity >= 0) {
        display.set32(window, "_NET_WM_WINDOW_OPACITY", XCB_ATOM_CARDINAL,
                      {static_cast<uint32_t>(options.opacity * 0xffffffffu)});
    }
    if (!options.frameExtents.empty()) {
        display.set32(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, options.frameExtents);
    }
    if (!options.gtkId.empty()) {
        display.setText(window, "_GTK_APPLICATION_ID", display.atom("UTF8_STRING"), options.gtkId);
    }
    if (!options.kdeDesktopFile.empty()) {
        display.setText(window, "_KDE_NET_WM_DESKTOP_FILE", display.atom("UTF8_STRING"),
                        options.kdeDesktopFile);
    }
    if (options.transientFor != 0) {
        display.set32(window, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW, {options.transientFor});
    }
    // The frame is mapped only when one was created, that is, when the parent is not the root.
    xcb_map_window(c, window);
    if (parent != display.screen().root) {
        xcb_map_window(c, parent);
    }
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    Display display;
    std::vector<xcb_window_t> windows;
    for (int i = 0; i < options.count; ++i) {
        windows.push_back(openWindow(display, options, i));
    }
    xcb_flush(display.connection());

    const xcb_atom_t wmState = display.atom("WM_STATE");
    // Makes sure each window is printed once, however many map or WM_STATE events it receives.
    std::map<xcb_window_t, bool> announced;
    std::string input;
    pollfd sources[] = {{xcb_get_file_descriptor(display.connection()), POLLIN, 0},
                        {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        // The queue is drained before polling. Events already read off the socket, for example
        // during the round trip in display.parent, would not make the descriptor readable again.
        while (xcb_generic_event_t* const event = xcb_poll_for_event(display.connection())) {
            xcb_window_t shown = XCB_WINDOW_NONE;
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY) {
                shown = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto* const property = reinterpret_cast<xcb_property_notify_event_t*>(event);
                // A fake frame's client has WM_STATE from the start: wait for it to be mapped.
                shown = property->atom == wmState && !options.fakeFrame
                            ? property->window
                            : xcb_window_t{XCB_WINDOW_NONE};
            }
            std::free(event);
            if (shown != XCB_WINDOW_NONE && !announced[shown]) {
                announced[shown] = true;
                // The frame is the window manager's frame, or the fake frame when --fake-frame is
                // given.
                const xcb_window_t frame = display.parent(shown);
                if (options.frameOpacity >= 0 && frame != display.screen().root) {
                    display.set32(frame, "_NET_WM_WINDOW_OPACITY", XCB_ATOM_CARDINAL,
                                  {static_cast<uint32_t>(options.frameOpacity * 0xffffffffu)});
                    xcb_flush(display.connection());
                }
                std::printf("mapped %u\n", shown);
                std::fflush(stdout);
                // Activation and input focus apply only to the first window, once it is announced.
                if (options.focus && shown == windows.front()) {
                    display.activate(shown);
                }
                if (options.inputFocus && shown == windows.front()) {
                    // If this window loses focus, the focus reverts to its parent.
                    xcb_set_input_focus(display.connection(), XCB_INPUT_FOCUS_PARENT, shown,
                                        XCB_CURRENT_TIME);
                    xcb_flush(display.connection());
                }
            }
        }
        if (xcb_connection_has_error(display.connection()) != 0) {
            return 1;
        }
        if (poll(sources, 2, -1) < 0) {
            return 1;
        }
        if ((sources[1].revents & (POLLIN | POLLHUP)) != 0) {
            char buffer[256];
            const ssize_t length = read(STDIN_FILENO, buffer, sizeof buffer);
            // The end of input exits with status 0. The windows go away when the process ends.
            if (length <= 0) {
                return 0;
            }
            input.append(buffer, static_cast<size_t>(length));
            for (size_t end = input.find('\n'); end != std::string::npos; end = input.find('\n')) {
                const std::string line = input.substr(0, end);
                input.erase(0, end + 1);
                if (line == "quit") {
                    return 0;
                }
                if (line.rfind("activate", 0) == 0) {
                    // "activate" alone or "activate2" selects window 0, and "activate 2" selects
                    // window 2. An index past the last window is ignored.
                    const size_t index = line.size() > 9 ? std::stoul(line.substr(9)) : 0;
                    if (index < windows.size()) {
                        display.activate(windows[index]);
                    }
                }
            }
        }
    }
}
