#pragma once

#include "fakes/FakeScreens.h"
#include "fakes/FakeWindowServer.h"
#include "fakes/FakeWorkspace.h"

#include <memory>

// Installs fresh doubles of the workspace, the window list and the screens as the shared
// services for as long as it lives, then puts the defaults back. Hold one in a test fixture.
class FakePlatform {
public:
    FakePlatform();
    ~FakePlatform();

    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    const std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    const std::shared_ptr<FakeWindowServer> windowServer = std::make_shared<FakeWindowServer>();
    const std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
};
