#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class PasteboardObservable;

// One item of a pasteboard snapshot. Item objects are identities: a change of the pasteboard
// makes new objects, and reading the items twice without a change gives the same objects.
class SystemPasteboardItem {
public:
    virtual ~SystemPasteboardItem() = default;

    // The item's type names, in the order the owner offered them.
    virtual QStringList types() const = 0;
    // The item's contents for `type` as text; none for a type it does not offer, a binary
    // type, or contents that are not valid text.
    virtual std::optional<QString> stringForType(const QString& type) const = 0;
    // The size in bytes, or a lower bound of it, of a text the owner offered that was too large
    // to keep (listed without its string); none when every text offered was kept.
    virtual std::optional<qint64> sizeOfTextNotKept() const { return std::nullopt; }
};

using SystemPasteboardItemPtr = std::shared_ptr<const SystemPasteboardItem>;

// A pasteboard of the desktop: the general one is the X11 clipboard, the others live in memory.
class SystemPasteboard {
public:
    // What the observer learnt about one change of a pasteboard.
    struct ContentsInfo {
        QUuid id;
        QDateTime created;
        std::optional<QString> sourceAppBundleIdentifier;
        std::optional<QUrl> sourceAppURL;

        bool operator==(const ContentsInfo&) const = default;
    };

    using Observable = PasteboardObservable;

    virtual ~SystemPasteboard() = default;

    // Grows by one at every change; the item list changes together with it.
    virtual qint64 changeCount() const = 0;
    // The current snapshot's items; empty when the pasteboard holds nothing.
    virtual std::vector<SystemPasteboardItemPtr> items() const = 0;
    // The string for `type` of the first item that offers it.
    virtual std::optional<QString> stringForType(const QString& type) const;
    // Empties the pasteboard and takes ownership of it; returns the new change count.
    virtual qint64 clearContents() = 0;
    // Adds `string` under `type` to the first item; false when the pasteboard refused it.
    virtual bool setString(const QString& string, const QString& type) = 0;

    // Where what the pasteboard held when it was made takes time to read (the desktop's
    // clipboard asks its owner, who may be slow to answer), it arrives later, as a change. True
    // until it has arrived, or a change replaced it first.
    virtual bool initialContentsPending() const { return false; }
    // True while the items are those contents, having arrived after the pasteboard was made,
    // until the next change.
    virtual bool holdsLateInitialContents() const { return false; }

    // The general pasteboard (the desktop's clipboard once the application installs it).
    static std::shared_ptr<SystemPasteboard> general();
    static void setGeneral(std::shared_ptr<SystemPasteboard> pasteboard);
    // The in-process pasteboards with no desktop counterpart ("drag", "find", "font", "ruler").
    static std::shared_ptr<SystemPasteboard> named(const QString& name);
};
