#include "platform/linux/X11ClipboardTargets.h"

#include "platform/Immortal.h"
#include "platform/TypeIdentifier.h"
#include "platform/Utf8Text.h"

#include <QSet>
#include <QUrl>

#include <algorithm>
#include <array>

namespace X11ClipboardTargets {

namespace {

constexpr QLatin1String uriListTarget("text/uri-list");
constexpr QLatin1String copiedFilesTarget("x-special/gnome-copied-files");

// The MIME type without its parameters, lower-cased: "Image/PNG; x=1" → "image/png".
QString mimeEssence(const QString& target) {
    return target.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

// The URIs of a text/uri-list: one a line, comments and blank lines skipped.
QStringList urisOf(const QString& list) {
    QStringList uris;
    for (const QString& line : list.split(QLatin1Char('\n'))) {
        const QString uri = line.trimmed();
        if (!uri.isEmpty() && !uri.startsWith(QLatin1Char('#'))) {
            uris.append(uri);
        }
    }
    return uris;
}

bool isFileUri(const QString& uri) {
    return uri.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

// The text of the target named `name`, when it was fetched.
std::optional<QString> textOf(const QList<Target>& targets, const QString& name) {
    const auto target = std::find_if(targets.begin(), targets.end(),
                                     [&](const Target& entry) { return entry.name == name; });
    return target == targets.end() ? std::nullopt : target->text;
}

// The files a copy offers, by their URIs: its URI list when every URI in it names a file, else
// the list of a GNOME-style file manager ("copy" or "cut", then a URI a line).
QStringList copiedFiles(const QList<Target>& targets) {
    const auto allFiles = [](const QStringList& uris) {
        return !uris.isEmpty() && std::all_of(uris.begin(), uris.end(), isFileUri);
    };
    if (const auto list = textOf(targets, uriListTarget)) {
        const QStringList uris = urisOf(*list);
        if (allFiles(uris)) {
            return uris;
        }
    }
    if (const auto copied = textOf(targets, copiedFilesTarget)) {
        const QStringList uris = urisOf(copied->section(QLatin1Char('\n'), 1));
        if (allFiles(uris)) {
            return uris;
        }
    }
    return {};
}

// Adds `type` to `item` once; a later target of the same type may still bring the text.
void addType(MemoryPasteboard::ItemContents& item, const QString& type,
             const std::optional<QString>& text) {
    const auto existing = std::find_if(item.begin(), item.end(),
                                       [&](const auto& entry) { return entry.first == type; });
    if (existing == item.end()) {
        item.append({type, text});
    } else if (!existing->second) {
        existing->second = text;
    }
}

// The text without the room its decoding reserved, one unit per UTF-8 byte, which is more than
// a text that is not all ASCII needs: the clip keeps the text as long as it lives.
std::optional<QString> compact(const std::optional<QString>& text) {
    if (!text || text->capacity() <= text->size()) {
        return text;
    }
    QString exact = *text;
    exact.squeeze();
    return exact;
}

}  // namespace

bool isProtocolTarget(const QString& target) {
    // The selection protocol's own targets, its side-effect targets, and the targets that
    // describe the owner rather than what was copied.
    static const Immortal<QSet<QString>> protocol(QSet<QString>{
        QStringLiteral("TARGETS"),
        QStringLiteral("MULTIPLE"),
        QStringLiteral("TIMESTAMP"),
        QStringLiteral("SAVE_TARGETS"),
        QStringLiteral("DELETE"),
        QStringLiteral("INSERT_SELECTION"),
        QStringLiteral("INSERT_PROPERTY"),
        QStringLiteral("INCR"),
        QStringLiteral("ATOM_PAIR"),
        QStringLiteral("LENGTH"),
        QStringLiteral("LIST_LENGTH"),
        QStringLiteral("CLIENT_WINDOW"),
        QStringLiteral("HOST_NAME"),
        QStringLiteral("IP_ADDRESS"),
        QStringLiteral("DECNET_ADDRESS"),
        QStringLiteral("USER"),
        QStringLiteral("NAME"),
        QStringLiteral("CLASS"),
        QStringLiteral("PROCESS"),
        QStringLiteral("TASK"),
        QStringLiteral("OWNER_OS"),
        QStringLiteral("CHARACTER_POSITION"),
        QStringLiteral("LINE_NUMBER"),
        QStringLiteral("COLUMN_NUMBER"),
        QStringLiteral("SPAN"),
    });
    return protocol->contains(target);
}

bool isBinaryTarget(const QString& target) {
    // X11's own image targets name server-side resources, which some owners make on request.
    if (target == QLatin1String("PIXMAP") || target == QLatin1String("BITMAP")) {
        return true;
    }
    static constexpr std::array binaryKinds{QLatin1String("image/"), QLatin1String("audio/"),
                                            QLatin1String("video/")};
    static const Immortal<QSet<QString>> binaryTypes(QSet<QString>{
        QStringLiteral("application/pdf"),
        QStringLiteral("application/octet-stream"),
        QStringLiteral("application/x-qt-image"),
        QStringLiteral("application/zip"),
        QStringLiteral("application/x-zip-compressed"),
        QStringLiteral("application/gzip"),
        QStringLiteral("application/x-gzip"),
        QStringLiteral("application/x-tar"),
        QStringLiteral("application/x-compressed-tar"),
        QStringLiteral("application/x-bzip2"),
        QStringLiteral("application/x-xz"),
        QStringLiteral("application/x-lzma"),
        QStringLiteral("application/zstd"),
        QStringLiteral("application/x-zstd"),
        QStringLiteral("application/x-7z-compressed"),
        QStringLiteral("application/vnd.rar"),
        QStringLiteral("application/x-rar-compressed"),
        QStringLiteral("application/java-archive"),
    });
    const QString essence = mimeEssence(target);
    return binaryTypes->contains(essence) ||
           std::any_of(binaryKinds.begin(), binaryKinds.end(),
                       [&](QLatin1String kind) { return essence.startsWith(kind); });
}

std::optional<QString> answerText(QByteArrayView bytes) {
    while (bytes.endsWith('\0')) {
        bytes.chop(1);
    }
    return utf8Text(bytes);
}

QList<QStringList> fetchGroups(const QStringList& textualTargets) {
    QList<QString> identifiers;
    QList<QStringList> groups;
    for (const QString& target : textualTargets) {
        // A URI list's type depends on its contents, so it is a group of its own.
        const QString identifier =
            target == uriListTarget ? target : TypeIdentifiers::identifierForTarget(target);
        const qsizetype index = identifiers.indexOf(identifier);
        if (index < 0) {
            identifiers.append(identifier);
            groups.append(QStringList{target});
        } else {
            groups[index].append(target);
        }
    }
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringList preferred = TypeIdentifiers::targetsForIdentifier(identifiers[i]);
        const auto rank = [&](const QString& target) {
            const qsizetype position = preferred.indexOf(target);
            return position < 0 ? preferred.size() : position;
        };
        std::stable_sort(groups[i].begin(), groups[i].end(),
                         [&](const QString& a, const QString& b) { return rank(a) < rank(b); });
    }
    return groups;
}

QList<MemoryPasteboard::ItemContents> items(const QList<Target>& targets) {
    MemoryPasteboard::ItemContents first;
    QList<MemoryPasteboard::ItemContents> more;
    for (const Target& target : targets) {
        if (target.name != uriListTarget) {
            const QString type = TypeIdentifiers::identifierForTarget(target.name);
            if (!type.isEmpty()) {
                addType(first, type, compact(target.text));
            }
            continue;
        }
        // A file manager's copy of several files: one item per URI, each naming its own.
        const QStringList uris = target.text ? urisOf(*target.text) : QStringList{};
        const bool files = !uris.isEmpty() && std::all_of(uris.begin(), uris.end(), isFileUri);
        const QString type =
            files ? QStringLiteral("public.file-url") : QStringLiteral("public.url");
        addType(first, type, uris.isEmpty() ? std::nullopt : std::optional<QString>(uris.first()));
        for (qsizetype i = 1; i < uris.size(); ++i) {
            more.append(MemoryPasteboard::ItemContents{{type, uris[i]}});
        }
    }
    if (first.isEmpty()) {
        return {};
    }
    return QList<MemoryPasteboard::ItemContents>{first} + more;
}

QList<MemoryPasteboard::ItemNotes> notes(const QList<Target>& targets) {
    MemoryPasteboard::ItemNotes first;
    for (const Target& target : targets) {
        if (target.sizeNotKept > 0) {
            first.sizeOfTextNotKept =
                std::max<qint64>(first.sizeOfTextNotKept.value_or(0), target.sizeNotKept);
        }
    }
    const bool offersText = std::any_of(targets.begin(), targets.end(), [](const Target& target) {
        return TypeIdentifiers::identifierForTarget(target.name) == TypeIdentifiers::plainText();
    });
    const QStringList files = offersText ? QStringList{} : copiedFiles(targets);
    QStringList names;
    names.reserve(files.size());
    for (const QString& uri : files) {
        names.append(fileDisplayName(uri));
    }
    if (!names.isEmpty()) {
        first.impliedPlainText = names.join(QLatin1Char('\n'));
    }
    QList<MemoryPasteboard::ItemNotes> notes{first};
    // A URI list gives an item for each further file, which names its own.
    const std::optional<QString> list = textOf(targets, uriListTarget);
    if (!names.isEmpty() && list && urisOf(*list) == files) {
        for (qsizetype i = 1; i < names.size(); ++i) {
            notes.append({names[i], std::nullopt});
        }
    }
    return notes;
}

QString fileDisplayName(const QString& uri) {
    QString path = QUrl(uri.trimmed()).path(QUrl::FullyDecoded);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 || path.size() == 1 ? path : path.mid(slash + 1);
}

}  // namespace X11ClipboardTargets
