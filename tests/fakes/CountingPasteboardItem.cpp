/*
 * Builds the counted item from a private one-item MemoryPasteboard and forwards each string
 * request to that item, tallying the requested type.
 */
#include "fakes/CountingPasteboardItem.h"

CountingPasteboardItem::CountingPasteboardItem(const MemoryPasteboard::ItemContents& contents) {
    pasteboard_.write({contents});
    item_ = pasteboard_.items().front();
}

std::optional<QString> CountingPasteboardItem::stringForType(const QString& type) const {
    ++requests_[type];
    return item_->stringForType(type);
}
