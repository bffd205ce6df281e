/*
 * Equality and hashing for clips: operator== compares every field including the fixed id, and hash
 * feeds the same fields in the same order into one running Qt hash, so equal clips hash alike.
 */
#include "model/ClipboardItem.h"

#include <QHashFunctions>

namespace {

// Feeds values one after another into one running hash.
class Hasher {
public:
    explicit Hasher(size_t seed) : state_(seed) {}

    template <class T>
    void combine(const T& value) {
        state_ = qHashMulti(state_, value);
    }

    // The presence marker, then the value when there is one.
    template <class T>
    void combineOptional(const std::optional<T>& value) {
        // The marker keeps an absent value apart from a present one whose own hash happens to
        // leave the state unchanged.
        combine(value.has_value() ? 1 : 0);
        if (value) {
            combine(*value);
        }
    }

    size_t result() const { return state_; }

private:
    size_t state_;
};

}  // namespace

bool ClipboardItem::operator==(const ClipboardItem& other) const {
    return id_ == other.id_ && title == other.title && content == other.content &&
           sourceAppId == other.sourceAppId && sourceAppURL == other.sourceAppURL &&
           types == other.types && date == other.date && itemType == other.itemType &&
           possibleText == other.possibleText && possibleRtf == other.possibleRtf &&
           possibleFileUrl == other.possibleFileUrl && possibleUT == other.possibleUT;
}

size_t ClipboardItem::hash(size_t seed) const {
    Hasher hasher(seed);
    hasher.combine(id_);
    hasher.combine(title);
    hasher.combineOptional(content);
    hasher.combineOptional(sourceAppId);
    hasher.combineOptional(sourceAppURL);
    // The count goes in first, so the list's length is part of the hash and not only its names.
    hasher.combine(types.size());
    for (const auto& type : types) {
        hasher.combine(type);
    }
    hasher.combineOptional(date);
    hasher.combine(itemType.rawValue());
    hasher.combineOptional(possibleText);
    hasher.combineOptional(possibleRtf);
    hasher.combineOptional(possibleFileUrl);
    hasher.combineOptional(possibleUT);
    return hasher.result();
}
