#include "platform/MemoryPasteboard.h"

#include "platform/TypeIdentifier.h"

#include <QVarLengthArray>

#include <memory>

namespace {

// An item lives as long as the clip made of it, so it keeps its contents in one block: the type
// names are the list the pasteboard's previous item had when they are the same (a handle, not a
// copy), and the strings of the usual one or two types sit in the item itself.
class MemoryPasteboardItem : public SystemPasteboardItem {
public:
    MemoryPasteboardItem(QStringList types, const MemoryPasteboard::ItemContents& contents,
                         const MemoryPasteboard::ItemNotes& notes)
        : types_(std::move(types)) {
        strings_.reserve(contents.size());
        for (const auto& entry : contents) {
            strings_.append(entry.second);
        }
        if (notes != MemoryPasteboard::ItemNotes{}) {
            notes_ = std::make_unique<const MemoryPasteboard::ItemNotes>(notes);
        }
    }

    QStringList types() const override { return types_; }

    std::optional<QString> stringForType(const QString& type) const override {
        const qsizetype index = types_.indexOf(type);
        if (index >= 0) {
            return strings_[index];
        }
        if (notes_ && type == TypeIdentifiers::plainText()) {
            return notes_->impliedPlainText;
        }
        return std::nullopt;
    }

    std::optional<qint64> sizeOfTextNotKept() const override {
        return notes_ ? notes_->sizeOfTextNotKept : std::nullopt;
    }

private:
    const QStringList types_;
    QVarLengthArray<std::optional<QString>, 2> strings_;
    // Few items have any: a pointer, not room in every item.
    std::unique_ptr<const MemoryPasteboard::ItemNotes> notes_;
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

void MemoryPasteboard::write(const QList<ItemContents>& items, const QList<ItemNotes>& notes) {
    replace(items, notes);
}

void MemoryPasteboard::writeText(const QString& text) {
    write({ItemContents{{QStringLiteral("public.utf8-plain-text"), text}}});
}

void MemoryPasteboard::replace(const QList<ItemContents>& items, const QList<ItemNotes>& notes) {
    contents_ = items;
    items_.clear();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ItemContents& contents = items[i];
        QStringList types;
        types.reserve(contents.size());
        for (const auto& entry : contents) {
            types.append(entry.first);
        }
        if (types != lastTypes_) {
            lastTypes_ = std::move(types);
        }
        items_.push_back(std::make_shared<MemoryPasteboardItem>(
            lastTypes_, contents, i < notes.size() ? notes[i] : ItemNotes{}));
    }
    ++changeCount_;
}
