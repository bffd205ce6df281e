#include "app/SingleInstance.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <future>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// Without a runtime folder the lock and socket go in keepsnap-UID of the temp folder only when
// this user alone can use it; whatever was found there is left as it was.
TEST(SingleInstance, UsesTheTempFolderOnlyWhenItIsThisUsersPrivateFolder) {
    enum class Found { nothing, ownPrivate, ownOpen, everyone, otherUser, link, file };
    const struct {
        const char* name;
        Found found;
        bool usesTemp;
    } cases[] = {
        {"nothing there", Found::nothing, true},
        {"this user's, 0700", Found::ownPrivate, true},
        {"this user's, 0755", Found::ownOpen, false},
        {"0777", Found::everyone, false},
        {"another user's", Found::otherUser, false},
        {"a link to a folder", Found::link, false},
        {"a file", Found::file, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.found == Found::otherUser && getuid() != 0) {
            continue;  // only root can give a folder to another user
        }
        QTemporaryDir temp;
        QTemporaryDir cache;
        const QString shared = temp.filePath(QStringLiteral("keepsnap-%1").arg(getuid()));
        const QByteArray name = QFile::encodeName(shared);
        const QString target = temp.filePath("elsewhere");
        switch (c.found) {
            case Found::nothing:
                break;
            case Found::ownPrivate:
                ASSERT_EQ(mkdir(name, 0700), 0);
                break;
            case Found::ownOpen:
                ASSERT_EQ(mkdir(name, 0755), 0);
                break;
            case Found::everyone:
                ASSERT_EQ(mkdir(name, 0700), 0);
                ASSERT_EQ(chmod(name, 0777), 0);
                break;
            case Found::otherUser:
                ASSERT_EQ(mkdir(name, 0700), 0);
                ASSERT_EQ(chown(name, getuid() + 1000, getgid()), 0);
                break;
            case Found::link:
                ASSERT_EQ(mkdir(QFile::encodeName(target), 0755), 0);
                ASSERT_EQ(symlink(QFile::encodeName(target), name), 0);
                break;
            case Found::file:
                ASSERT_TRUE(QFile(shared).open(QIODevice::WriteOnly));
                break;
        }
        struct stat before {};
        const bool existed = lstat(name, &before) == 0;

        const QString folder = SingleInstance::privateFolder(temp.path(), cache.path());
        if (c.usesTemp) {
            EXPECT_EQ(folder, shared);
        } else {
            EXPECT_TRUE(folder.startsWith(cache.path() + "/")) << folder.toStdString();
        }
        struct stat used {};
        ASSERT_EQ(lstat(QFile::encodeName(folder), &used), 0);
        EXPECT_TRUE(S_ISDIR(used.st_mode));
        EXPECT_EQ(used.st_uid, getuid());
        EXPECT_EQ(used.st_mode & 07777, 0700u);

        struct stat after {};
        if (existed) {
            ASSERT_EQ(lstat(name, &after), 0);
            EXPECT_EQ(after.st_mode, before.st_mode) << "changed what it found";
            EXPECT_EQ(after.st_uid, before.st_uid);
        }
        if (c.found == Found::link) {
            ASSERT_EQ(stat(QFile::encodeName(target), &after), 0);
            EXPECT_EQ(after.st_mode & 07777, 0755u) << "changed the link's target";
        }
        // The folder chosen holds a working instance.
        SingleInstance instance(folder);
        EXPECT_TRUE(instance.claim());
        EXPECT_FALSE(SingleInstance(folder).claim());
    }
}

// Anyone of this user may connect: a connection that never ends its request, or says nothing,
// is dropped, so it costs a few bytes and seconds at most.
TEST(SingleInstance, DropsConnectionsThatSendTooMuchOrNothing) {
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
    ASSERT_TRUE(first.claim());

    QLocalSocket flood;
    flood.connectToServer(first.socketPath());
    ASSERT_TRUE(flood.waitForConnected(2000));
    const QByteArray noNewline(1 << 20, 's');
    // Well before the time a connection is given: dropped for its size alone.
    for (int i = 0; i < 16 && flood.state() == QLocalSocket::ConnectedState; ++i) {
        flood.write(noNewline);
        QTest::qWait(10);
    }
    EXPECT_TRUE(eventually([&] { return flood.state() == QLocalSocket::UnconnectedState; },
                           int(SingleInstance::connectionTime.count() / 2)));

    QLocalSocket silent;
    silent.connectToServer(first.socketPath());
    ASSERT_TRUE(silent.waitForConnected(2000));
    QTest::qWait(int(SingleInstance::connectionTime.count() / 2));
    EXPECT_EQ(silent.state(), QLocalSocket::ConnectedState);
    EXPECT_TRUE(eventually([&] { return silent.state() == QLocalSocket::UnconnectedState; },
                           int(SingleInstance::connectionTime.count() * 2)));

    EXPECT_TRUE(activations.isEmpty());
    // And the instance still answers a real launch.
    EXPECT_TRUE(activateFromAnotherLaunch(folder.path(), activations));
}

// A burst of connections, most closed at once and some left silent, as a script looping on the
// socket makes: the instance serves a bounded number at a time and closes the rest as it accepts
// them, drops the silent ones it kept when their time is up, holds nothing afterwards, and still
// answers a launch.
TEST(SingleInstance, ABurstOfConnectionsIsServedAFewAtATimeAndLeavesNothingBehind) {
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
    ASSERT_TRUE(first.claim());

    constexpr int connections = 3000;
    constexpr int silentEvery = 40;  // 75 silent connections, far more than are served at once
    const QByteArray path = QFile::encodeName(first.socketPath());
    auto burst = std::async(std::launch::async, [path] {
        std::vector<int> silent;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        for (int i = 0; i < connections; ++i) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0 ||
                connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                close(fd);
                continue;  // the listen queue was full for a moment: a refusal, as intended
            }
            if (i % silentEvery == 0) {
                silent.push_back(fd);
            } else {
                close(fd);
            }
        }
        return silent;
    });
    int most = 0;
    while (burst.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        QTest::qWait(1);
        most = std::max(most, first.servedConnections());
    }
    const std::vector<int> silent = burst.get();
    ASSERT_FALSE(silent.empty());
    EXPECT_LE(most, SingleInstance::maxConnections);

    // Every silent connection ends: closed at once or dropped when its time is up.
    const auto closedByTheInstance = [](int fd) {
        char byte = 0;
        return recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
    };
    EXPECT_TRUE(
        eventually([&] { return std::all_of(silent.begin(), silent.end(), closedByTheInstance); },
                   int(SingleInstance::connectionTime.count() * 3)));
    EXPECT_TRUE(eventually([&] { return first.servedConnections() == 0; }));
    for (const int fd : silent) {
        close(fd);
    }
    EXPECT_TRUE(activations.isEmpty());
    EXPECT_TRUE(activateFromAnotherLaunch(folder.path(), activations));
}
