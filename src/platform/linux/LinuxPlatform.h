#pragma once

#include "platform/Screens.h"
#include "platform/SystemPasteboard.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <QString>

#include <chrono>
#include <memory>

class X11Clipboard;

// The Linux implementations of the platform services, and the one place that installs them.
namespace LinuxPlatform {

// The X11 CLIPBOARD selection as the general pasteboard (an X11Clipboard).
std::shared_ptr<SystemPasteboard> makeClipboard();
// Running applications over /proc and the XDG desktop entries.
std::shared_ptr<Workspace> makeWorkspace(const QString& procRoot = QStringLiteral("/proc"));
// The window list from EWMH / X11.
std::shared_ptr<WindowServer> makeWindowServer();
// The screens' frames from RandR, in the window list's root pixels.
std::shared_ptr<Screens> makeScreens();

// All of the above installed as the shared services for as long as this lives, and the owner of
// every thread they run (the clipboard thread) and of the process's end: the threads stop
// before anything they use is destroyed, or the process ends without destroying it. One at a
// time, made after the QApplication and gone before it.
class Installation {
public:
    // Longest wait for the threads at the end, so that a quit is never slow.
    static constexpr std::chrono::milliseconds patience{100};

    Installation();
    // Shuts down as shutdown(0) does if that has not happened yet, then puts the in-memory
    // services back.
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    // Stops the clipboard thread, the detached workers and Qt's pool, waiting for them at most
    // `patience` in all. When one is still running then, it may be inside a read that never
    // returns, and may use objects that a normal end destroys (static ones included): the
    // process ends here with `code`, output flushed, without running destructors. Otherwise
    // returns, and the process may end as usual.
    void shutdown(int code);
    // An exit() called from elsewhere while this lives (Qt's own when the X server goes away)
    // ends the process through the same bounded stop, with exit()'s status, before static
    // objects the threads may still use are destroyed. exit() destroys the static objects made
    // after the latest of these calls before it gets there: the constructor makes one, and this
    // another, meant for just before the event loop runs.
    void endProcessOnExit();

private:
    // The handler the constructor and endProcessOnExit() install.
    static void onExit(int status, void*);

    std::shared_ptr<X11Clipboard> clipboard_;
    bool shutDown_ = false;
};

}  // namespace LinuxPlatform
