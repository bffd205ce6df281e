/*
 * End-to-end checks of the built binary under an X11 window manager. Each test makes a fresh
 * temporary home, starts the application through KeepsnapProcess, drives it with xclip copies,
 * xdotool keys and accessibility presses, and reads back rows, windows and frame geometry. Local
 * helpers poll for rows, turn xprop and xwininfo output into numbers and a frame rectangle, and
 * name the active window. Order matters within a test: a window must be mapped before keys or
 * presses reach it, and each copy must show up as a row before the next assertion that counts on
 * it.
 */
#include "KeepsnapProcess.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRect>
#include <QTest>

namespace {

// Waits for the rows to become `expected` (a copy is seen at the observer's next poll).
bool waitForRows(const KeepsnapProcess& keepsnap, const QStringList& expected) {
    // 40 tries 100 ms apart, about 4 seconds plus the time each rows() call spends running the
    // accessibility script.
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (keepsnap.rows() == expected) {
            return true;
        }
        QTest::qWait(100);
    }
    return false;
}

// The roles a person can reach; the naming check applies only to showing nodes with one of these
// roles.
const QStringList controlRoles{"push button", "toggle button", "check box", "text",
                               "list",        "list item",     "menu item"};

// The window the window manager has made active, as xdotool names windows.
QString activeWindow() {
    QProcess xdotool;
    xdotool.start("xdotool", {"getactivewindow"});
    xdotool.waitForFinished(5000);
    // Trimmed so it compares equal to the ids visibleWindows returns; empty when xdotool prints
    // nothing.
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

// The numbers of an X property as xprop prints them ("NAME(CARDINAL) = 0, 0, 1280, 800").
QList<int> propertyNumbers(const QStringList& where, const QString& property) {
    QProcess xprop;
    xprop.start("xprop", where + QStringList{property});
    xprop.waitForFinished(5000);
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput());
    QList<int> numbers;
    // Everything after the first '=' is split on commas, and parts that are not integers are
    // dropped. Example: "_NET_WORKAREA(CARDINAL) = 0, 0, 1280, 800" gives [0, 0, 1280, 800];
    // output with no '=' gives no numbers.
    for (const QString& part : line.section(u'=', 1).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int number = part.trimmed().toInt(&ok);
        if (ok) {
            numbers.append(number);
        }
    }
    return numbers;
}

// The window with its frame, in root coordinates.
QRect frameOf(const QString& window) {
    QProcess xwininfo;
    xwininfo.start("xwininfo", {"-id", window});
    xwininfo.waitForFinished(5000);
    QHash<QString, int> values;
    for (const QString& line : QString::fromUtf8(xwininfo.readAllStandardOutput()).split(u'\n')) {
        // Stores each "Key:  value" line of xwininfo; a line whose value is not a whole number
        // stores 0.
        values.insert(line.section(u':', 0, 0).trimmed(), line.section(u':', 1).toInt());
    }
    const QList<int> extents = propertyNumbers({"-id", window}, "_NET_FRAME_EXTENTS");
    QRect frame(values.value("Absolute upper-left X"), values.value("Absolute upper-left Y"),
                values.value("Width"), values.value("Height"));
    if (extents.size() == 4) {  // left, right, top, bottom
        // Grows the client area by the frame. Example: a client at (100,120) of 900×600 with
        // extents 1, 1, 25, 1 becomes (99,95) of 902×626. Without four extents the frame is the
        // client area alone.
        frame.adjust(-extents[0], -extents[2], extents[1], extents[3]);
    }
    return frame;
}

}  // namespace

