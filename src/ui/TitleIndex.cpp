#include "ui/TitleIndex.h"

void TitleIndex::append(const QString& title) {
    const std::u16string_view units = codeUnits(title);
    spans_.push_back({text_.size(), units.size()});
    text_.insert(text_.end(), units.begin(), units.end());
}

void TitleIndex::moveToEnd(size_t index, const QString& title) {
    const Span moved = spans_[index];
    spans_.erase(spans_.begin() + qsizetype(index));
    if (textOf(moved) == codeUnits(title)) {
        spans_.push_back(moved);  // the same title: its text stays where it is
    } else {
        append(title);
    }
}

void TitleIndex::clear() {
    text_ = {};
    spans_ = {};
}
