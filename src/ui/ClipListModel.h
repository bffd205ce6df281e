#pragma once

#include "model/ClipboardItem.h"
#include "platform/DetachedWorkers.h"
#include "ui/TitleIndex.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QString>
#include <QUuid>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// Whether a clip with this title is shown for this search text: a case-sensitive substring
// match, the text taken as typed; an empty search shows every clip. Canonically equivalent
// text matches: "é" typed as one character finds it spelled as "e" and a combining accent.
bool titleMatchesSearch(const QString& title, const QString& searchText);

// What a screen reader reads for a row: the title's first line that has text, cut at about
// `maxAccessibleNameLength` characters (never inside a character) and then marked with "…". The
// whole title may be a document of megabytes; only its beginning is looked at.
QString rowAccessibleName(const QString& title);
inline constexpr qsizetype maxAccessibleNameLength = 200;

// The clip history (oldest first) and the sidebar's rows over it: newest first, only the clips
// whose title matches the search text. Row 0 is the newest clip shown; its badge is 1.
//
// Every change is told to the views as the smallest change it is (one inserted or moved row),
// so a new clip costs the same with a hundred thousand clips as with ten; only a new search
// text walks the history, and a text that narrows the previous one walks just the shown rows.
class ClipListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, BadgeRole };

    explicit ClipListModel(QObject* parent = nullptr);
    ~ClipListModel() override;

    const std::vector<ClipboardItem>& history() const { return history_; }
    // Adds a clip at the newest end.
    void append(ClipboardItem clip);
    // Removes the clip at `index` of the history and adds `clip` at the newest end.
    void moveToEnd(size_t index, ClipboardItem clip);
    void clear();

    const QString& searchText() const { return searchText_; }
    void setSearchText(const QString& searchText);

    const ClipboardItem& clipAt(int row) const;
    // The row that shows the clip with this id; -1 when none does.
    int rowOf(const QUuid& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    static std::u16string_view codeUnits(const QString& text) {
        return TitleIndex::codeUnits(text);
    }
    // A long title that needs composing is composed on a worker; until then it is searched as
    // copied.
    void composeLater(const ClipboardItem& clip);
    void titleComposed(const QUuid& id, const QString& composed);

    size_t historyIndex(int row) const { return shown_[shown_.size() - 1 - size_t(row)]; }
    int rowOfShownPosition(size_t position) const { return int(shown_.size() - 1 - position); }
    const QIcon& symbol(const ClipboardItemType& type) const;

    std::vector<ClipboardItem> history_;
    TitleIndex titles_;
    // The history indices of the shown clips, ascending (oldest first).
    std::vector<size_t> shown_;
    QString searchText_;
    // The search text composed, as titles are held.
    QString needle_;
    // One symbol per clip kind, looked up once.
    mutable std::array<std::optional<QIcon>, 3> symbols_;
    // Last, so that it goes first: no composed title is delivered to a model being destroyed.
    DetachedWorkers composers_{this};
};
