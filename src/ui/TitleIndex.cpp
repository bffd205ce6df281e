#include "ui/TitleIndex.h"

#include "platform/CanonicalText.h"

QString TitleIndex::searchForm(const QString& text) {
    return CanonicalText::composed(text);
}

bool TitleIndex::append(const QString& title) {
    // One pass over a long title and none over its copy: it is held as it is, composed already
    // or to be composed elsewhere.
    const bool longTitle = title.size() > composedAtOnce;
    const bool later = longTitle && !CanonicalText::isTriviallyComposed(title);
    const QString form = longTitle ? title : searchForm(title);
    const std::u16string_view units = codeUnits(form);
    spans_.push_back({text_.size(), units.size()});
    text_.insert(text_.end(), units.begin(), units.end());
    return later;
}

bool TitleIndex::moveToEnd(size_t index, const QString& title) {
    const Span moved = spans_[index];
    spans_.erase(spans_.begin() + qsizetype(index));
    if (textOf(moved) == codeUnits(title)) {
        spans_.push_back(moved);  // the same title: its text stays where it is
        return false;
    }
    return append(title);
}

void TitleIndex::replace(size_t index, const QString& composed) {
    const std::u16string_view units = codeUnits(composed);
    spans_[index] = {text_.size(), units.size()};
    text_.insert(text_.end(), units.begin(), units.end());
}

void TitleIndex::clear() {
    text_ = {};
    spans_ = {};
}
