/*
 * Holds the clip history, oldest first, and shown_, the ascending history indices whose titles
 * match the search, and reports changes to views as a row insert, move, removal, data change or
 * reset. Rows run newest first, so row r is shown_[size - 1 - r], and a new or moved clip lands at
 * row 0. TitleIndex holds each title's search form. Titles handed to composeLater are composed on
 * a worker and come back through titleComposed, which finds the clip by id and may show or hide
 * its row.
 */
#include "ui/ClipListModel.h"

#include "platform/SymbolImage.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <string_view>

// Both sides go through searchForm, so matching is done on composed code units; an empty needle is
// found at position 0 and so matches any title.
bool titleMatchesSearch(const QString& title, const QString& searchText) {
    return TitleIndex::codeUnits(TitleIndex::searchForm(title))
               .find(TitleIndex::codeUnits(TitleIndex::searchForm(searchText))) !=
           std::u16string_view::npos;
}

QString rowAccessibleName(const QString& title) {
    // Blank lines before the text are skipped, as the row shows them as spaces; a title that is
    // blank for longer than this reads as blank.
    constexpr qsizetype lookedAt = 4 * 1024;
    const auto isBreak = [](QChar character) {
        return character == u'\n' || character == u'\r' || character == QChar::LineSeparator ||
               character == QChar::ParagraphSeparator;
    };
    const QStringView head = QStringView(title).left(lookedAt);
    qsizetype start = 0;
    // isSpace also covers line breaks, so blank lines and indentation are skipped together.
    while (start < head.size() && head[start].isSpace()) {
        ++start;
    }
    if (start == head.size()) {
        return {};
    }
    qsizetype end = start;
    // Scanning one character past the limit separates a line of exactly 200 characters, which is
    // returned whole, from a longer one that must be cut: a 250-character line stops at 201 and
    // goes on to the cut below.
    const qsizetype limit = std::min(head.size(), start + maxAccessibleNameLength + 1);
    while (end < limit && !isBreak(head[end])) {
        ++end;
    }
    if (end - start <= maxAccessibleNameLength) {
        return head.mid(start, end - start).trimmed().toString();
    }
    // Cut where a character ends: never between a letter and its accent or in a surrogate pair.
    QString line =
        head.mid(start, std::min(head.size() - start, maxAccessibleNameLength + 16)).toString();
    // The 16 spare characters let the finder see whether combining marks follow position 200; if
    // 200 falls inside a cluster, the cut moves back to the cluster's start.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, line);
    characters.setPosition(maxAccessibleNameLength);
    if (!characters.isAtBoundary()) {
        characters.toPreviousBoundary();
    }
    // The ellipsis is added after trimming, so no space sits before it.
    line.truncate(std::max<qsizetype>(0, characters.position()));
    return line.trimmed() + QChar(0x2026);
}

ClipListModel::ClipListModel(QObject* parent) : QAbstractListModel(parent) {}

ClipListModel::~ClipListModel() = default;

void ClipListModel::append(ClipboardItem clip) {
    if (titles_.add(clip)) {
        composeLater(clip);
    }
    // This is tested before the move below empties clip. The new clip always takes row 0, while
    // its index goes at the back of shown_, which keeps shown_ ascending.
    const bool shown = titles_.contains(clip, codeUnits(needle_));
    history_.push_back(std::move(clip));
    if (shown) {
        beginInsertRows({}, 0, 0);
        shown_.push_back(history_.size() - 1);
        endInsertRows();
    }
}

void ClipListModel::moveToEnd(size_t index, ClipboardItem clip) {
    // An out-of-range index is ignored and leaves everything unchanged.
    if (index >= history_.size()) {
        return;
    }
    // shown_ is ascending, so a binary search finds the index or the place it would go; commit and
    // the row calculation both reuse found.
    const auto found = std::lower_bound(shown_.begin(), shown_.end(), index);
    const bool wasShown = found != shown_.end() && *found == index;
    if (titles_.moveToEnd(history_[index], clip)) {
        composeLater(clip);
    }
    const bool willShow = titles_.contains(clip, codeUnits(needle_));
    // Removing history[index] shifts each later index down by one, so the shown entries after it
    // are decremented, and a matching clip takes the new last index. Example: with shown_ {2,5,7}
    // and index 5, the result is {2,6,last}.
    const auto commit = [&] {
        history_.erase(history_.begin() + qsizetype(index));
        history_.push_back(std::move(clip));
        auto later = wasShown ? shown_.erase(found) : found;
        std::for_each(later, shown_.end(), [](size_t& shownIndex) { --shownIndex; });
        if (willShow) {
            shown_.push_back(history_.size() - 1);
        }
    };
    // For position 1 of three entries in shown_, the row is 3 - 1 - 1 = 1.
    const int from = wasShown ? rowOfShownPosition(size_t(found - shown_.begin())) : -1;
    if (wasShown && willShow) {
        // The clip is already the top row and stays there, so no row moves; only its data may
        // differ.
        if (from == 0) {
            commit();
            emit dataChanged(this->index(0), this->index(0));
            return;
        }
        // The destination 0 lies above from, and the data changes between the begin and end calls,
        // as Qt's move protocol requires.
        beginMoveRows({}, from, from, {}, 0);
        commit();
        endMoveRows();
    } else if (wasShown) {
        beginRemoveRows({}, from, from);
        commit();
        endRemoveRows();
    } else if (willShow) {
        commit();
        beginInsertRows({}, 0, 0);
        endInsertRows();
    } else {
        commit();
    }
}

