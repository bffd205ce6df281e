#pragma once

#include "platform/SystemPasteboard.h"

#include <QList>
#include <QPair>

// A pasteboard held in memory: the pasteboards with no desktop counterpart, and the stand-in
// for the clipboard in tests. Every change makes new item objects, as the desktop's does.
class MemoryPasteboard : public SystemPasteboard {
public:
    // One item's contents: each type with its string, or none for a type that has no text.
    using ItemContents = QList<QPair<QString, std::optional<QString>>>;
    // What an item of another client's copy tells beside its types and their strings.
    struct ItemNotes {
        // A plain text the item answers without offering it as a type: the names of the files
        // it offers, where it offers no text.
        std::optional<QString> impliedPlainText;
        std::optional<qint64> sizeOfTextNotKept;

        bool operator==(const ItemNotes&) const = default;
    };

    qint64 changeCount() const override { return changeCount_; }
    std::vector<SystemPasteboardItemPtr> items() const override { return items_; }
    qint64 clearContents() override;
    bool setString(const QString& string, const QString& type) override;

    // Replaces the contents with these items, as another application's copy does: one change.
    // `notes` go with the items in order; fewer notes than items leave the last without.
    void write(const QList<ItemContents>& items, const QList<ItemNotes>& notes = {});
    // Convenience for the common case of one item of plain text.
    void writeText(const QString& text);

private:
    void replace(const QList<ItemContents>& items, const QList<ItemNotes>& notes = {});

    qint64 changeCount_ = 0;
    QList<ItemContents> contents_;
    std::vector<SystemPasteboardItemPtr> items_;
    // The type names of the last item made, which the next item shares when it has the same.
    QStringList lastTypes_;
};
