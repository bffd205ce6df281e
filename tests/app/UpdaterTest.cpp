/*
 * Exercises the feed-based update check against the local feed server. The tests cover which
 * outcome, versions, link and failure reason each feed, status, address or timeout yields, that
 * checks run only after start and never overlap, and that the controller starts its updater and
 * shows the result in a message box. The check helper turns the asynchronous checkFinished signal
 * into a returned result.
 */
#include "app/LocalFeedServer.h"
#include "app/UpdateAlert.h"
#include "app/Updater.h"
#include "app/UpdaterController.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

namespace {

using Outcome = UpdateCheckResult::Outcome;

// Wraps the items in an RSS 2.0 channel that declares the sparkle prefix used by the version
// elements and attributes.
QByteArray feedWith(const QByteArray& items) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
<channel><title>Keepsnap</title>)" +
           items + "</channel></rss>";
}

// Two items that give their version in two ways: the first through attributes on an enclosure, the
// second through child elements. The check reports the higher one, 1.2.0, with its link.
const QByteArray twoReleases = feedWith(R"(
<item><title>1.0.0</title>
  <enclosure url="https://example.org/keepsnap-1.0.0.tar.gz" sparkle:version="100"
             sparkle:shortVersionString="1.0.0" length="1" type="application/octet-stream"/></item>
<item><title>1.2.0</title><sparkle:version>1.2.0</sparkle:version>
  <link>https://example.org/keepsnap-1.2.0.tar.gz</link></item>)");

// The version text goes through QVersionNumber::fromString, and the timeout is five seconds unless
// a test overrides it.
Updater::Configuration configuration(const QUrl& feed, const char* version) {
    return Updater::Configuration{feed, QVersionNumber::fromString(QLatin1String(version)),
                                  std::chrono::seconds(5)};
}

// The spy is attached before the trigger so an emission during checkForUpdates is not missed, and
// isEmpty skips the wait in that case. A check that never finishes records a failure and yields a
// default result.
UpdateCheckResult check(Updater& updater) {
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.checkForUpdates();
    if (finished.isEmpty() && !finished.wait(10000)) {
        ADD_FAILURE() << "the check never finished";
        return {};
    }
    EXPECT_EQ(finished.size(), 1);
    return finished.takeFirst().at(0).value<UpdateCheckResult>();
}

}  // namespace

