/*
 * Keeps the shared pasteboards: one replaceable general pasteboard and a registry of named ones,
 * each made in memory the first time it is asked for. It also gives the default text lookup, which
 * scans a snapshot's items in order.
 */
#include "platform/SystemPasteboard.h"

#include "platform/MemoryPasteboard.h"

#include <QHash>

namespace {

// A function-local static, so an in-memory general pasteboard already exists before anything
// installs the desktop's.
std::shared_ptr<SystemPasteboard>& generalSlot() {
    static std::shared_ptr<SystemPasteboard> pasteboard = std::make_shared<MemoryPasteboard>();
    return pasteboard;
}

}  // namespace

std::optional<QString> SystemPasteboard::stringForType(const QString& type) const {
    // The first item that lists the type answers, even when its text is none; later items are not
    // tried.
    for (const auto& item : items()) {
        if (item->types().contains(type)) {
            return item->stringForType(type);
        }
    }
    return std::nullopt;
}

std::shared_ptr<SystemPasteboard> SystemPasteboard::general() {
    return generalSlot();
}

void SystemPasteboard::setGeneral(std::shared_ptr<SystemPasteboard> pasteboard) {
    // Null puts back a new, empty in-memory pasteboard, so general() never returns null.
    generalSlot() = pasteboard ? std::move(pasteboard) : std::make_shared<MemoryPasteboard>();
}

std::shared_ptr<SystemPasteboard> SystemPasteboard::named(const QString& name) {
    static QHash<QString, std::shared_ptr<SystemPasteboard>> pasteboards;
    // operator[] inserts a null pointer for an unseen name, which the check below fills; every
    // later call with that name returns the same object.
    auto& pasteboard = pasteboards[name];
    if (!pasteboard) {
        pasteboard = std::make_shared<MemoryPasteboard>();
    }
    return pasteboard;
}
