/*
 * Wraps the platform pasteboards: a Pasteboard case picks a system pasteboard, and its items
 * become Item values that compare by the identity of the platform item. Each item's normalised
 * type names become Type_ values, keyed by that item and the name.
 */
#include "capture/Pasteboard.h"

#include "platform/TypeIdentifier.h"

std::shared_ptr<SystemPasteboard> Pasteboard::systemPasteboard() const {
    switch (value_) {
        case general:
            return SystemPasteboard::general();
        case drag:
            return SystemPasteboard::named(QStringLiteral("drag"));
        case find:
            return SystemPasteboard::named(QStringLiteral("find"));
        case font:
            return SystemPasteboard::named(QStringLiteral("font"));
        case ruler:
            return SystemPasteboard::named(QStringLiteral("ruler"));
    }
    // Reached only when value_ holds a number outside the enumeration.
    return SystemPasteboard::general();
}

std::vector<Pasteboard::Item> Pasteboard::items() const {
    std::vector<Item> items;
    const auto pasteboard = systemPasteboard();
    if (!pasteboard) {
        return items;
    }
    for (auto& rawValue : pasteboard->items()) {
        // Null platform items are dropped, so every Item returned holds an object.
        if (rawValue) {
            items.emplace_back(std::move(rawValue));
        }
    }
    return items;
}

Pasteboard::Item::Item(SystemPasteboardItemPtr rawValue) : rawValue_(std::move(rawValue)) {}

std::vector<Pasteboard::Type_> Pasteboard::Item::types() const {
    std::vector<Type_> types;
    if (!rawValue_) {
        return types;
    }
    for (auto& name : normalisedTypes(*rawValue_)) {
        types.emplace_back(*this, std::move(name));
    }
    return types;
}

size_t Pasteboard::Item::hash() const {
    // Hashes the pointer, not the contents, which matches operator== below.
    return qHash(rawValue_.get());
}

qint64 Pasteboard::Item::id() const {
    // The size_t hash is reinterpreted as signed, so an id may be negative.
    return static_cast<qint64>(hash());
}

bool Pasteboard::Item::operator==(const Item& other) const {
    return rawValue_.get() == other.rawValue_.get();
}

size_t Pasteboard::Type_::hash() const {
    return qHashMulti(0, item_.hash(), xType_);
}

QString Pasteboard::Type_::id() const {
    return QString::number(item_.id()) + u'-' + xType_;
}

bool Pasteboard::Type_::operator==(const Type_& other) const {
    return item_ == other.item_ && xType_ == other.xType_;
}

const QHash<QString, QString>& legacyTypeMap() {
    return TypeIdentifiers::legacyPasteboardTypes();
}

const QSet<QString>& ignoredTypes() {
    static const QSet<QString> types{
        QStringLiteral("com.apple.pasteboard.promised-suggested-file-name")};
    return types;
}

QStringList normalisedTypes(const SystemPasteboardItem& item) {
    const QStringList all = item.types();
    QStringList kept;
    for (const QString& type : all) {
        // Each test drops a name that the item repeats under another type; the names that are kept
        // stay in the item's order.
        if (type.startsWith(QLatin1String("CorePasteboardFlavorType"))) {
            continue;
        }
        if (type == QLatin1String("Apple URL pasteboard type") &&
            all.contains(QLatin1String("public.file-url"))) {
            continue;
        }
        const auto modern = legacyTypeMap().constFind(type);
        // A legacy name is dropped only when the item also offers the modern identifier it maps
        // to; a legacy name on its own is kept.
        if (modern != legacyTypeMap().constEnd() && all.contains(*modern)) {
            continue;
        }
        kept.append(type);
    }
    return kept;
}
