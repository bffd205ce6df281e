#pragma once

#include <memory>

// The process-wide instance of a platform service. The composition point installs the Linux
// implementation; tests install their doubles. Until then the interface's own default serves
// (an empty pasteboard, no windows, no applications), so nothing ever dereferences null.
template <class Interface>
class PlatformService {
public:
    static std::shared_ptr<Interface> shared() { return instance(); }
    static void setShared(std::shared_ptr<Interface> service) {
        instance() = service ? std::move(service) : Interface::makeDefault();
    }

private:
    static std::shared_ptr<Interface>& instance() {
        static std::shared_ptr<Interface> service = Interface::makeDefault();
        return service;
    }
};
