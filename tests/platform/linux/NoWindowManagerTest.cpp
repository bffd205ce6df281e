/*
 * Tests the window list and frontmost application with no window manager, on a private Xvfb
 * server. PrivateDisplay starts the server, points DISPLAY at it, and restores DISPLAY when the
 * test ends. The window server and workspace are made only once DISPLAY names that server. Helper
 * windows, one of them in a fake frame, show three things: the list gives a frame's bounds under
 * its client's number, the list is stacked by mapping order, and the input focus alone decides the
 * frontmost application.
 */
#include "QtPrinters.h"
#include "TestDesktop.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/WindowHelperProcess.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRectF>
#include <QTest>

namespace {

// An X server of the test's own with no window manager, the environment's DISPLAY while it lives.
class PrivateDisplay {
public:
    // -displayfd 1 makes Xvfb pick a free display number and write it to standard output. ready_
    // stays false if Xvfb does not start or no number arrives in time.
    PrivateDisplay() : saved_(qgetenv("DISPLAY")) {
        server_.start("Xvfb",
                      {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
        if (server_.waitForStarted(5000) && server_.waitForReadyRead(10000)) {
            const QByteArray number = server_.readLine().trimmed();
            if (!number.isEmpty()) {
                qputenv("DISPLAY", ":" + number);
                ready_ = true;
            }
        }
    }
    // DISPLAY is restored before the server is ended.
    ~PrivateDisplay() {
        qputenv("DISPLAY", saved_);
        server_.terminate();
        server_.waitForFinished(5000);
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool ready() const { return ready_; }

private:
    QByteArray saved_;
    QProcess server_;
    bool ready_ = false;
};

// Returns the record with window's number and, when asked, its index in the list, which the
// stacking check compares. An absent list is treated as empty.
std::optional<QVariantMap> recordOf(const std::optional<QVariantList>& list, quint32 window,
                                    qsizetype* position = nullptr) {
    for (qsizetype i = 0; list && i < list->size(); ++i) {
        const QVariantMap record = list->at(i).toMap();
        if (record.value(WindowListKey::number).toUInt() == window) {
            if (position != nullptr) {
                *position = i;
            }
            return record;
        }
    }
    return std::nullopt;
}

QRectF boundsOf(const QVariantMap& record) {
    const QVariantMap bounds = record.value(WindowListKey::bounds).toMap();
    return QRectF(bounds.value("X").toDouble(), bounds.value("Y").toDouble(),
                  bounds.value("Width").toDouble(), bounds.value("Height").toDouble());
}

}  // namespace

TEST(NoWindowManager, TheWindowTreeGivesTheListAndTheInputFocusTheFrontmostApplication) {
    TestDesktop::instance();
    const PrivateDisplay display;
    ASSERT_TRUE(display.ready());
    const auto server = LinuxPlatform::makeWindowServer();
    const auto workspace = LinuxPlatform::makeWorkspace();

    WindowHelperProcess plain({"--position", "10,10", "--size", "100x80"});
    WindowHelperProcess framed({"--fake-frame", "--position", "200,150", "--size", "100x80"});
    ASSERT_TRUE(plain.ready() && framed.ready());
    std::optional<QVariantList> list;
    // Windows appear asynchronously, so this polls until both are listed; list keeps the last
    // snapshot for the checks below.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        list = server->windowList(WindowServer::optionOnScreenOnly, 0);
        return recordOf(list, plain.window()) && recordOf(list, framed.window());
    }));
    qsizetype plainPosition = -1;
    qsizetype framedPosition = -1;
    const auto plainRecord = recordOf(list, plain.window(), &plainPosition);
    const auto framedRecord = recordOf(list, framed.window(), &framedPosition);
    EXPECT_EQ(boundsOf(*plainRecord), QRectF(10, 10, 100, 80));
    EXPECT_EQ(plainRecord->value(WindowListKey::ownerPID).toLongLong(), plain.pid());
    // 110x105 rather than 100x80: the frame adds 10 to the width and 25 to the height around the
    // client.
    EXPECT_EQ(boundsOf(*framedRecord), QRectF(200, 150, 110, 105))
        << "the frame's rectangle, under the number of the client it holds";
    EXPECT_EQ(framedRecord->value(WindowListKey::ownerPID).toLongLong(), framed.pid());
    // A smaller index is further in front.
    EXPECT_LT(framedPosition, plainPosition) << "the window mapped last is in front";

    // Neither helper above asked for the input focus, and with no window manager nothing gives it
    // to them.
    EXPECT_FALSE(workspace->frontmostApplication()) << "nothing has the input focus yet";
    WindowHelperProcess focused({"--fake-frame", "--input-focus", "--position", "400,300"});
    ASSERT_TRUE(focused.ready());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const RunningApplicationPtr app = workspace->frontmostApplication();
        return app && app->processIdentifier() == focused.pid();
    }));
}
