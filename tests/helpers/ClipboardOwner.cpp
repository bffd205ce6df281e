// keepsnap-clipboard-owner: takes the CLIPBOARD selection with chosen targets and answers
// requests for them, as slowly as asked, or never, so that tests can play any other client.
//
//   --text TARGET VALUE   offer TARGET with the bytes of VALUE
//   --file TARGET PATH    offer TARGET with the bytes of the file at PATH
//   --delay MS            answer each request MS milliseconds late
//   --late TARGET MS      answers requests for TARGET MS milliseconds late
//   --hang TARGET         never answer requests for TARGET ("*": anything but TARGETS)
//   --refuse TARGET       refuse requests for TARGET (TARGETS: an owner with no targets at all)
//   --machine NAME        WM_CLIENT_MACHINE of its window: a client that says it runs on NAME
//   --window              shows a top-level window of its own (class KeepsnapOwnerWindow) and
//                         takes the selection once the window manager manages it
//   --window-manager      names its window as the window manager's (_NET_SUPPORTING_WM_CHECK on
//                         the root) before it takes the selection, as a compositor relaying a
//                         copy would be; the caller puts the root's value back
//   --incr BYTES          sends answers longer than BYTES in increments (INCR) of BYTES each
//   --announce BYTES      the size an INCR answer announces (by default its own; the protocol
//                         only asks for a lower bound)
//   --part-delay MS       waits MS milliseconds before each part of an INCR answer
//   --misdate TARGET      answers requests for TARGET with the time of another request
//   --when-free           takes the selection only once no one owns it, at once, as a compositor
//                         re-claiming the clipboard after its owner went away; prints "waiting"
//                         first
//
// Prints "owned" once it owns the selection, "request TARGET" for every request, "taken TARGET"
// once the requestor deleted an answer given whole and, for every answer sent in increments, "incr
// TARGET" when it begins and "ended TARGET PARTS DELETES" once the requestor deleted its closing
// empty part: the parts sent and the deletions seen. Exits when another client takes the selection
// and no transfer in increments is under way.

#include "XcbClient.h"

#include "platform/linux/X11SelectionAnswer.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Options {
    std::vector<std::pair<std::string, std::string>> targets;
    std::set<std::string> hung;
    std::set<std::string> refused;
    std::set<std::string> misdated;
    std::map<std::string, int> lateMs;
    int delayMs = 0;
    std::string machine;
    bool window = false;
    bool windowManager = false;
    size_t incrBytes = 0;
    long announce = -1;
    int partDelayMs = 0;
    bool whenFree = false;
};

[[noreturn]] void usage(const char* problem) {
    std::fprintf(stderr, "keepsnap-clipboard-owner: %s\n", problem);
    std::exit(2);
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        usage(("cannot read " + path).c_str());
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage(("missing value after " + option).c_str());
            }
            return argv[++i];
        };
        if (option == "--text" || option == "--file") {
            std::string target = next();
            std::string value = next();
            options.targets.emplace_back(std::move(target),
                                         option == "--text" ? value : readFile(value));
        } else if (option == "--delay") {
            options.delayMs = std::atoi(next().c_str());
        } else if (option == "--hang") {
            options.hung.insert(next());
        } else if (option == "--late") {
            std::string target = next();
            options.lateMs[target] = std::atoi(next().c_str());
        } else if (option == "--misdate") {
            options.misdated.insert(next());
        } else if (option == "--refuse") {
            options.refused.insert(next());
        } else if (option == "--machine") {
            options.machine = next();
        } else if (option == "--window") {
            options.window = true;
        } else if (option == "--window-manager") {
            options.windowManager = true;
        } else if (option == "--incr") {
            options.incrBytes = size_t(std::atol(next().c_str()));
        } else if (option == "--announce") {
            options.announce = std::atol(next().c_str());
        } else if (option == "--part-delay") {
            options.partDelayMs = std::atoi(next().c_str());
        } else if (option == "--when-free") {
            options.whenFree = true;
        } else {
            usage(("unknown option " + option).c_str());
        }
    }
    return options;
}

