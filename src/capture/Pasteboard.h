#pragma once

#include "platform/SystemPasteboard.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <vector>

// The system's pasteboards. Only `general` is used; the others exist for completeness.
class Pasteboard {
public:
    enum Case { general, drag, find, font, ruler };

    class Item;
    class Type_;

    static constexpr std::array<Case, 5> allCases{general, drag, find, font, ruler};

    constexpr Pasteboard(Case value) : value_(value) {}  // NOLINT: a case converts implicitly

    Case value() const { return value_; }
    // The platform pasteboard this case names.
    std::shared_ptr<SystemPasteboard> systemPasteboard() const;
    // The pasteboard's items in its order; empty when it has none.
    std::vector<Item> items() const;

    bool operator==(const Pasteboard&) const = default;

private:
    Case value_;
};

// One pasteboard item. Equal only to itself: the platform makes new items at every change.
class Pasteboard::Item {
public:
    explicit Item(SystemPasteboardItemPtr rawValue);

    const SystemPasteboardItemPtr& rawValue() const { return rawValue_; }
    // The item's normalised type names, each paired with the item.
    std::vector<Type_> types() const;
    size_t hash() const;
    qint64 id() const;

    bool operator==(const Item& other) const;

private:
    SystemPasteboardItemPtr rawValue_;
};

// One of an item's type names together with the item.
class Pasteboard::Type_ {
public:
    Type_(Item item, QString xType) : item_(std::move(item)), xType_(std::move(xType)) {}

    const Item& item() const { return item_; }
    const QString& xType() const { return xType_; }
    size_t hash() const;
    // The item's hash as a signed decimal, "-" and the type name ("4711-public.rtf").
    QString id() const;

    bool operator==(const Type_& other) const;

private:
    Item item_;
    QString xType_;
};

inline size_t qHash(const Pasteboard::Item& item, size_t seed = 0) {
    return qHashMulti(seed, item.hash());
}
inline size_t qHash(const Pasteboard::Type_& type, size_t seed = 0) {
    return qHashMulti(seed, type.hash());
}

// Legacy pasteboard type names and the modern identifiers they stand for.
const QHash<QString, QString>& legacyTypeMap();
// Types whose contents are never asked for.
const QSet<QString>& ignoredTypes();
// The item's type names without the legacy names that repeat a type it also offers.
QStringList normalisedTypes(const SystemPasteboardItem& item);