// The first window keeps its designed size (900×600 at scale 1) where the screen's available
// area holds it, and is made to fit, frame included, where the scale would make it larger.
TEST(KeepsnapProcess, TheFirstWindowFitsTheScreensAvailableArea) {
    const QList<int> workArea = propertyNumbers({"-root"}, "_NET_WORKAREA");
    ASSERT_GE(workArea.size(), 4) << "the window manager publishes its work area";
    // _NET_WORKAREA lists x, y, width and height for each desktop; only the first desktop's four
    // numbers are used.
    const QRect available(workArea[0], workArea[1], workArea[2], workArea[3]);
    const struct {
        const char* scale;
        bool designedSizeFits;
    } cases[] = {{"1", available.width() > 1000 && available.height() > 700},
                 {"1.5", available.width() > 1450 && available.height() > 1000},
                 {"2", available.width() > 1900 && available.height() > 1300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("scale ") + c.scale);
        QTemporaryDir home;
        KeepsnapProcess keepsnap(home);
        QProcessEnvironment environment = keepsnap.environment();
        environment.insert("QT_SCREEN_SCALE_FACTORS", c.scale);
        // Must be set before start, since a running process keeps the environment it was started
        // with.
        keepsnap.process().setProcessEnvironment(environment);
        keepsnap.start();
        ASSERT_TRUE(keepsnap.waitForVisibleWindows(1));
        const QString window = keepsnap.visibleWindows().front();
        const double scale = QString(c.scale).toDouble();
        if (c.designedSizeFits) {
            // The frame must be at least the scaled designed size, measured from its own top-left
            // corner, and must also lie inside the available area.
            EXPECT_TRUE(eventually([&] {
                return frameOf(window).contains(
                           QRect(frameOf(window).topLeft(), QSize(900, 600) * scale)) &&
                       available.contains(frameOf(window));
            }));
        } else {
            // Where the designed size cannot fit, only fitting inside the available area is
            // required, with 5 seconds allowed for the window to be resized.
            EXPECT_TRUE(eventually([&] { return available.contains(frameOf(window)); }, 5000))
                << "frame " << frameOf(window).width() << "x" << frameOf(window).height() << "+"
                << frameOf(window).x() << "+" << frameOf(window).y();
        }
    }
    KeepsnapProcess::screenshot("keepsnap-fitted");
}

TEST(KeepsnapProcess, StartsEmptyOnAnEmptyClipboard) {
    XclipCopies copies;
    ASSERT_TRUE(copies.copy("gone before launch"));
    // The clipboard had an owner and now has none, so no clip is left over from the copy before
    // launch.
    copies.empty();
    QTemporaryDir home;
    KeepsnapProcess keepsnap(home);
    keepsnap.start();
    ASSERT_TRUE(keepsnap.waitForVisibleWindows(1));
    // Gives the application time for at least one clipboard poll before checking that no row
    // appeared.
    QTest::qWait(500);
    EXPECT_TRUE(keepsnap.rows().isEmpty());
    KeepsnapProcess::screenshot("keepsnap-empty");
}

