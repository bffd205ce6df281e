#include "platform/linux/LinuxPlatform.h"

#include "platform/DetachedWorkers.h"
#include "platform/linux/X11Clipboard.h"
#include "platform/linux/X11ClipboardOwnerIdentifier.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace LinuxPlatform {

namespace {

// The installation alive now; read by the exit handler, which may run on any thread.
constinit std::atomic<Installation*> current{nullptr};

}  // namespace

void Installation::onExit(int status, void*) {
    Installation* const installation = current.exchange(nullptr);
    if (installation == nullptr) {
        return;  // main() has returned: the threads were stopped
    }
    // exit() was called with the QApplication still alive on main()'s stack, and goes on to
    // destroy static objects it and the threads use: the process ends here whether or not the
    // threads stop. Qt's pool is not asked about, as its own static objects may be gone.
    if (!std::exchange(installation->shutDown_, true)) {
        installation->clipboard_->stop(std::chrono::steady_clock::now() + patience);
    }
    std::fflush(nullptr);
    _exit(status);
}

Installation::Installation() : clipboard_(std::static_pointer_cast<X11Clipboard>(makeClipboard())) {
    SystemPasteboard::setGeneral(clipboard_);
    Workspace::setShared(makeWorkspace());
    WindowServer::setShared(makeWindowServer());
    Screens::setShared(makeScreens());
    current.store(this);
    // The X server may go away during start-up already.
    endProcessOnExit();
}

Installation::~Installation() {
    Installation* self = this;
    current.compare_exchange_strong(self, nullptr);
    shutdown(EXIT_SUCCESS);
    Screens::setShared(nullptr);
    WindowServer::setShared(nullptr);
    Workspace::setShared(nullptr);
    SystemPasteboard::setGeneral(nullptr);
}

void Installation::shutdown(int code) {
    if (std::exchange(shutDown_, true)) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // Asked first, as the others' wait is spent meanwhile. An owner's identification given up
    // on is stuck in a read, and may never end.
    const bool stopped = clipboard_->stop(deadline);
    if (!stopped || X11ClipboardOwnerIdentifier::threadsGivenUpAlive() > 0 ||
        !DetachedWorkers::waitUntilIdle(deadline)) {
        std::fflush(nullptr);
        _exit(code);
    }
}

void Installation::endProcessOnExit() {
    // on_exit() rather than atexit(): the handler learns the status exit() was given. Each call
    // adds one; the first to run ends the process.
    on_exit(&Installation::onExit, nullptr);
}

}  // namespace LinuxPlatform
