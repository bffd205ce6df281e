#pragma once

#include "platform/MemoryPasteboard.h"
#include "platform/SystemPasteboard.h"

#include <QHash>

#include <memory>

// A pasteboard item that counts how often its string is asked for, type by type; the contents
// are those of an item of a MemoryPasteboard.
class CountingPasteboardItem : public SystemPasteboardItem {
public:
    explicit CountingPasteboardItem(const MemoryPasteboard::ItemContents& contents);

    QStringList types() const override { return item_->types(); }
    std::optional<QString> stringForType(const QString& type) const override;

    // How often the string for `type` was asked for.
    int requests(const QString& type) const { return requests_.value(type); }

private:
    MemoryPasteboard pasteboard_;
    SystemPasteboardItemPtr item_;
    mutable QHash<QString, int> requests_;
};
