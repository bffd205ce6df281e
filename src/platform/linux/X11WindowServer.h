#pragma once

#include "platform/WindowServer.h"
#include "platform/linux/ApplicationMatcher.h"
#include "platform/linux/XcbConnection.h"

// The window list from the X server: EWMH where a window manager keeps it, the window tree
// otherwise. Used on the main thread only; one X connection, opened on first need, serves every
// call, and one call costs a handful of round trips whatever the number of windows.
class X11WindowServer final : public WindowServer {
public:
    struct Settings {
        // Ask the X Resource extension for owners; off, only _NET_WM_PID names them.
        bool useClientIds = true;
    };

    X11WindowServer();
    explicit X11WindowServer(Settings settings);

    std::optional<QVariantList> windowList(quint32 options,
                                           quint32 relativeToWindow) const override;

private:
    Settings settings_;
    XcbSession x_;
    ApplicationMatcher matcher_;
};
