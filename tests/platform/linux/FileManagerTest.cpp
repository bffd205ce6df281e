/*
 * Tests how the Linux workspace shows files in a file manager. When org.freedesktop.FileManager1
 * is on the session bus, it is asked over D-Bus; otherwise the containing folders are opened
 * through QDesktopServices. A fake file manager, exported on a second bus connection, records
 * ShowItems calls. OpenedUrls stands in as the "file" URL handler, so nothing really opens. The
 * first test removes its handler, service, object and named connection, so the second finds no
 * file manager.
 */
#include "QtPrinters.h"
#include "platform/linux/LinuxPlatform.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDesktopServices>
#include <QObject>
#include <QTest>

namespace {

// A file manager on the session bus that remembers what it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public slots:
    // The second argument is ignored; URIs accumulate across calls.
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

// Receives what the default handler would open.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

const QString service = QStringLiteral("org.freedesktop.FileManager1");
const QString path = QStringLiteral("/org/freedesktop/FileManager1");

}  // namespace

TEST(FileManager, ShowsItemsWithPercentEncodedUrisWithoutWaitingForTheAnswer) {
    // A connection of its own, as another process would have: calls to a service of the
    // caller's own connection are answered on the spot.
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "file-manager");
    ASSERT_TRUE(bus.isConnected());
    FakeFileManager manager;
    ASSERT_TRUE(bus.registerObject(path, &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(service));
    OpenedUrls fallback;
    // Registered even though a file manager answers, so the test can check that the fallback stays
    // unused.
    QDesktopServices::setUrlHandler("file", &fallback, "open");

    const auto workspace = LinuxPlatform::makeWorkspace();
    workspace->activateFileViewerSelecting(
        {QUrl::fromLocalFile("/tmp/reports/Q1 #2 ü.txt"), QUrl::fromLocalFile("/tmp/b.txt")});
    // The fake is served on the same thread, so it only sees the call once the event loop runs. An
    // empty list here shows activateFileViewerSelecting did not block on the reply.
    EXPECT_TRUE(manager.shown.isEmpty()) << "the call returned before the file manager answered";
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.shown.size() == 2; }));
    EXPECT_EQ(manager.shown,
              (QStringList{"file:///tmp/reports/Q1%20%232%20%C3%BC.txt", "file:///tmp/b.txt"}));
    // Gives a late fallback call time to arrive before checking that none came.
    QTest::qWait(50);
    EXPECT_TRUE(fallback.opened.isEmpty());

    QDesktopServices::unsetUrlHandler("file");
    bus.unregisterService(service);
    bus.unregisterObject(path);
    QDBusConnection::disconnectFromBus("file-manager");
}

TEST(FileManager, WithoutAFileManagerTheContainingFoldersOpen) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    OpenedUrls fallback;
    QDesktopServices::setUrlHandler("file", &fallback, "open");

    const auto workspace = LinuxPlatform::makeWorkspace();
    workspace->activateFileViewerSelecting({QUrl::fromLocalFile("/tmp/reports/a.txt"),
                                            QUrl::fromLocalFile("/tmp/reports/b.txt"),
                                            QUrl::fromLocalFile("/tmp/other/")});
    // Three URLs open two folders: a.txt and b.txt share /tmp/reports/, and the folder URL
    // /tmp/other/ opens its parent, /tmp/. They come in the order they first appear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fallback.opened.size() == 2; }, 30000));
    EXPECT_EQ(fallback.opened,
              (QList<QUrl>{QUrl::fromLocalFile("/tmp/reports/"), QUrl::fromLocalFile("/tmp/")}));
    QDesktopServices::unsetUrlHandler("file");
}

#include "FileManagerTest.moc"