class Owner {
public:
    Owner(xcb_connection_t* connection, Options options)
        : connection_(connection), options_(std::move(options)) {
        window_ = createHiddenWindow(connection_);
        if (!options_.machine.empty()) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_,
                                XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                                uint32_t(options_.machine.size()), options_.machine.data());
        }
        clipboard_ = atom("CLIPBOARD");
        targetsAtom_ = atom("TARGETS");
        for (const auto& [name, data] : options_.targets) {
            offered_.push_back(atom(name));
        }
    }

    // A window of the application's own, shown and managed before the copy is made.
    void showWindow() {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const xcb_window_t window = xcb_generate_id(connection_);
        const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 300, 200, 200,
                          150, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        static const char windowClass[] = "keepsnap-owner-window\0KeepsnapOwnerWindow";
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                            XCB_ATOM_STRING, 8, uint32_t(sizeof windowClass), windowClass);
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLIENT_MACHINE,
                            XCB_ATOM_STRING, 8, uint32_t(std::strlen(host)), host);
        const uint32_t pid = uint32_t(getpid());
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(connection_, window);
        xcb_flush(connection_);
        const xcb_atom_t wmState = atom("WM_STATE");
        while (const Reply<xcb_generic_event_t> event{xcb_wait_for_event(connection_)}) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->atom ==
                    wmState) {
                return;
            }
        }
    }

    bool take() {
        if (options_.window) {
            showWindow();
        }
        if (options_.windowManager) {
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
            // The check window names itself too, as the specification of the hint asks.
            for (const xcb_window_t holder : {screen->root, window_}) {
                xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, holder,
                                    atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 32, 1,
                                    &window_);
            }
        }
        if (options_.whenFree) {
            std::printf("waiting\n");
            std::fflush(stdout);
            waitUntilFree();
        }
        xcb_set_selection_owner(connection_, window_, clipboard_, XCB_CURRENT_TIME);
        const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr));
        return owner && owner->owner == window_;
    }

    // Serves requests until another client takes the selection, and the transfers in
    // increments under way until they end.
    void serve() {
        bool lost = false;
        while (!lost || !transfers_.empty()) {
            const Reply<xcb_generic_event_t> event{xcb_wait_for_event(connection_)};
            if (!event) {
                return;
            }
            switch (event->response_type & 0x7f) {
                case XCB_SELECTION_REQUEST:
                    answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event.get()));
                    break;
                case XCB_SELECTION_CLEAR:
                    std::printf("lost\n");
                    std::fflush(stdout);
                    lost = true;
                    break;
                case XCB_PROPERTY_NOTIFY:
                    propertyChanged(
                        *reinterpret_cast<const xcb_property_notify_event_t*>(event.get()));
                    break;
                default:
                    break;
            }
        }
    }

