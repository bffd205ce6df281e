#include "capture/DynamicTypeIdentifier.h"
#include "model/ClipboardItem.h"

#include <QDir>

namespace {

// The item's string for `type`, asked afresh; never asked for an ignored type.
std::optional<QString> readString(const Pasteboard::Item& item, const QString& type) {
    if (ignoredTypes().contains(type)) {
        return std::nullopt;
    }
    return item.rawValue()->stringForType(type);
}

// The file location a "public.file-url" string names. Everything that shows a file clip
// previews, reveals or prints the location as a local path, so only a file URL of this machine
// ("localhost" or no host) with an absolute path counts; anything else gives no location and the
// clip stays a text clip. Surrounding whitespace is dropped: a URI-list line ends in CR LF.
std::optional<QUrl> fileLocation(const QString& string) {
    QUrl url(string.trimmed());
    if (!url.isValid() || !url.isLocalFile()) {
        return std::nullopt;
    }
    if (url.host() == QLatin1String("localhost")) {
        url.setHost(QString());
    }
    if (!url.host().isEmpty() || !QDir::isAbsolutePath(url.toLocalFile())) {
        return std::nullopt;
    }
    return url;
}

// Successive clips mostly offer the same types and come from the same application: each such
// value is then a handle to the previous clip's, not a copy of its own that every clip keeps.
template <class T>
T sharedWithPrevious(T value) {
    thread_local T previous;
    if (!(value == previous)) {
        previous = std::move(value);
    }
    return previous;
}

}  // namespace

ClipboardItem::ClipboardItem(const Pasteboard::Item& item,
                             const std::optional<SystemPasteboard::ContentsInfo>& info)
    : content(item), id_(QUuid::createUuid()) {
    QStringList names;
    for (const auto& type : item.types()) {
        names.append(legacyTypeName(type.xType()).value_or(type.xType()));
    }
    types = sharedWithPrevious(std::move(names));

    ClipContents contents = readClipContents(item);
    title = std::move(contents.title);
    possibleText = std::move(contents.possibleText);
    possibleRtf = std::move(contents.possibleRtf);
    possibleFileUrl = std::move(contents.possibleFileUrl);
    possibleUT = std::move(contents.possibleUT);
    itemType = contents.itemType;

    if (info) {
        date = info->created;
        sourceAppId = sharedWithPrevious(info->sourceAppBundleIdentifier);
        sourceAppURL = sharedWithPrevious(info->sourceAppURL);
    }
}

ClipContents readClipContents(const Pasteboard::Item& item) {
    ClipContents contents;
    contents.title = QStringLiteral("Unknown");
    // Each check asks for the string on its own, before it looks at the type name.
    for (const auto& type : item.types()) {
        const QString& name = type.xType();
        if (const auto text = readString(item, name);
            text && name == TypeIdentifiers::plainText()) {
            contents.possibleText = *text;
            contents.title = *text;
        }
        if (const auto rtf = readString(item, name); rtf && name == TypeIdentifiers::rtf()) {
            contents.possibleRtf = *rtf;
        }
        if (const auto url = readString(item, name); url && name == TypeIdentifiers::fileUrl()) {
            if (auto location = fileLocation(*url)) {
                contents.possibleFileUrl = std::move(location);
                contents.possibleUT = TypeIdentifier(TypeIdentifiers::fileUrl());
            }
        }
    }
    // An item may answer a plain text it does not list: a file manager's copy of files, by
    // their names, so that the clip has a title and is found by them.
    if (!contents.possibleText) {
        if (auto text = readString(item, TypeIdentifiers::plainText())) {
            contents.title = *text;
            contents.possibleText = std::move(text);
        }
    }
    contents.itemType =
        contents.possibleFileUrl ? ClipboardItemType::fileItem : ClipboardItemType::textItem;
    return contents;
}
