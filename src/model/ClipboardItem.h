#pragma once

#include "capture/Pasteboard.h"
#include "model/ClipboardItemType.h"
#include "platform/SystemPasteboard.h"
#include "platform/TypeIdentifier.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

// One clip: what the history keeps of one copy. A plain value; only the clip builder makes one.
class ClipboardItem {
public:
    // The clip builder: reads the item's types and contents and takes the change's time and
    // source from `info` (none for the clip seeded at start).
    ClipboardItem(const Pasteboard::Item& item,
                  const std::optional<SystemPasteboard::ContentsInfo>& info);

    // Fixed for the clip's life.
    const QUuid& id() const { return id_; }

    QString title;
    std::optional<Pasteboard::Item> content;
    std::optional<QString> sourceAppId;
    std::optional<QUrl> sourceAppURL;
    QStringList types;
    std::optional<QDateTime> date;
    ClipboardItemType itemType = ClipboardItemType::unassigned;
    std::optional<QString> possibleText;
    std::optional<QString> possibleRtf;
    std::optional<QUrl> possibleFileUrl;
    std::optional<TypeIdentifier> possibleUT;

    // All twelve fields, in order; presence before value for the optional ones.
    bool operator==(const ClipboardItem& other) const;
    size_t hash(size_t seed = 0) const;

private:
    QUuid id_;
};

inline size_t qHash(const ClipboardItem& item, size_t seed = 0) {
    return item.hash(seed);
}

// What the builder reads of one item.
struct ClipContents {
    QString title;
    std::optional<QString> possibleText;
    std::optional<QString> possibleRtf;
    std::optional<QUrl> possibleFileUrl;
    std::optional<TypeIdentifier> possibleUT;
    ClipboardItemType itemType = ClipboardItemType::textItem;
};

ClipContents readClipContents(const Pasteboard::Item& item);