private:
    // One answer sent in increments: each part is written once the requestor deleted the one
    // before, the last one empty.
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        std::string target;
        const std::string* data;
        size_t sent = 0;
        int parts = 0;
        int deletions = 0;
        bool closed = false;
    };

    // An answer given whole, until the requestor takes it.
    struct Answer {
        xcb_window_t requestor;
        xcb_atom_t property;
        std::string target;
    };

    void watchRequestor(xcb_window_t requestor) {
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, requestor, XCB_CW_EVENT_MASK, &mask);
    }

    void waitUntilFree() {
        for (;;) {
            const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
                connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr));
            if (!owner || owner->owner == XCB_NONE) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void beginTransfer(const xcb_selection_request_event_t& request, xcb_atom_t property,
                       const std::string& target, const std::string& data) {
        // The requestor's deletions of the property are what this owner waits for.
        watchRequestor(request.requestor);
        const uint32_t announced =
            uint32_t(options_.announce >= 0 ? size_t(options_.announce) : data.size());
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                            atom("INCR"), 32, 1, &announced);
        transfers_.push_back({request.requestor, property, request.target, target, &data});
        std::printf("incr %s\n", target.c_str());
        std::fflush(stdout);
    }

    void propertyChanged(const xcb_property_notify_event_t& event) {
        if (event.state != XCB_PROPERTY_DELETE) {
            return;
        }
        const auto answer = std::find_if(answers_.begin(), answers_.end(), [&](const Answer& a) {
            return a.requestor == event.window && a.property == event.atom;
        });
        if (answer != answers_.end()) {
            std::printf("taken %s\n", answer->target.c_str());
            std::fflush(stdout);
            answers_.erase(answer);
            return;
        }
        const auto transfer =
            std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
                return t.requestor == event.window && t.property == event.atom;
            });
        if (transfer == transfers_.end()) {
            return;
        }
        ++transfer->deletions;
        if (transfer->closed) {
            std::printf("ended %s %d %d\n", transfer->target.c_str(), transfer->parts,
                        transfer->deletions);
            std::fflush(stdout);
            transfers_.erase(transfer);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(options_.partDelayMs));
        const size_t size = std::min(options_.incrBytes, transfer->data->size() - transfer->sent);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, transfer->requestor,
                            transfer->property, transfer->type, 8, uint32_t(size),
                            transfer->data->data() + transfer->sent);
        transfer->sent += size;
        transfer->closed = size == 0;
        ++transfer->parts;
        xcb_flush(connection_);
    }

    xcb_atom_t atom(const std::string& name) { return internAtom(connection_, name); }

    void answer(const xcb_selection_request_event_t& request) {
        const std::string target = atomName(connection_, request.target);
        std::printf("request %s\n", target.c_str());
        std::fflush(stdout);
        const bool isTargets = request.target == targetsAtom_;
        if (options_.hung.count(target) != 0 || (!isTargets && options_.hung.count("*") != 0)) {
            return;
        }
        const auto late = options_.lateMs.find(target);
        std::this_thread::sleep_for(std::chrono::milliseconds(
            late != options_.lateMs.end() ? late->second : options_.delayMs));
        const xcb_atom_t property =
            request.property == XCB_NONE ? request.target : request.property;
        const bool refused = options_.refused.count(target) != 0;
        bool converted = false;
        if (isTargets && !refused) {
            std::vector<xcb_atom_t> atoms{targetsAtom_};
            atoms.insert(atoms.end(), offered_.begin(), offered_.end());
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_ATOM, 32, uint32_t(atoms.size()), atoms.data());
            converted = true;
        }
        for (size_t i = 0; i < offered_.size() && !isTargets && !refused; ++i) {
            if (offered_[i] == request.target) {
                const std::string& data = options_.targets[i].second;
                if (options_.incrBytes > 0 && data.size() > options_.incrBytes) {
                    beginTransfer(request, property, target, data);
                } else {
                    watchRequestor(request.requestor);
                    answers_.push_back({request.requestor, property, target});
                    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor,
                                        property, request.target, 8, uint32_t(data.size()),
                                        data.data());
                }
                converted = true;
                break;
            }
        }
        xcb_selection_request_event_t answered = request;
        if (options_.misdated.count(target) != 0) {
            answered.time = request.time + 1;
        }
        answerSelectionRequest(connection_, answered, converted ? property : xcb_atom_t(XCB_NONE));
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    Options options_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE;
    xcb_atom_t targetsAtom_ = XCB_NONE;
    std::vector<xcb_atom_t> offered_;
    std::vector<Transfer> transfers_;
    std::vector<Answer> answers_;
};

}  // namespace

int main(int argc, char** argv) {
    Options options = parse(argc, argv);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "keepsnap-clipboard-owner: cannot open the display\n");
        return 1;
    }
    int status = 1;
    {
        Owner owner(connection, std::move(options));
        if (owner.take()) {
            std::printf("owned\n");
            std::fflush(stdout);
            owner.serve();
            status = 0;
        }
    }
    xcb_disconnect(connection);
    return status;
}
