#pragma once

#include "platform/linux/DesktopEntryIndex.h"

#include <memory>

// Keeps the index of the installed applications' desktop entries current.
//
// The index is built once from GIO and kept until GIO reports that an applications folder changed
// (its GAppInfoMonitor, delivered on a private main context that index() drains, so no event loop
// is needed) or until the language list changes (names are localized when read). GIO follows the
// XDG variables as they are at its first use in the process.
class DesktopEntries {
public:
    // One for the process, shared by whoever holds it.
    static std::shared_ptr<DesktopEntries> shared();
    ~DesktopEntries();
    DesktopEntries(const DesktopEntries&) = delete;
    DesktopEntries& operator=(const DesktopEntries&) = delete;

    // The current index; hold it for a group of lookups that belong together.
    DesktopEntryIndexPtr index() const;

private:
    struct Monitor;
    DesktopEntries();

    std::unique_ptr<Monitor> monitor_;
    mutable DesktopEntryIndexPtr index_;
};
