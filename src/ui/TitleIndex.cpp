#include "ui/TitleIndex.h"

void TitleIndex::append(const QString& title) {
    titles_.push_back(title);
}

void TitleIndex::moveToEnd(size_t index, const QString& title) {
    titles_.erase(titles_.begin() + qsizetype(index));
    titles_.push_back(title);
}

void TitleIndex::clear() {
    // Assigning `{}` would keep the capacity.
    std::vector<QString>().swap(titles_);
}
