// The screens' frames the window filter compares window bounds with, from the real X server.

#include "QtPrinters.h"
#include "capture/WindowInfo.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/WindowHelperProcess.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

// The root window's size as the test's own connection sees it: the display in root pixels.
QSize rootSize() {
    xcb_connection_t* const c = xcb_connect(nullptr, nullptr);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> owner(c, &xcb_disconnect);
    const xcb_screen_t* const screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return QSize(screen->width_in_pixels, screen->height_in_pixels);
}

bool listed(const QList<WindowInfo>& windows, quint32 window) {
    return std::any_of(windows.begin(), windows.end(),
                       [&](const WindowInfo& info) { return info.identifier == window; });
}

// What a scaled run of this test reports when it is the process under the scale factor.
constexpr char scaledRun[] = "KEEPSNAP_SCALED_SCREENS_RUN";

class Screens : public testing::Test {
protected:
    void SetUp() override {
        ::Screens::setShared(LinuxPlatform::makeScreens());
        WindowServer::setShared(LinuxPlatform::makeWindowServer());
    }
    void TearDown() override {
        ::Screens::setShared(nullptr);
        WindowServer::setShared(nullptr);
    }

    // A translucent window (too faint to be a source only where it covers a screen) that
    // covers the display exactly, and a like one that does not, for comparison.
    static void expectOverlayFiltered() {
        const QSize root = rootSize();
        const QString size = QString("%1x%2").arg(root.width()).arg(root.height());
        WindowHelperProcess overlay(
            {"--override-redirect", "--position", "0,0", "--size", size, "--opacity", "0.3"});
        WindowHelperProcess partial(
            {"--override-redirect", "--position", "0,0", "--size", "400x300", "--opacity", "0.3"});
        ASSERT_TRUE(overlay.ready() && partial.ready());
        const quint32 options =
            WindowServer::optionOnScreenOnly | WindowServer::optionExcludeDesktopElements;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return listed(WindowInfo::userWindows(options), partial.window()); }));
        EXPECT_FALSE(listed(WindowInfo::userWindows(options), overlay.window()))
            << "a translucent window that fills the screen is never the source of a copy";
    }
};

TEST_F(Screens, AreTheMonitorsInRootPixels) {
    const QSize root = rootSize();
    EXPECT_EQ(::Screens::shared()->frames(), (QList<QRectF>{QRectF(QPointF(0, 0), root)}));
    expectOverlayFiltered();
}

// Qt scales its screens' geometry; the window list's bounds are root pixels all the same. The
// scale factor applies from the start of a process only, so the test runs itself again under one.
TEST_F(Screens, StayInRootPixelsWhenQtScales) {
    if (qEnvironmentVariableIsSet(scaledRun)) {
        ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
        EXPECT_EQ(::Screens::shared()->frames(),
                  (QList<QRectF>{QRectF(QPointF(0, 0), rootSize())}));
        expectOverlayFiltered();
        return;
    }
    QProcess scaled;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_SCREEN_SCALE_FACTORS", "2");
    environment.insert(scaledRun, "1");
    scaled.setProcessEnvironment(environment);
    scaled.setProcessChannelMode(QProcess::MergedChannels);
    scaled.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=Screens.StayInRootPixelsWhenQtScales"});
    ASSERT_TRUE(scaled.waitForFinished(60000));
    const QByteArray output = scaled.readAll();
    EXPECT_EQ(scaled.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(scaled.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

}  // namespace
