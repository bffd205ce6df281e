#include "platform/linux/LinuxPlatform.h"

namespace LinuxPlatform {

void install() {
    SystemPasteboard::setGeneral(makeClipboard());
    Workspace::setShared(makeWorkspace());
    WindowServer::setShared(makeWindowServer());
}

}  // namespace LinuxPlatform
