#include "platform/MemoryPasteboard.h"

namespace {

class MemoryPasteboardItem : public SystemPasteboardItem {
public:
    explicit MemoryPasteboardItem(MemoryPasteboard::ItemContents contents)
        : contents_(std::move(contents)) {}

    QStringList types() const override {
        QStringList names;
        for (const auto& [type, string] : contents_) {
            names.append(type);
        }
        return names;
    }

    std::optional<QString> stringForType(const QString& type) const override {
        for (const auto& [name, string] : contents_) {
            if (name == type) {
                return string;
            }
        }
        return std::nullopt;
    }

private:
    const MemoryPasteboard::ItemContents contents_;
};

}  // namespace

qint64 MemoryPasteboard::clearContents() {
    replace({});
    return changeCount_;
}

bool MemoryPasteboard::setString(const QString& string, const QString& type) {
    QList<ItemContents> contents = contents_;
    if (contents.isEmpty()) {
        contents.append(ItemContents{});
    }
    ItemContents& first = contents.front();
    const auto existing = std::find_if(first.begin(), first.end(),
                                       [&](const auto& entry) { return entry.first == type; });
    if (existing != first.end()) {
        existing->second = string;
    } else {
        first.append({type, string});
    }
    replace(contents);
    return true;
}

void MemoryPasteboard::write(const QList<ItemContents>& items) {
    replace(items);
}

void MemoryPasteboard::writeText(const QString& text) {
    write({ItemContents{{QStringLiteral("public.utf8-plain-text"), text}}});
}

void MemoryPasteboard::replace(const QList<ItemContents>& items) {
    contents_ = items;
    items_.clear();
    for (const auto& contents : items) {
        items_.push_back(std::make_shared<MemoryPasteboardItem>(contents));
    }
    ++changeCount_;
}
