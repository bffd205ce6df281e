#include "platform/linux/ClipboardThreadHold.h"

#ifdef KEEPSNAP_TEST_SEAMS

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace ClipboardThreadHold {

namespace {

constexpr std::array names{"identification", "offer", "conversion"};

std::optional<Place> chosen() {
    const QByteArray name = qgetenv("KEEPSNAP_HOLD_CLIPBOARD_THREAD");
    for (size_t i = 0; i < names.size(); ++i) {
        if (name == names[i]) {
            return Place(i);
        }
    }
    return std::nullopt;
}

}  // namespace

void at(Place place) {
    // Read once; trivially destroyed, so it stays valid while the process ends.
    static const std::optional<Place> held = chosen();
    if (held != place) {
        return;
    }
    std::fprintf(stderr, "clipboard thread held in %s\n", names[size_t(place)]);
    std::fflush(stderr);
    // As a read that never returns would: nothing but the end of the process ends it.
    for (;;) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

}  // namespace ClipboardThreadHold

#endif
