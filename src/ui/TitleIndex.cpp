#include "ui/TitleIndex.h"

#include "platform/CanonicalText.h"

QString TitleIndex::searchForm(const QString& text) {
    return CanonicalText::composed(text);
}

bool TitleIndex::append(const QString& title) {
    // One pass over a long title: it is held as it is, composed already or to be composed
    // elsewhere.
    const bool longTitle = title.size() > composedAtOnce;
    const bool later = longTitle && !CanonicalText::isTriviallyComposed(title);
    titles_.push_back(longTitle ? title : searchForm(title));
    return later;
}

bool TitleIndex::moveToEnd(size_t index, const QString& title) {
    QString moved = std::move(titles_[index]);
    titles_.erase(titles_.begin() + qsizetype(index));
    if (moved.isSharedWith(title)) {
        titles_.push_back(std::move(moved));  // the same title, composed already
        return false;
    }
    return append(title);
}

void TitleIndex::replace(size_t index, const QString& composed) {
    titles_[index] = composed;
}

void TitleIndex::clear() {
    // Assigning `{}` would keep the capacity.
    std::vector<QString>().swap(titles_);
}
