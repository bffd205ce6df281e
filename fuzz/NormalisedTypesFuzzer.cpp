// Normalises the type list of an item whose type names are the input's lines, and checks that
// the result keeps the item's order, drops nothing but core flavours and legacy names, and is
// already normalised.
#include "capture/Pasteboard.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class FuzzedItem : public SystemPasteboardItem {
public:
    explicit FuzzedItem(QStringList types) : types_(std::move(types)) {}

    QStringList types() const override { return types_; }
    std::optional<QString> stringForType(const QString&) const override { return std::nullopt; }

private:
    QStringList types_;
};

bool isCoreFlavor(const QString& type) {
    return type.startsWith(QLatin1String("CorePasteboardFlavorType"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const FuzzedItem item(text.split(u'\n'));
    const QStringList kept = normalisedTypes(item);

    qsizetype next = 0;
    for (const QString& type : item.types()) {
        if (next < kept.size() && kept[next] == type) {
            ++next;
        } else if (!isCoreFlavor(type) && !legacyTypeMap().contains(type)) {
            std::abort();  // an ordinary name was dropped or moved
        }
    }
    if (next != kept.size()) {
        std::abort();  // a name that is not the item's, or out of order
    }
    if (normalisedTypes(FuzzedItem(kept)) != kept) {
        std::abort();
    }
    return 0;
}
