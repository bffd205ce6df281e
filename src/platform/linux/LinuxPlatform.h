#pragma once

#include "platform/Screens.h"
#include "platform/SystemPasteboard.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <QString>

#include <memory>

// The Linux implementations of the platform services, and the one place that installs them.
namespace LinuxPlatform {

// The X11 CLIPBOARD selection as the general pasteboard.
std::shared_ptr<SystemPasteboard> makeClipboard();
// Running applications over /proc and the XDG desktop entries.
std::shared_ptr<Workspace> makeWorkspace(const QString& procRoot = QStringLiteral("/proc"));
// The window list from EWMH / X11.
std::shared_ptr<WindowServer> makeWindowServer();
// The screens' frames from RandR, in the window list's root pixels.
std::shared_ptr<Screens> makeScreens();

// Installs all of the above as the shared services.
void install();

}  // namespace LinuxPlatform
