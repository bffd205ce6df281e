/*
 * Maps each case to its raw value and back through one fixed table, searched from the start in
 * both directions, so the first matching entry wins.
 */
#include "model/ClipboardItemType.h"

#include <array>

namespace {

struct Entry {
    ClipboardItemType::Case value;
    QStringView rawValue;
};

// The raw values are the names of the symbols drawn as the clip's icon.
constexpr std::array<Entry, 3> entries{{
    {ClipboardItemType::fileItem, u"doc"},
    {ClipboardItemType::textItem, u"textformat.abc.dottedunderline"},
    {ClipboardItemType::unassigned, u""},
}};

}  // namespace

// Compares whole strings code unit for code unit, so a prefix or a change of letter case finds
// nothing and gives nullopt.
std::optional<ClipboardItemType> ClipboardItemType::fromRawValue(QStringView rawValue) {
    for (const auto& entry : entries) {
        if (entry.rawValue == rawValue) {
            return ClipboardItemType(entry.value);
        }
    }
    return std::nullopt;
}

QString ClipboardItemType::rawValue() const {
    for (const auto& entry : entries) {
        if (entry.value == value_) {
            return entry.rawValue.toString();
        }
    }
    return {};
}
