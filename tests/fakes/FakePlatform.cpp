/*
 * Installs the three doubles as the shared services when built, and sets each shared slot to null
 * when destroyed.
 */
#include "fakes/FakePlatform.h"

FakePlatform::FakePlatform() {
    Workspace::setShared(workspace);
    WindowServer::setShared(windowServer);
    Screens::setShared(screens);
}

FakePlatform::~FakePlatform() {
    Workspace::setShared(nullptr);
    WindowServer::setShared(nullptr);
    Screens::setShared(nullptr);
}
