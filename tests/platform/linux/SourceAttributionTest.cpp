// The observer over the real clipboard, with the Linux workspace and window list installed: who
// is named as the source of a copy made by another X client.

#include "ClipboardClients.h"
#include "QtPrinters.h"
#include "TestDesktop.h"
#include "WindowManagerRecord.h"
#include "capture/PasteboardObservable.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/WindowHelperProcess.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <signal.h>
#include <cstring>
#include <functional>
#include <optional>

namespace {

const QStringList knownHelper = {"--class", "keepsnap-helper-test,KeepsnapHelperTest"};
const QStringList unknownHelper = {"--class", "keepsnap-other,KeepsnapOther"};
const QString knownHelperId = QStringLiteral("keepsnap.helper");
const QString copierId = QStringLiteral("org.example.Copier");
const QString launcherId = QStringLiteral("org.example.Launcher");
const QString keepsnapId = QStringLiteral("org.example.Keepsnap");
const QString terminalId = QStringLiteral("org.example.Terminal");

QUrl systemEntry(const QString& id) {
    return QUrl::fromLocalFile(TestDesktop::instance().systemApplications() + u'/' + id +
                               ".desktop");
}

QUrl homeEntry(const QString& id) {
    return QUrl::fromLocalFile(TestDesktop::instance().homeApplications() + u'/' + id + ".desktop");
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* const reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
}

// A window of this process, standing for Keepsnap's own window; it may declare the entry of an
// installed Keepsnap.
class OwnWindow {
public:
    explicit OwnWindow(const QString& entry) {
        widget_.setWindowTitle(QStringLiteral("Keepsnap under test"));
        widget_.resize(400, 300);
        widget_.show();
        xcb_ = xcb_connect(nullptr, nullptr);
        if (!entry.isEmpty()) {
            const QByteArray id = entry.toUtf8();
            xcb_change_property(xcb_, XCB_PROP_MODE_REPLACE, window(),
                                atom("_KDE_NET_WM_DESKTOP_FILE"), atom("UTF8_STRING"), 8,
                                uint32_t(id.size()), id.constData());
            xcb_flush(xcb_);
        }
    }
    ~OwnWindow() { xcb_disconnect(xcb_); }
    OwnWindow(const OwnWindow&) = delete;
    OwnWindow& operator=(const OwnWindow&) = delete;

    bool exposed() { return QTest::qWaitForWindowExposed(&widget_); }
    xcb_window_t window() const { return xcb_window_t(widget_.winId()); }

