/*
 * Walks an RSS document with a streaming XML reader, level by level: rss, then each channel, then
 * each item, skipping every other element. Each item's fields are gathered into ItemFields. They
 * become a Release only when both a whole version and an http(s) link with a host are found, and
 * the highest version wins. Errors are written into the caller's string, and a readable feed with
 * no usable item reports one too.
 */
#include "app/UpdateFeed.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

namespace UpdateFeed {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("UpdateFeed", text);
}

QString xmlError(const QXmlStreamReader& reader) {
    return tr("The update feed is not valid XML (line %1: %2).")
        .arg(reader.lineNumber())
        .arg(reader.errorString());
}

// A version only when the whole text is one ("1.2.0", not "1.2.0-beta" or "soon").
std::optional<QVersionNumber> parseVersion(const QString& text) {
    // fromString stops at the first character that is not part of a version and reports where it
    // stopped. For "1.2.0-beta" it stops at index 5 of 10, so the text is rejected.
    const QString trimmed = text.trimmed();
    qsizetype suffix = 0;
    const QVersionNumber version = QVersionNumber::fromString(trimmed, &suffix);
    if (version.isNull() || suffix != trimmed.size()) {
        return std::nullopt;
    }
    return version;
}

// Only links a browser may safely be sent to.
std::optional<QUrl> parseLink(const QString& text) {
    // StrictMode leaves a malformed address invalid instead of correcting it, and an address
    // without a host, such as a relative one, fails the host test.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        return std::nullopt;
    }
    return url;
}

struct ItemFields {
    QString shortVersion;
    QString version;
    QString enclosureUrl;
    QString link;
};

void readVersionAttributes(const QXmlStreamAttributes& attributes, ItemFields& fields) {
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (attribute.name() == QLatin1String("shortVersionString")) {
            fields.shortVersion = attribute.value().toString();
        } else if (attribute.name() == QLatin1String("version")) {
            fields.version = attribute.value().toString();
        }
    }
}

// Reads one <item>; the reader stands on its start element and ends on its end element.
ItemFields readItem(QXmlStreamReader& reader) {
    ItemFields fields;
    while (reader.readNextStartElement()) {
        const auto name = reader.name();
        if (name == QLatin1String("enclosure")) {
            fields.enclosureUrl = reader.attributes().value(QLatin1String("url")).toString();
            // Attributes of the enclosure may set the version, but a later version element in the
            // same item overwrites it, because fields are assigned in document order.
            readVersionAttributes(reader.attributes(), fields);
            reader.skipCurrentElement();
        } else if (name == QLatin1String("shortVersionString")) {
            fields.shortVersion = reader.readElementText();
        } else if (name == QLatin1String("version")) {
            fields.version = reader.readElementText();
        } else if (name == QLatin1String("link")) {
            fields.link = reader.readElementText();
        } else {
            // Unknown children are skipped whole, so readNextStartElement returns false once this
            // item's end element is reached.
            reader.skipCurrentElement();
        }
    }
    return fields;
}

std::optional<Release> releaseOf(const ItemFields& fields) {
    const QString versionText =
        fields.shortVersion.isEmpty() ? fields.version : fields.shortVersion;
    const auto version = parseVersion(versionText);
    auto link = parseLink(fields.enclosureUrl);
    if (!link) {
        link = parseLink(fields.link);
    }
    if (!version || !link) {
        return std::nullopt;
    }
    return Release{*version, versionText.trimmed(), *link};
}

}  // namespace

std::optional<Release> newestRelease(const QByteArray& rss, QString& error) {
    QXmlStreamReader reader(rss);
    std::optional<Release> newest;
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("rss")) {
        error = reader.hasError() ? xmlError(reader) : tr("The update feed is not an RSS feed.");
        return std::nullopt;
    }
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("channel")) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("item")) {
                reader.skipCurrentElement();
                continue;
            }
            const auto release = releaseOf(readItem(reader));
            // The comparison is strictly greater, so among items with equal versions the first one
            // read is kept.
            if (release && (!newest || release->version > newest->version)) {
                newest = release;
            }
        }
    }
    // A parse error ends both loops early, so it is checked here, and any release found before the
    // error is discarded.
    if (reader.hasError()) {
        error = xmlError(reader);
        return std::nullopt;
    }
    if (!newest) {
        error = tr("The update feed announces no release.");
    }
    return newest;
}

}  // namespace UpdateFeed
