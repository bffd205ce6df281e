/*
 * Sends ShowItems to the freedesktop FileManager1 service over the session bus. When the bus is
 * not connected, or the call comes back as an error, it opens each item's containing folder with
 * QDesktopServices instead.
 */
#include "platform/linux/FileManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QStringList>

namespace {

void openContainingFolders(const QList<QUrl>& urls) {
    QList<QUrl> folders;
    for (const QUrl& url : urls) {
        const QUrl folder = url.adjusted(QUrl::StripTrailingSlash).adjusted(QUrl::RemoveFilename);
        if (!folders.contains(folder)) {
            folders.append(folder);
        }
    }
    for (const QUrl& folder : folders) {
        QDesktopServices::openUrl(folder);
    }
}

}  // namespace

void showItemsInFileManager(const QList<QUrl>& urls) {
    if (urls.isEmpty()) {
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openContainingFolders(urls);
        return;
    }
    QStringList uris;
    for (const QUrl& url : urls) {
        uris.append(QString::fromLatin1(url.toEncoded()));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The second argument is the startup notification id, left empty.
    call << uris << QString();
    // The application owns the watcher until the answer (or the bus's time-out) has come.
    auto* const watcher =
        new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [urls](QDBusPendingCallWatcher* finished) {
                         if (finished->isError()) {
                             openContainingFolders(urls);
                         }
                         finished->deleteLater();
                     });
}