// The title is captured by value, so the worker never reads history_. The result is routed back by
// id rather than by index, because the clip may move or be removed before it arrives.
void ClipListModel::composeLater(const ClipboardItem& clip) {
    composers_.run(
        [title = clip.title](std::stop_token) { return TitleIndex::searchForm(title); },
        [this, id = clip.id()](const QString& composed) { titleComposed(id, composed); });
}

void ClipListModel::titleComposed(const QUuid& id, const QString& composed) {
    const auto found = std::find_if(history_.rbegin(), history_.rend(),
                                    [&](const ClipboardItem& clip) { return clip.id() == id; });
    // The clip was moved away under another id or cleared in the meantime, so there is nothing to
    // update.
    if (found == history_.rend()) {
        return;
    }
    // Turns the reverse iterator into a forward index: with 10 clips, rbegin gives 10 - 1 = 9.
    const size_t index = size_t(history_.rend() - found) - 1;
    titles_.replace(*found, composed);
    // The composed title may match the search where the title as copied did not, or the reverse.
    const auto position = std::lower_bound(shown_.begin(), shown_.end(), index);
    const bool wasShown = position != shown_.end() && *position == index;
    const bool willShow = titles_.contains(*found, codeUnits(needle_));
    // Rows count from the end of shown_. With shown_ {2,5,7}, a new index 6 goes before 7 and
    // becomes row 1; an already shown 5 is also row 1, because its own entry is subtracted.
    const int row = int(shown_.end() - position) - (wasShown ? 1 : 0);
    if (willShow && !wasShown) {
        beginInsertRows({}, row, row);
        shown_.insert(position, index);
        endInsertRows();
    } else if (wasShown && !willShow) {
        beginRemoveRows({}, row, row);
        shown_.erase(position);
        endRemoveRows();
    }
}

void ClipListModel::clear() {
    // Composed titles that arrive after this find no clip with their id and are dropped.
    beginResetModel();
    // Swapped out rather than cleared, which would keep the capacity of the longest history.
    std::vector<ClipboardItem>().swap(history_);
    titles_.clear();
    std::vector<size_t>().swap(shown_);
    endResetModel();
}

void ClipListModel::setSearchText(const QString& searchText) {
    if (searchText == searchText_) {
        return;
    }
    // A text that contains the previous one can only hide rows: test the shown ones alone.
    QString needleForm = TitleIndex::searchForm(searchText);
    const std::u16string_view needle = codeUnits(needleForm);
    std::vector<size_t> shown;
    const auto keep = [&](size_t index) {
        if (titles_.contains(history_[index], needle)) {
            shown.push_back(index);
        }
    };
    // An empty previous needle is contained in any text, and its shown rows are then all rows, so
    // this branch still holds. Both branches add indices in ascending order, so the new shown_
    // stays sorted.
    if (needleForm.contains(needle_)) {
        shown.reserve(shown_.size());
        std::for_each(shown_.begin(), shown_.end(), keep);
    } else {
        shown.reserve(history_.size());
        for (size_t index = 0; index < history_.size(); ++index) {
            keep(index);
        }
    }
    // The search state is stored even when the rows do not change, so the next narrowing test
    // compares against this text.
    searchText_ = searchText;
    needle_ = std::move(needleForm);
    if (shown == shown_) {
        return;
    }
    beginResetModel();
    shown_ = std::move(shown);
    endResetModel();
}

// row must lie in [0, rowCount()); it is not checked.
const ClipboardItem& ClipListModel::clipAt(int row) const {
    return history_[historyIndex(row)];
}

int ClipListModel::rowOf(const QUuid& id) const {
    // Newest first: the clip looked for is most often the newest.
    for (auto shown = shown_.rbegin(); shown != shown_.rend(); ++shown) {
        if (history_[*shown].id() == id) {
            // Because rows run newest first, the distance from rbegin is the row itself.
            return int(shown - shown_.rbegin());
        }
    }
    return -1;
}

int ClipListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invalid root index has rows.
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant ClipListModel::data(const QModelIndex& index, int role) const {
    // Indices that are out of range or belong to another model get an empty variant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const ClipboardItem& clip = clipAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return clip.title;
        case Qt::AccessibleTextRole:
            return rowAccessibleName(clip.title);
        case Qt::DecorationRole:
            return symbol(clip.itemType);
        case IdRole:
            return clip.id();
        case BadgeRole:
            return index.row() + 1;
        case Qt::AccessibleDescriptionRole:
            return QString::number(index.row() + 1);  // the badge, for those who cannot see it
        default:
            return {};
    }
}

QHash<int, QByteArray> ClipListModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "clipId");
    names.insert(BadgeRole, "badge");
    return names;
}

const QIcon& ClipListModel::symbol(const ClipboardItemType& type) const {
    // The cache is indexed by the kind's numeric value, which must be below 3. Each icon is looked
    // up by the kind's raw value on first use and reused after that.
    auto& cached = symbols_[size_t(type.value())];
    if (!cached) {
        cached = SymbolImage::icon(type.rawValue());
    }
    return *cached;
}
