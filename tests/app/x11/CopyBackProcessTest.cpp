#include "KeepsnapProcess.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSettings>
#include <QTest>

namespace {

// What the clipboard's owner gives for `target`; empty when nothing answers.
QString clipboardText(const QString& target) {
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-o", "-t", target});
    if (!xclip.waitForFinished(5000) || xclip.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

bool waitForRows(const KeepsnapProcess& keepsnap, const QStringList& expected) {
    return QTest::qWaitFor([&] { return keepsnap.rows() == expected; }, 4000);
}

bool activeSwitchChecked(const KeepsnapProcess& keepsnap) {
    for (const auto& node : keepsnap.accessibilityTree()) {
        if (node.name == "Active") {
            return node.checked;
        }
    }
    return false;
}

}  // namespace

// A clip copied back through the real clipboard is served by Keepsnap and is not recorded again;
// the next copy made elsewhere is.
TEST(KeepsnapProcess, CopyBackIsServedButNotRecordedAgain) {
    QTemporaryDir home;
    XclipCopies copies;
    copies.empty();
    KeepsnapProcess keepsnap(home);
    keepsnap.start();
    ASSERT_TRUE(keepsnap.waitForVisibleWindows(1));
    ASSERT_TRUE(copies.copy("older"));
    ASSERT_TRUE(waitForRows(keepsnap, {"older|1"})) << keepsnap.rows().join(", ").toStdString();
    ASSERT_TRUE(copies.copy("newer"));
    ASSERT_TRUE(waitForRows(keepsnap, {"newer|1", "older|2"}))
        << keepsnap.rows().join(", ").toStdString();

    // The newest clip is selected, so its pane is the one shown.
    ASSERT_TRUE(keepsnap.press("Copy item back to the main clipboard"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return clipboardText("UTF8_STRING") == "newer"; }, 3000));
    KeepsnapProcess::screenshot("keepsnap-copied-back");

    // Well past the pause and several polls: still two clips, and recording is on again.
    QTest::qWait(1500);
    EXPECT_EQ(keepsnap.rows().join(", ").toStdString(), "newer|1, older|2");
    EXPECT_TRUE(activeSwitchChecked(keepsnap));

    ASSERT_TRUE(copies.copy("after"));
    EXPECT_TRUE(waitForRows(keepsnap, {"after|1", "newer|2", "older|3"}))
        << keepsnap.rows().join(", ").toStdString();
}

// A rich clip copied back pastes in an application that reads plain text only as the copy's own
// text, byte for byte (a word longer than the pane's bounds, a surrogate pair at 64 Ki), and in
// one that reads RTF as the RTF.
TEST(KeepsnapProcess, ARichCopyBackPastesItsOwnPlainTextWhole) {
    QTemporaryDir home;
    XclipCopies copies;
    copies.empty();
    KeepsnapProcess keepsnap(home);
    keepsnap.start();
    ASSERT_TRUE(keepsnap.waitForVisibleWindows(1));

    const QString plain = QString(65'535, QChar('a')) + QString::fromUtf8("\U0001F600") +
                          QString(4'000, QChar('z')) + "\nsecond line";
    const QString rtf = "{\\rtf1\\ansi " + QString(65'535, QChar('a')) + "\\u-10179?\\u-8704?" +
                        QString(4'000, QChar('z')) + "\\par second line}";
    QProcess owner;
    owner.start(
        qEnvironmentVariable("KEEPSNAP_TEST_BIN") + "/tests/helpers/keepsnap-clipboard-owner",
        {"--text", "text/rtf", rtf, "--text", "UTF8_STRING", plain});
    ASSERT_TRUE(owner.waitForReadyRead(5000));
    ASSERT_EQ(owner.readLine(), "owned\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return keepsnap.rows().size() == 1; }, 5000))
        << keepsnap.rows().join(", ").toStdString();

    // The newest clip is selected, and its pane shows the rich form: the one copied back.
    ASSERT_TRUE(keepsnap.press("Copy item back to the main clipboard"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return clipboardText("text/rtf") == rtf; }, 3000));
    const QString pasted = clipboardText("UTF8_STRING");
    EXPECT_EQ(pasted.size(), plain.size());
    EXPECT_TRUE(pasted == plain);
    owner.kill();
    owner.waitForFinished(2000);
}

// Quitting within the half second after a copy back, by the Quit key or by SIGTERM, ends the
// process normally; whatever ends it, SIGKILL included, the settings file keeps recording on as
// the user left it, and the next launch records.
TEST(KeepsnapProcess, QuittingRightAfterACopyBackLeavesRecordingOn) {
    enum class End { quitKey, terminate, kill };
    for (const End end : {End::terminate, End::quitKey, End::kill}) {
        SCOPED_TRACE(end == End::terminate ? "SIGTERM" : end == End::kill ? "SIGKILL" : "Ctrl+Q");
        QTemporaryDir home;
        XclipCopies copies;
        copies.empty();
        KeepsnapProcess keepsnap(home);
        keepsnap.start();
        ASSERT_TRUE(keepsnap.waitForVisibleWindows(1));
        ASSERT_TRUE(copies.copy("copied back"));
        ASSERT_TRUE(waitForRows(keepsnap, {"copied back|1"}));
        const QStringList windows = keepsnap.visibleWindows();
        ASSERT_FALSE(windows.isEmpty());

        ASSERT_TRUE(keepsnap.press("Copy item back to the main clipboard"));
        switch (end) {
            case End::terminate:
                keepsnap.process().terminate();
                break;
            case End::kill:
                keepsnap.process().kill();
                break;
            case End::quitKey:
                // A key sent to the window, without waiting for it to be activated first.
                QProcess::execute("xdotool", {"key", "--window", windows.front(), "ctrl+q"});
                // xdotool can leave keys it sent held down once their window is gone.
                QProcess::execute("xdotool", {"keyup", "ctrl", "q"});
                break;
        }
        ASSERT_TRUE(keepsnap.process().waitForFinished(10000));
        if (end != End::kill) {
            EXPECT_EQ(keepsnap.process().exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(keepsnap.process().exitCode(), 0);
        }
        const QSettings stored(home.filePath("config/keepsnap/keepsnap.conf"),
                               QSettings::IniFormat);
        EXPECT_TRUE(stored.value("watching", true).toBool()) << "the pause reached the file";

        if (end == End::kill) {
            KeepsnapProcess next(home);
            next.start();
            ASSERT_TRUE(next.waitForVisibleWindows(1));
            ASSERT_TRUE(copies.copy("after a kill"));
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return next.rows().value(0) == "after a kill|1"; }, 4000))
                << next.rows().join(", ").toStdString();
        }
    }
}
