#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <optional>

// Reads an RSS update feed: each <item> announces one release with a version (a
// `shortVersionString` or `version`, as element or as attribute of its <enclosure>) and a
// download link (the enclosure's url, else the item's <link>).
namespace UpdateFeed {

struct Release {
    QVersionNumber version;
    QString versionText;
    QUrl downloadLink;
};

// The newest release the feed announces. None when the feed cannot be read or announces no
// release with a readable version and an http(s) link; `error` then says which.
std::optional<Release> newestRelease(const QByteArray& rss, QString& error);

}  // namespace UpdateFeed