    // Asks the window manager to activate the window, as a pager would.
    void activate() {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window();
        event.type = atom("_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 2;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb_)).data->root;
        xcb_send_event(xcb_, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(xcb_);
    }

private:
    xcb_atom_t atom(const char* name) { return internAtom(xcb_, name); }

    QWidget widget_;
    xcb_connection_t* xcb_ = nullptr;
};

class SourceAttribution : public testing::Test {
protected:
    void SetUp() override {
        TestDesktop::instance();
        Workspace::setShared(LinuxPlatform::makeWorkspace());
        WindowServer::setShared(LinuxPlatform::makeWindowServer());
        QObject::connect(&observer, &PasteboardObservable::infoChanged, [this] { ++published; });
    }

    void TearDown() override {
        // Out of the clients' reach: a session of their own. A later test must find the
        // clipboard as empty as they do after the others.
        for (const qint64 pid : detached) {
            ::kill(pid_t(pid), SIGKILL);
        }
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

    // Until `done` holds, asks the window manager every half second to activate `window`.
    static bool activateUntil(OwnWindow& window, const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                if (done()) {
                    return true;
                }
                window.activate();
                QTest::qWait(500);
                return done();
            },
            10000);
    }

    static std::optional<QString> frontmostIdentifier() {
        const RunningApplicationPtr app = Workspace::shared()->frontmostApplication();
        return app ? app->bundleIdentifier() : std::nullopt;
    }

    // A client that says it runs on another host: its process cannot be named from here. It maps
    // no window, so the windows in front stay as they are while it makes the change.
    void copyFromAnotherHost() {
        clients.own({"--machine", "elsewhere.invalid", "--text", "UTF8_STRING", "from afar"});
    }
    // A program with an entry of its own, and no window.
    void copyWithCopier(const QStringList& more = {}) {
        clients.ownThrough(TestDesktop::instance().path("bin/example-copier"),
                           more + QStringList{"--text", "UTF8_STRING", "from the copier"});
    }
    // xclip run by a script, as from a terminal: the launcher leads a session of its own and,
    // like a terminal's shell, outlives the copy; xclip forks and lets the process that connected
    // to the display end.
    void copyWithForkingXclip() {
        clients.run("setsid", {"-w", TestDesktop::instance().path("bin/example-launcher"), "sh",
                               "-c", "printf forked | xclip -selection clipboard; sleep 5"});
    }
    // A command without an entry that left its parents (setsid, then its parent ends), with
    // WINDOWID set as a terminal emulator sets it, or unset; its output goes to no terminal.
    void copyDetached(const std::optional<quint32>& windowId) {
        const QString variable =
            windowId ? "WINDOWID=" + QString::number(*windowId) : QStringLiteral("-u WINDOWID");
        QProcess shell;
        shell.start("sh", {"-c", "env " + variable + " setsid " + ClipboardClients::ownerProgram() +
                                     " --text UTF8_STRING detached </dev/null >/dev/null & "
                                     "echo $!"});
        shell.waitForFinished(10000);
        bool valid = false;
        const qint64 pid = shell.readAllStandardOutput().trimmed().toLongLong(&valid);
        if (valid && pid > 1) {
            detached.append(pid);
        }
    }
    // A command without an entry, run by a launcher that has one.
    void copyFromLaunchedCommand() {
        clients.ownThrough(TestDesktop::instance().path("bin/example-launcher"),
                           {ClipboardClients::ownerProgram(), "--text", "UTF8_STRING", "child"});
    }

    ClipboardClients clients;
    QList<qint64> detached;
    SystemPasteboard::Observable observer{LinuxPlatform::makeClipboard()};
    int published = 0;
};

TEST_F(SourceAttribution, AnOwnerThatCannotBeNamedLeavesTheSourceToTheFrontWindow) {
    WindowHelperProcess helper(knownHelper + QStringList{"--focus"});
    ASSERT_TRUE(helper.ready());
    ASSERT_TRUE(bringToFront(helper));
    expectSource([this] { copyFromAnotherHost(); }, knownHelperId, systemEntry(knownHelperId));
}

TEST_F(SourceAttribution, TheFrontWindowCountsBeforeTheFrontmostApplication) {
    // The known helper's window stays above the focused one, whose application has no entry.
    WindowHelperProcess above(knownHelper + QStringList{"--state", "above"});
    WindowHelperProcess focused(unknownHelper + QStringList{"--focus"});
    ASSERT_TRUE(above.ready() && focused.ready());
    ASSERT_TRUE(bringToFront(focused));
    ASSERT_FALSE(Workspace::shared()->frontmostApplication()->bundleIdentifier());
    expectSource([this] { copyFromAnotherHost(); }, knownHelperId, systemEntry(knownHelperId));
}

struct MarkerCase {
    const char* name;
    bool throughCopier;  // an owner whose own program has an entry
    QString marker;
    std::optional<QString> bundleIdentifier;
    std::optional<QUrl> url;
};

TEST_F(SourceAttribution, TheOwnersSourceMarkerWinsOverTheFrontWindow) {
    const MarkerCase cases[] = {
        {"an installed application", false, "org.example.Editor", QString("org.example.Editor"),
         homeEntry("org.example.Editor")},
        {"an application that is not installed", false, "com.example.NotInstalled",
         QString("com.example.NotInstalled"), std::nullopt},
        {"an empty marker names no source", false, "", std::nullopt, std::nullopt},
        {"an owner with an entry of its own names another", true, "org.example.Editor",
         QString("org.example.Editor"), homeEntry("org.example.Editor")},
        {"an owner with an entry of its own names none", true, "", std::nullopt, std::nullopt},
    };
    WindowHelperProcess helper(knownHelper + QStringList{"--focus"});
    ASSERT_TRUE(helper.ready());
    ASSERT_TRUE(bringToFront(helper));

    for (const MarkerCase& copy : cases) {
        SCOPED_TRACE(copy.name);
        expectSource(
            [&] {
                const QStringList marked{"--text", "org.nspasteboard.source", copy.marker};
                if (copy.throughCopier) {
                    copyWithCopier(marked);
                } else {
                    clients.own(marked + QStringList{"--text", "UTF8_STRING", "marked"});
                }
            },
            copy.bundleIdentifier, copy.url);
    }
}

TEST_F(SourceAttribution, TheWindowManagersCopyIsLeftToTheFrontWindow) {
    // Under XWayland the compositor owns the clipboard for the copies of Wayland applications.
    const WindowManagerRecord record;
    ASSERT_TRUE(record.saved());
    WindowHelperProcess helper(knownHelper + QStringList{"--focus"});
    ASSERT_TRUE(helper.ready());
    ASSERT_TRUE(bringToFront(helper));
    expectSource(
        [this] {
            clients.own({"--window-manager", "--text", "UTF8_STRING", "relayed"});
        },
        knownHelperId, systemEntry(knownHelperId));
}

TEST_F(SourceAttribution, TheOwnerIsTheSourceWhileAnotherApplicationsWindowIsInFront) {
    // The known helper's always-on-top window covers the screen's top left, where it stays in
    // front of whatever is focused.
    WindowHelperProcess above(knownHelper + QStringList{"--state", "above", "--focus"});
    ASSERT_TRUE(above.ready());
    ASSERT_TRUE(bringToFront(above));
    expectSource([this] { copyWithCopier(); }, copierId, systemEntry(copierId));
    expectSource([this] { copyFromLaunchedCommand(); }, launcherId, systemEntry(launcherId));
    expectSource([this] { copyWithForkingXclip(); }, launcherId, systemEntry(launcherId));
    // An application of its own without an entry: no source rather than the window in front.
    expectSource(
        [this] {
            clients.own({"--window", "--text", "UTF8_STRING", "unknown"});
        },
        std::nullopt, std::nullopt);
}

TEST_F(SourceAttribution, RaisingAnotherWindowRightAfterTheCopyKeepsTheSource) {
    WindowHelperProcess helper(knownHelper);
    ASSERT_TRUE(helper.ready());
    expectSource(
        [&] {
            copyWithCopier();
            // Before the observer's next poll.
            helper.activate();
        },
        copierId, systemEntry(copierId));
    // The raise took effect, so the window list would have named the helper.
    EXPECT_TRUE(bringToFront(helper));
    expectSource([this] { copyFromLaunchedCommand(); }, launcherId, systemEntry(launcherId));
}

TEST_F(SourceAttribution, KeepsnapInFrontIsNeverCreditedWithAnotherClientsCopy) {
    OwnWindow keepsnap(keepsnapId);
    ASSERT_TRUE(keepsnap.exposed());
    ASSERT_TRUE(activateUntil(keepsnap, [] { return frontmostIdentifier() == keepsnapId; }));
    const struct {
        const char* name;
        std::function<void()> copy;
        std::optional<QString> bundleIdentifier;
    } cases[] = {
        {"a program with an entry", [this] { copyWithCopier(); }, copierId},
        {"a command run by a launcher", [this] { copyFromLaunchedCommand(); }, launcherId},
        {"an application without an entry",
         [this] {
             clients.own({"--window", "--text", "UTF8_STRING", "unknown"});
         },
         std::nullopt},
        // xclip is Keepsnap's own child here: the walk up its parents must not name Keepsnap.
        {"a command run by Keepsnap", [this] { clients.copy("UTF8_STRING", "from xclip"); },
         std::nullopt},
        // Owners that cannot be traced: the window list decides, and passes over Keepsnap.
        {"an owner of another host", [this] { copyFromAnotherHost(); }, std::nullopt},
        {"a detached command with no terminal", [this] { copyDetached(std::nullopt); },
         std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        expectSource(test.copy, test.bundleIdentifier,
                     test.bundleIdentifier
                         ? std::optional<QUrl>(systemEntry(*test.bundleIdentifier))
                         : std::nullopt);
    }
}

TEST_F(SourceAttribution, ADetachedCommandIsCreditedToTheTerminalItsWindowIdNames) {
    // The terminal: the known helper, too faint for the window list to name it; Keepsnap's
    // window in front.
    WindowHelperProcess terminal(knownHelper +
                                 QStringList{"--opacity", "0.1", "--frame-opacity", "0.1"});
    ASSERT_TRUE(terminal.ready());
    OwnWindow keepsnap(keepsnapId);
    ASSERT_TRUE(keepsnap.exposed());
    ASSERT_TRUE(activateUntil(keepsnap, [] { return frontmostIdentifier() == keepsnapId; }));
    const struct {
        const char* name;
        std::optional<quint32> windowId;
        std::optional<QString> bundleIdentifier;
    } cases[] = {
        {"the terminal's window", terminal.window(), knownHelperId},
        {"no WINDOWID", std::nullopt, std::nullopt},
        {"a window that does not exist", 0x7ffffff0, std::nullopt},
        {"Keepsnap's own window", keepsnap.window(), std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        expectSource([&] { copyDetached(test.windowId); }, test.bundleIdentifier,
                     test.bundleIdentifier
                         ? std::optional<QUrl>(systemEntry(*test.bundleIdentifier))
                         : std::nullopt);
    }
}

TEST_F(SourceAttribution, ADetachedCommandWithoutWindowIdIsCreditedToTheHolderOfItsTerminal) {
    OwnWindow keepsnap(keepsnapId);
    ASSERT_TRUE(keepsnap.exposed());
    ASSERT_TRUE(activateUntil(keepsnap, [] { return frontmostIdentifier() == keepsnapId; }));
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("owner.pid");
    // Typed on the terminal, as in one that sets no WINDOWID (or 0): the command leaves its
    // parents, and keeps the terminal open on its standard descriptors.
    expectSource(
        [&] {
            clients.run(TestDesktop::instance().path("bin/example-terminal"),
                        {"sh", "-c",
                         "env -u WINDOWID setsid " + ClipboardClients::ownerProgram() +
                             " --text UTF8_STRING 'on a terminal' & echo $! >" + pidFile});
        },
        terminalId, systemEntry(terminalId));
    QFile pid(pidFile);
    if (pid.open(QIODevice::ReadOnly)) {
        detached.append(pid.readAll().trimmed().toLongLong());
    }
}

TEST_F(SourceAttribution, ACopyInKeepsnapsOwnViewsIsKeepsnapsWhenAnEntryNamesIt) {
    WindowHelperProcess helper(knownHelper + QStringList{"--state", "above", "--focus"});
    ASSERT_TRUE(helper.ready());
    ASSERT_TRUE(bringToFront(helper));
    {
        // Not installed: no source, not the window in front.
        OwnWindow keepsnap(QString{});
        ASSERT_TRUE(keepsnap.exposed());
        expectSource([] { QGuiApplication::clipboard()->setText("mine"); }, std::nullopt,
                     std::nullopt);
    }
    OwnWindow keepsnap(keepsnapId);
    ASSERT_TRUE(keepsnap.exposed());
    expectSource([] { QGuiApplication::clipboard()->setText("mine again"); }, keepsnapId,
                 systemEntry(keepsnapId));
}

}  // namespace
