#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>

// A clip's kind. Its raw value is the name of the symbol shown as the clip's icon.
class ClipboardItemType {
public:
    enum Case { fileItem, textItem, unassigned };

    constexpr ClipboardItemType(Case value) : value_(value) {}  // NOLINT: a case converts implicitly

    // The case whose raw value is exactly `rawValue`; none for any other string.
    static std::optional<ClipboardItemType> fromRawValue(QStringView rawValue);

    Case value() const { return value_; }
    QString rawValue() const;

    bool operator==(const ClipboardItemType& other) const { return rawValue() == other.rawValue(); }

private:
    Case value_;
};

inline size_t qHash(const ClipboardItemType& type, size_t seed = 0) {
    return qHash(type.rawValue(), seed);
}
