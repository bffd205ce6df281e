#include "ui/TitleIndex.h"

void TitleIndex::append(const QString& title) {
    const auto* units = reinterpret_cast<const char16_t*>(title.utf16());
    spans_.push_back({text_.size(), size_t(title.size())});
    text_.insert(text_.end(), units, units + title.size());
}

void TitleIndex::moveToEnd(size_t index) {
    // The text stays where it is; only the order of the spans changes.
    const Span moved = spans_[index];
    spans_.erase(spans_.begin() + qsizetype(index));
    spans_.push_back(moved);
}

void TitleIndex::clear() {
    text_ = {};
    spans_ = {};
}

bool TitleIndex::contains(size_t index, std::u16string_view needle) const {
    const Span span = spans_[index];
    return std::u16string_view(text_.data() + span.offset, span.length).find(needle) !=
           std::u16string_view::npos;
}
