// The observer over the real clipboard, with the Linux workspace and window list installed: who
// is named as the source of a copy made by another X client.

#include "ClipboardClients.h"
#include "QtPrinters.h"
#include "TestDesktop.h"
#include "capture/PasteboardObservable.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/WindowHelperProcess.h"

#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <optional>

namespace {

const QStringList knownHelper = {"--class", "keepsnap-helper-test,KeepsnapHelperTest"};
const QStringList unknownHelper = {"--class", "keepsnap-other,KeepsnapOther"};
const QString knownHelperId = QStringLiteral("keepsnap.helper");

QUrl systemEntry(const QString& id) {
    return QUrl::fromLocalFile(TestDesktop::instance().systemApplications() + u'/' + id +
                               ".desktop");
}

QUrl homeEntry(const QString& id) {
    return QUrl::fromLocalFile(TestDesktop::instance().homeApplications() + u'/' + id + ".desktop");
}

class SourceAttribution : public testing::Test {
protected:
    void SetUp() override {
        TestDesktop::instance();
        Workspace::setShared(LinuxPlatform::makeWorkspace());
        WindowServer::setShared(LinuxPlatform::makeWindowServer());
        QObject::connect(&observer, &PasteboardObservable::infoChanged, [this] { ++published; });
    }

    void TearDown() override {
        Workspace::setShared(nullptr);
        WindowServer::setShared(nullptr);
    }

    // Activates the helper's window until the workspace names its process as the frontmost.
    static bool bringToFront(WindowHelperProcess& helper) {
        return helper.activateUntil([&] {
            const RunningApplicationPtr app = Workspace::shared()->frontmostApplication();
            return app && app->processIdentifier() == helper.pid();
        });
    }

    // Makes a change with `copy` and checks the source of the record the observer publishes.
    void expectSource(const std::function<void()>& copy,
                      const std::optional<QString>& bundleIdentifier,
                      const std::optional<QUrl>& url) {
        const int before = published;
        copy();
        ASSERT_TRUE(QTest::qWaitFor([&] { return published > before; }, 5000));
        ASSERT_TRUE(observer.info());
        EXPECT_EQ(observer.info()->sourceAppBundleIdentifier, bundleIdentifier);
        EXPECT_EQ(observer.info()->sourceAppURL, url);
    }

    // xclip maps no window, so the windows in front stay as they are while it makes the change.
    void copyWithXclip() { clients.copy("UTF8_STRING", "from xclip"); }

    ClipboardClients clients;
    SystemPasteboard::Observable observer{LinuxPlatform::makeClipboard()};
    int published = 0;
};

TEST_F(SourceAttribution, ACopyWithoutAMarkerComesFromTheFrontWindowsApplication) {
    WindowHelperProcess helper(knownHelper + QStringList{"--focus"});
    ASSERT_TRUE(helper.ready());
    ASSERT_TRUE(bringToFront(helper));
    expectSource([this] { copyWithXclip(); }, knownHelperId, systemEntry(knownHelperId));
}

TEST_F(SourceAttribution, TheFrontWindowCountsBeforeTheFrontmostApplication) {
    // The known helper's window stays above the focused one, whose application has no entry.
    WindowHelperProcess above(knownHelper + QStringList{"--state", "above"});
    WindowHelperProcess focused(unknownHelper + QStringList{"--focus"});
    ASSERT_TRUE(above.ready() && focused.ready());
    ASSERT_TRUE(bringToFront(focused));
    ASSERT_FALSE(Workspace::shared()->frontmostApplication()->bundleIdentifier());
    expectSource([this] { copyWithXclip(); }, knownHelperId, systemEntry(knownHelperId));
}

struct MarkerCase {
    const char* name;
    QString marker;
    std::optional<QString> bundleIdentifier;
    std::optional<QUrl> url;
};

TEST_F(SourceAttribution, TheOwnersSourceMarkerWinsOverTheFrontWindow) {
    const MarkerCase cases[] = {
        {"an installed application", "org.example.Editor", QString("org.example.Editor"),
         homeEntry("org.example.Editor")},
        {"an application that is not installed", "com.example.NotInstalled",
         QString("com.example.NotInstalled"), std::nullopt},
        {"an empty marker names no source", "", std::nullopt, std::nullopt},
    };
    WindowHelperProcess helper(knownHelper + QStringList{"--focus"});
    ASSERT_TRUE(helper.ready());
    ASSERT_TRUE(bringToFront(helper));

    for (const MarkerCase& copy : cases) {
        SCOPED_TRACE(copy.name);
        expectSource(
            [&] {
                clients.own({"--text", "org.nspasteboard.source", copy.marker, "--text",
                             "UTF8_STRING", "marked"});
            },
            copy.bundleIdentifier, copy.url);
    }
}

}  // namespace