TEST(KeepsnapProcess, ASlowOwnersContentsAtLaunchAreTheSeedWhetherRecordingOrNot) {
    for (const bool watching : {true, false}) {
        SCOPED_TRACE(watching ? "recording" : "not recording");
        QTemporaryDir home;
        QDir().mkpath(home.filePath("config/keepsnap"));
        QFile settings(home.filePath("config/keepsnap/keepsnap.conf"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // The setting is written before launch, so the application starts with recording either on
        // or off.
        settings.write(watching ? "[General]\nwatching=true\n" : "[General]\nwatching=false\n");
        settings.close();

        // Answers well after the application has stopped waiting for it at start-up.
        QProcess owner;
        owner.start(
            qEnvironmentVariable("KEEPSNAP_TEST_BIN") + "/tests/helpers/keepsnap-clipboard-owner",
            {"--delay", "600", "--text", "UTF8_STRING", "slow at launch"});
        ASSERT_TRUE(owner.waitForReadyRead(5000));
        // The helper prints "owned" once it holds the clipboard, so its text is on the clipboard
        // before the application starts.
        ASSERT_EQ(owner.readLine(), "owned\n");

        KeepsnapProcess keepsnap(home);
        keepsnap.start();
        ASSERT_TRUE(keepsnap.waitForVisibleWindows(1));
        EXPECT_TRUE(waitForRows(keepsnap, {"slow at launch|1"}))
            << keepsnap.rows().join(", ").toStdString();
        bool nothingSelected = false;
        for (const auto& node : keepsnap.accessibilityTree()) {
            // The seed becomes a row, yet the pane shows no selected clip.
            nothingSelected |= node.showing && node.name == "No clip selected";
        }
        EXPECT_TRUE(nothingSelected) << "the seed is not selected";
        owner.kill();
        owner.waitForFinished(2000);
    }
}

TEST(KeepsnapProcess, ShowsOneWindowAndRecordsCopiesAsRowsWithBadges) {
    QTemporaryDir home;
    XclipCopies copies;
    ASSERT_TRUE(copies.copy("on the clipboard at launch"));
    KeepsnapProcess keepsnap(home);
    keepsnap.start();
    ASSERT_TRUE(keepsnap.waitForVisibleWindows(1))
        << keepsnap.visibleWindows().join(' ').toStdString();
    ASSERT_TRUE(waitForRows(keepsnap, {"on the clipboard at launch|1"}));

    for (const char* text : {"first copy", "second copy", "second copy"}) {
        ASSERT_TRUE(copies.copy(text));
        // The 400 ms between copies lets each one be seen at its own poll. The repeated "second
        // copy" still makes a second row, and badges count from 1 at the newest.
        QTest::qWait(400);
    }
    EXPECT_TRUE(waitForRows(keepsnap, {"second copy|1", "second copy|2", "first copy|3",
                                       "on the clipboard at launch|4"}))
        << keepsnap.rows().join(", ").toStdString();
    KeepsnapProcess::screenshot("keepsnap-with-clips");

    // Every control a person can reach carries a name.
    const auto tree = keepsnap.accessibilityTree();
    QStringList names;
    for (const auto& node : tree) {
        // Hidden nodes are skipped, so only controls currently on screen must carry a name.
        if (node.showing && controlRoles.contains(node.role)) {
            EXPECT_FALSE(node.name.isEmpty()) << "an unnamed " << node.role.toStdString();
            names.append(node.name);
        }
    }
    for (const char* control : {"Active", "Clear list", "Search", "Toggle Sidebar", "Keep Snap"}) {
        EXPECT_TRUE(names.contains(control)) << control;
    }

    // The clear-list confirmation; cancelling it keeps every clip.
    ASSERT_TRUE(keepsnap.press("Clear list"));
    QTest::qWait(500);
    // The confirmation dialog is mapped as a second window of the same process.
    EXPECT_EQ(keepsnap.visibleWindows().size(), 2) << "the window and its dialog";
    KeepsnapProcess::screenshot("keepsnap-clear-dialog");
    bool dialogShown = false;
    for (const auto& node : keepsnap.accessibilityTree()) {
        dialogShown |= node.showing && node.name == "Delete all clips";
    }
    EXPECT_TRUE(dialogShown);
    // Cancelling closes the dialog, which brings the window count back to one, and all four rows
    // must still be there.
    ASSERT_TRUE(keepsnap.press("Cancel"));
    EXPECT_TRUE(keepsnap.waitForVisibleWindows(1));
    EXPECT_EQ(keepsnap.rows().size(), 4);
}

// A screen reader reads a row's first line, not the whole clip, and hears which row is selected.
TEST(KeepsnapProcess, RowsAreNamedByTheFirstLineOfTheirTitleAndTellTheirSelection) {
    QTemporaryDir home;
    XclipCopies copies;
    ASSERT_TRUE(copies.copy("first line\nsecond line\nthird"));
    KeepsnapProcess keepsnap(home);
    keepsnap.start();
    ASSERT_TRUE(keepsnap.waitForVisibleWindows(1));
    ASSERT_TRUE(waitForRows(keepsnap, {"first line|1"}))
        << keepsnap.rows().join(", ").toStdString();
    // A first line of 300 characters, followed by a second line.
    const QString longLine = QString(150, 'a') + QString(150, 'b') + "\nnext";
    ASSERT_TRUE(copies.copy(longLine));
    // The row's name is the first 200 characters, 150 a's and 50 b's, followed by an ellipsis; the
    // text after the newline is dropped.
    const QString longName = longLine.left(200) + QChar(0x2026);
    ASSERT_TRUE(waitForRows(keepsnap, {longName + "|1", "first line|2"}))
        << keepsnap.rows().join(", ").toStdString();

    const auto selectedRows = [&] {
        QStringList selected;
        for (const auto& node : keepsnap.accessibilityTree()) {
            if (node.role == "list item" && node.selected) {
                selected.append(node.name);
            }
        }
        return selected;
    };
    // A real mouse click at the row's centre, so the selection comes through the same path as a
    // user's click.
    ASSERT_TRUE(keepsnap.click("first line"));
    EXPECT_TRUE(eventually([&] { return selectedRows() == QStringList{"first line"}; }))
        << selectedRows().join(", ").toStdString();
    ASSERT_TRUE(keepsnap.click(longName));
    EXPECT_TRUE(eventually([&] { return selectedRows() == QStringList{longName}; }))
        << selectedRows().join(", ").toStdString();
}

TEST(KeepsnapProcess, CloseHidesASecondLaunchShowsTheSameWindowAndQuitEnds) {
    QTemporaryDir home;
    XclipCopies copies;
    ASSERT_TRUE(copies.copy("before launch"));
    KeepsnapProcess keepsnap(home);
    keepsnap.start();
    ASSERT_TRUE(keepsnap.waitForVisibleWindows(1));
    ASSERT_TRUE(waitForRows(keepsnap, {"before launch|1"}));
    ASSERT_TRUE(copies.copy("kept while hidden"));
    const QStringList rows{"kept while hidden|1", "before launch|2"};
    ASSERT_TRUE(waitForRows(keepsnap, rows));

    // The window manager's close (Alt+F4 in openbox) hides the window; the process lives on.
    ASSERT_TRUE(keepsnap.typeKeys("alt+F4"));
    // The process keeps running while it has no mapped window.
    EXPECT_TRUE(keepsnap.waitForVisibleWindows(0));
    EXPECT_EQ(keepsnap.process().state(), QProcess::Running);

    // A second launch asks the first to show itself and exits 0.
    QProcess second;
    // Same environment, including the first instance's runtime and config folders.
    second.setProcessEnvironment(keepsnap.environment());
    second.start(KeepsnapProcess::binary(), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(keepsnap.waitForVisibleWindows(1));
    EXPECT_EQ(keepsnap.rows(), rows) << "the same window, same clips";

    // Quit ends it.
    ASSERT_TRUE(keepsnap.typeKeys("ctrl+q"));
    ASSERT_TRUE(keepsnap.process().waitForFinished(10000));
    EXPECT_EQ(keepsnap.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(keepsnap.process().exitCode(), 0);
}

// Whatever hid or minimised the window, a second launch brings it back mapped and active.
TEST(KeepsnapProcess, ASecondLaunchAlwaysShowsAndActivatesTheWindow) {
    QTemporaryDir home;
    KeepsnapProcess keepsnap(home);
    keepsnap.start();
    ASSERT_TRUE(keepsnap.waitForVisibleWindows(1));
    const QString window = keepsnap.visibleWindows().front();
    // Three ways to hide the window, each tried twice so that showing it again works more than
    // once.
    const QStringList hiders[] = {
        {"key", "--window", window, "ctrl+w"},  // a synthetic key event, not through the focus
        {"windowminimize", "--sync", window},
        {"windowunmap", "--sync", window},
    };
    for (const QStringList& hide : hiders) {
        SCOPED_TRACE(hide.join(' ').toStdString());
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            // The hider must have succeeded, and the window must be unmapped, before the second
            // launch tests showing it.
            ASSERT_EQ(QProcess::execute("xdotool", hide), 0);
            ASSERT_TRUE(keepsnap.waitForVisibleWindows(0));
            QProcess second;
            second.setProcessEnvironment(keepsnap.environment());
            second.start(KeepsnapProcess::binary(), {});
            ASSERT_TRUE(second.waitForFinished(10000));
            EXPECT_EQ(second.exitCode(), 0);
            EXPECT_TRUE(keepsnap.waitForVisibleWindows(1));
            EXPECT_TRUE(eventually([&] { return activeWindow() == window; }))
                << activeWindow().toStdString();
            // Shown to stay: xdotool can leave the keys it sent held down, repeating.
            QTest::qWait(300);
            // Checked again after the pause, because a repeating ctrl+w would close the window
            // that has just been shown.
            EXPECT_TRUE(keepsnap.waitForVisibleWindows(1));
            // Releases the keys the first hider may have left held down.
            QProcess::execute("xdotool", {"keyup", "ctrl", "w"});
        }
    }
}

TEST(KeepsnapProcess, QuitEndsWhileTheClipboardThreadWaitsOnAnOwnerThatNeverAnswers) {
    QTemporaryDir home;
    KeepsnapProcess keepsnap(home);
    keepsnap.start();
    ASSERT_TRUE(keepsnap.waitForVisibleWindows(1));

    QProcess owner;
    // Serves UTF8_STRING but never answers the request for it, so the application's clipboard
    // thread stays blocked.
    owner.start(
        qEnvironmentVariable("KEEPSNAP_TEST_BIN") + "/tests/helpers/keepsnap-clipboard-owner",
        {"--text", "UTF8_STRING", "never sent", "--hang", "*"});
    // Once it has been asked for its text, Keepsnap's clipboard thread is waiting for the answer.
    QByteArray said;
    // Collects the owner's output until the request shows up, or until 5 seconds pass with no new
    // output.
    while (!said.contains("request UTF8_STRING") && owner.waitForReadyRead(5000)) {
        said += owner.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("request UTF8_STRING")) << said.toStdString();

    ASSERT_TRUE(keepsnap.typeKeys("ctrl+q"));
    ASSERT_TRUE(keepsnap.process().waitForFinished(10000));
    EXPECT_EQ(keepsnap.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(keepsnap.process().exitCode(), 0);
    // A running owner shows that the application ended without ever getting its answer.
    EXPECT_EQ(owner.state(), QProcess::Running) << "the owner never answered, and still waits";
    owner.kill();
    owner.waitForFinished(5000);
}