TEST(Updater, TellsWhetherTheFeedAnnouncesANewerVersionOrWhyTheCheckFailed) {
    struct Case {
        const char* name;
        QByteArray body;
        int status;
        const char* currentVersion;
        Outcome outcome;
        QString latest;
        QString link;
        QString reasonContains;
    };
    // Even when up to date, as when running 2.0 against 1.2.0, the latest version and link are
    // reported. In the no-release case neither item counts: one version does not parse and the
    // other link is a javascript: address.
    const Case cases[] = {
        {"newer version",
         twoReleases,
         200,
         "1.1.0",
         Outcome::updateAvailable,
         "1.2.0",
         "https://example.org/keepsnap-1.2.0.tar.gz",
         {}},
        {"same version",
         twoReleases,
         200,
         "1.2.0",
         Outcome::upToDate,
         "1.2.0",
         "https://example.org/keepsnap-1.2.0.tar.gz",
         {}},
        {"running a newer build",
         twoReleases,
         200,
         "2.0",
         Outcome::upToDate,
         "1.2.0",
         "https://example.org/keepsnap-1.2.0.tar.gz",
         {}},
        {"enclosure only",
         feedWith(R"(<item><enclosure url="https://example.org/k.tgz"
            sparkle:shortVersionString="0.2.0"/></item>)"),
         200,
         "0.1.0",
         Outcome::updateAvailable,
         "0.2.0",
         "https://example.org/k.tgz",
         {}},
        {"malformed XML",
         "<rss><channel><item><title>1.3</item></channel>",
         200,
         "1.0",
         Outcome::failed,
         {},
         {},
         "not valid XML"},
        {"not RSS",
         "<html><body>Not found</body></html>",
         200,
         "1.0",
         Outcome::failed,
         {},
         {},
         "not an RSS feed"},
        {"items without usable version or link",
         feedWith(
             R"(<item><sparkle:version>soon</sparkle:version><link>https://e.org/a</link></item>
                     <item><sparkle:version>3.0</sparkle:version><link>javascript:alert(1)</link></item>)"),
         200,
         "1.0",
         Outcome::failed,
         {},
         {},
         "announces no release"},
        {"HTTP error", "gone", 404, "1.0", Outcome::failed, {}, {}, "could not be fetched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalFeedServer server;
        server.respond(c.body, c.status);
        Updater updater(configuration(server.url(), c.currentVersion));
        updater.start();
        const UpdateCheckResult result = check(updater);
        EXPECT_EQ(result.outcome, c.outcome);
        // Round-tripped through QVersionNumber, so the expectation matches the text the result
        // gives for the configured version.
        EXPECT_EQ(result.currentVersion, QVersionNumber::fromString(c.currentVersion).toString());
        EXPECT_EQ(result.latestVersion, c.latest);
        EXPECT_EQ(result.downloadLink.toString(), c.link);
        if (c.reasonContains.isEmpty()) {
            EXPECT_TRUE(result.failureReason.isEmpty()) << result.failureReason.toStdString();
        } else {
            EXPECT_TRUE(result.failureReason.contains(c.reasonContains))
                << result.failureReason.toStdString();
        }
        // Each case builds a fresh server and updater, so exactly one request means a single fetch
        // per check.
        EXPECT_EQ(server.requestCount(), 1);
        // Whatever the outcome, a finished check leaves the updater ready for another.
        EXPECT_TRUE(updater.canCheckForUpdates());
    }
}

TEST(Updater, ServerDownOrNoFeedAddressIsAFailureWithAReason) {
    QUrl downUrl;
    {
        // The server is destroyed at the end of this block, so its port refuses connections and
        // the fetch fails.
        LocalFeedServer server;
        downUrl = server.url();
    }  // the port is closed again: connections are refused
    // An empty address and a file: address each fail with a reason of their own.
    const struct {
        QUrl feed;
        QString reasonContains;
    } cases[] = {
        {downUrl, "could not be fetched"},
        {QUrl(), "no update feed address"},
        {QUrl("file:///etc/passwd"), "not an http or https address"},
    };
    for (const auto& c : cases) {
        Updater updater(configuration(c.feed, "1.0"));
        updater.start();
        const UpdateCheckResult result = check(updater);
        EXPECT_EQ(result.outcome, Outcome::failed);
        EXPECT_TRUE(result.failureReason.contains(c.reasonContains))
            << result.failureReason.toStdString();
        EXPECT_TRUE(updater.canCheckForUpdates());
    }
}

TEST(Updater, AFeedThatNeverAnswersIsACheckThatTimedOut) {
    LocalFeedServer server;
    server.respond(twoReleases);
    server.hold();
    Updater::Configuration slow = configuration(server.url(), "1.0");
    // Far below the five-second default, so the held request outlasts the timeout, and the failure
    // must read as a timeout, not a cancellation.
    slow.timeout = std::chrono::milliseconds(300);
    Updater updater(slow);
    updater.start();
    const UpdateCheckResult result = check(updater);
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_TRUE(result.failureReason.contains("timed out")) << result.failureReason.toStdString();
    EXPECT_FALSE(result.failureReason.contains("cancel", Qt::CaseInsensitive))
        << result.failureReason.toStdString();
    EXPECT_TRUE(updater.canCheckForUpdates());
}

TEST(Updater, ChecksOnlyOnceStartedAndOneAtATime) {
    LocalFeedServer server;
    server.respond(twoReleases);
    server.hold();
    Updater updater(configuration(server.url(), "1.0"));
    QSignalSpy changes(&updater, &Updater::canCheckForUpdatesChanged);
    QSignalSpy finished(&updater, &Updater::checkFinished);

    updater.checkForUpdates();  // not started: nothing happens
    EXPECT_FALSE(updater.canCheckForUpdates());
    QTest::qWait(100);
    EXPECT_EQ(server.requestCount(), 0);

    updater.start();
    EXPECT_TRUE(updater.canCheckForUpdates());
    updater.checkForUpdates();
    EXPECT_FALSE(updater.canCheckForUpdates());
    updater.checkForUpdates();  // ignored while the first runs
    ASSERT_TRUE(eventually([&] { return server.requestCount() == 1; }));
    // Waits past the first request to show that the ignored call did not send a second one.
    QTest::qWait(100);
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(finished.isEmpty());

    server.release();
    ASSERT_TRUE(eventually([&] { return finished.size() == 1; }));
    EXPECT_TRUE(updater.canCheckForUpdates());
    // Three changes: true on start, false when the check begins, true when it finishes; the
    // ignored call emits nothing.
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes.at(0).at(0).toBool(), true);
    EXPECT_EQ(changes.at(1).at(0).toBool(), false);
    EXPECT_EQ(changes.at(2).at(0).toBool(), true);
}

TEST(UpdaterController, StartsItsUpdaterAndShowsTheResultToTheUser) {
    LocalFeedServer server;
    server.respond(twoReleases);
    // The boolean decides whether the controller starts its updater; left unstarted, the updater
    // cannot check.
    UpdaterController notStarted(configuration(server.url(), "1.0"), false);
    EXPECT_FALSE(notStarted.updater().canCheckForUpdates());

    UpdaterController controller(configuration(server.url(), "1.0"), true);
    ASSERT_TRUE(controller.updater().canCheckForUpdates());
    controller.updater().checkForUpdates();
    QMessageBox* shown = nullptr;
    // The result shows as a visible top-level message box, found by scanning all top-level widgets
    // because the controller exposes no reference to it.
    ASSERT_TRUE(eventually([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                shown = box;
            }
        }
        return shown != nullptr;
    }));
    EXPECT_EQ(shown->text(), "A new version of Keepsnap is available!");
    // The informative text names both versions and carries the download link as an HTML anchor.
    EXPECT_TRUE(shown->informativeText().contains("Keepsnap 1.2.0 is available; you have 1.0."));
    EXPECT_TRUE(
        shown->informativeText().contains("href=\"https://example.org/keepsnap-1.2.0.tar.gz\""));
    shown->close();
}
