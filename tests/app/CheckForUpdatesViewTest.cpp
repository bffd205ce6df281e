/*
 * Checks that the check-for-updates command follows the updater's ability to check. It is disabled
 * before start and while a check runs, and enabled otherwise, and a trigger while disabled sends
 * no request. The local feed server is held, so the check keeps running until it is released.
 */
#include "app/CheckForUpdatesView.h"
#include "app/LocalFeedServer.h"
#include "app/Updater.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

TEST(CheckForUpdatesView, IsEnabledExactlyWhileTheUpdaterCanCheckAndEachUseChecksOnce) {
    EXPECT_FALSE(CheckForUpdatesViewModel().canCheckForUpdates());

    LocalFeedServer server;
    server.respond("<rss><channel/></rss>");
    server.hold();
    Updater updater(
        Updater::Configuration{server.url(), QVersionNumber(1), std::chrono::seconds(5)});
    CheckForUpdatesView view(updater);
    EXPECT_EQ(view.text(), QString::fromUtf8("Check for Updates\u2026"));
    // 17 ASCII bytes for the words plus 3 UTF-8 bytes for the ellipsis: the title ends in the
    // single ellipsis character, not three dots.
    EXPECT_EQ(view.text().toUtf8().size(), 20);
    EXPECT_FALSE(view.checkForUpdatesViewModel().canCheckForUpdates());
    EXPECT_FALSE(view.isEnabled());

    view.trigger();  // disabled: no check
    QTest::qWait(100);
    EXPECT_EQ(server.requestCount(), 0);

    updater.start();  // the updater reports true: enabled without building the view again
    EXPECT_TRUE(view.checkForUpdatesViewModel().canCheckForUpdates());
    EXPECT_TRUE(view.isEnabled());

    QSignalSpy finished(&updater, &Updater::checkFinished);
    view.trigger();
    EXPECT_FALSE(view.isEnabled()) << "a running check disables the command";
    ASSERT_TRUE(eventually([&] { return server.requestCount() == 1; }));
    server.release();
    ASSERT_TRUE(eventually([&] { return finished.size() == 1; }));
    EXPECT_TRUE(view.isEnabled());
    EXPECT_EQ(server.requestCount(), 1);
}

TEST(CheckForUpdatesView, TakesTheUpdatersCurrentValueAtOnce) {
    // A default configuration is enough because no check is triggered; the view has to read the
    // already started updater's state when it is built.
    Updater updater(Updater::Configuration{});
    updater.start();
    const CheckForUpdatesView view(updater);
    EXPECT_TRUE(view.checkForUpdatesViewModel().canCheckForUpdates());
    EXPECT_TRUE(view.isEnabled());
}
