#include "app/SingleInstance.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Asks the instance in `folder` to show itself from another thread, as a second process would,
// while this thread's event loop serves the request.
bool activateFromAnotherLaunch(const QString& folder, QSignalSpy& activations) {
    auto answered = std::async(std::launch::async, [folder] {
        return SingleInstance(folder).activateRunningInstance(std::chrono::seconds(5));
    });
    while (answered.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        QTest::qWait(10);
    }
    return answered.get() && activations.size() == 1;
}

}  // namespace

TEST(SingleInstance, ALaterLaunchDoesNotClaimAndAsksTheFirstToShowItself) {
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
    ASSERT_TRUE(first.claim());
    EXPECT_FALSE(SingleInstance(folder.path()).claim());
    EXPECT_TRUE(activateFromAnotherLaunch(folder.path(), activations));
}

TEST(SingleInstance, NobodyAnsweringIsReportedAfterTheTimeout) {
    QTemporaryDir folder;
    EXPECT_FALSE(
        SingleInstance(folder.path()).activateRunningInstance(std::chrono::milliseconds(200)));
}

TEST(SingleInstance, TakesOverTheLockAndSocketOfAnInstanceThatCrashed) {
    QTemporaryDir folder;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstance crashed(folder.path());
        _exit(crashed.claim() ? 0 : 1);  // ends without releasing anything
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    SingleInstance probe(folder.path());
    ASSERT_TRUE(QFile::exists(folder.filePath("keepsnap.lock")));
    ASSERT_TRUE(QFile::exists(probe.socketPath()));

    SingleInstance next(folder.path());
    QSignalSpy activations(&next, &SingleInstance::activationRequested);
    ASSERT_TRUE(next.claim());
    EXPECT_TRUE(activateFromAnotherLaunch(folder.path(), activations));
}
