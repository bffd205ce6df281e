#include "platform/linux/LinuxPlatform.h"

namespace LinuxPlatform {

void install() {
    SystemPasteboard::setGeneral(makeClipboard());
    Workspace::setShared(makeWorkspace());
    WindowServer::setShared(makeWindowServer());
    Screens::setShared(makeScreens());
}

}  // namespace LinuxPlatform
