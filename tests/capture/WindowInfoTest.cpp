/*
 * Tests WindowInfo, which reads window-list records into typed values and filters them down to
 * user windows. Each test sets up the window server, screens and workspace of a FakePlatform and
 * then calls WindowInfo's static functions. Filter tests put one window in the list and ask
 * whether userWindows keeps it. Record tests give hand-built QVariantMaps to fromRecord to show
 * which bad values reject a record and which fall back to defaults. A window's owner is found
 * among the running applications by process identifier, and that lookup drives the owner-name,
 * dock and userApp checks.
 */
#include "capture/WindowInfo.h"

#include "fakes/FakePlatform.h"
#include "fakes/FakeRunningApplication.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <limits>

namespace {

using Window = FakeWindowServer::Window;

// Passed unchanged to every userWindows call; one test checks that the window server received
// exactly this value.
constexpr quint32 userWindowOptions = 17;

class WindowInfoTest : public testing::Test {
protected:
    // Whether the window, alone in the list, counts as a user window.
    bool passes(const Window& window) {
        // The list is replaced on each call, so windows from earlier cases in the same test never
        // affect the answer.
        platform.windowServer->setWindows({window});
        return !WindowInfo::userWindows(userWindowOptions).isEmpty();
    }

    // Keeps the order userWindows returns, so tests can check both the filtering and the ordering.
    QList<quint32> userWindowNumbers() {
        QList<quint32> numbers;
        for (const WindowInfo& window : WindowInfo::userWindows(userWindowOptions)) {
            numbers.append(window.identifier);
        }
        return numbers;
    }

    // Used by every TEST_F case; the plain TEST cases build their own platform inside their loops.
    FakePlatform platform;
};

// One window and whether it alone should survive userWindows; `what` labels a failing case.
struct FilterCase {
    const char* what;
    Window window;
    bool passes;
};

// Layers 0 through 23 inclusive pass. 24, 101, -1 and the very negative desktop layer are all
// dropped.
TEST_F(WindowInfoTest, LayersOutsideZeroToTwentyThreeAreDropped) {
    const FilterCase cases[] = {
        {"normal layer", {.layer = 0}, true},          {"highest user layer", {.layer = 23}, true},
        {"first layer above", {.layer = 24}, false},   {"pop-up menu", {.layer = 101}, false},
        {"below other windows", {.layer = -1}, false}, {"desktop", {.layer = -2147483623}, false},
    };
    for (const auto& [what, window, expected] : cases) {
        EXPECT_EQ(passes(window), expected) << what;
    }
}

TEST_F(WindowInfoTest, FaintWindowsAndTranslucentFullScreenWindowsAreDropped) {
    // A screen frame is needed for the full-screen rule; the whole-screen cases use bounds equal
    // to this frame.
    platform.screens->setFrames({QRectF(0, 0, 1280, 800)});
    const QRectF screen(0, 0, 1280, 800);
    // Alpha must be strictly above 0.2, and a window that fills a screen needs at least 0.5. So
    // 0.3 passes as an ordinary window but is dropped over the whole screen. NaN fails both tests
    // and is dropped.
    const FilterCase cases[] = {
        {"invisible", {.alpha = 0}, false},
        {"exactly 0.2", {.alpha = 0.2}, false},
        {"just above 0.2", {.alpha = 0.21}, true},
        {"0.3 in a window", {.alpha = 0.3}, true},
        {"0.3 over the whole screen", {.bounds = screen, .alpha = 0.3}, false},
        {"0.49 over the whole screen", {.bounds = screen, .alpha = 0.49}, false},
        {"0.5 over the whole screen", {.bounds = screen, .alpha = 0.5}, true},
        {"opaque over the whole screen", {.bounds = screen, .alpha = 1}, true},
        {"not a number", {.alpha = std::nan("")}, false},
    };
    for (const auto& [what, window, expected] : cases) {
        EXPECT_EQ(passes(window), expected) << what;
    }
}

TEST_F(WindowInfoTest, WindowsNarrowerOrLowerThanFiftyPointsAreDropped) {
    // Width and height must each be at least 50 after taking the rectangle's extent; {200, 200,
    // -60, -60} spans 60 by 60 and passes.
    const FilterCase cases[] = {
        {"50 by 50", {.bounds = {10, 10, 50, 50}}, true},
        {"49.5 wide", {.bounds = {10, 10, 49.5, 300}}, false},
        {"49.5 high", {.bounds = {10, 10, 300, 49.5}}, false},
        {"nothing", {.bounds = {10, 10, 0, 0}}, false},
        // Measured like the window server measures: the extent, whichever corner it starts at.
        {"given from its far corner", {.bounds = {200, 200, -60, -60}}, true},
    };
    for (const auto& [what, window, expected] : cases) {
        EXPECT_EQ(passes(window), expected) << what;
    }
}

TEST_F(WindowInfoTest, OwnersNamedLikeAgentsAreDropped) {
    // A name is dropped when it ends in "agent", compared without regard to case. "Agents" and
    // "Agent Smith" pass because the word is not at the end, and an empty name passes.
    const FilterCase cases[] = {
        {"agent", {.ownerName = "SecurityAgent"}, false},
        {"upper case", {.ownerName = "UPDATE AGENT"}, false},
        {"mixed case", {.ownerName = "myAgEnT"}, false},
        {"only agent", {.ownerName = "agent"}, false},
        {"agent followed by a letter", {.ownerName = "Agents"}, true},
        {"agent at the start", {.ownerName = "Agent Smith"}, true},
        {"empty name", {.ownerName = ""}, true},
    };
    for (const auto& [what, window, expected] : cases) {
        EXPECT_EQ(passes(window), expected) << what;
    }
}

TEST_F(WindowInfoTest, TheNameTestedIsTheApplicationsWhenTheRecordHasNone) {
    // With no owner name in the record, the application's localized name is tested instead.
    // Process 7, "Backup Agent", is dropped; process 8, "Backup", passes.
    platform.workspace->addRunningApplication(
        FakeRunningApplication::make({.localizedName = "Backup Agent", .processIdentifier = 7}));
    platform.workspace->addRunningApplication(
        FakeRunningApplication::make({.localizedName = "Backup", .processIdentifier = 8}));

    const auto agent = WindowInfo::fromRecord(Window{.ownerPID = 7, .ownerName = {}}.record());
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->owner.name, "Backup Agent");
    EXPECT_FALSE(passes({.ownerPID = 7, .ownerName = {}}));
    EXPECT_TRUE(passes({.ownerPID = 8, .ownerName = {}}));
}

// The dock's identifier is dropped even when it is frontmost, but only with exact case. The
// identifier in `grammarly` is dropped unless the frontmost application has that same identifier,
// so it is also dropped when nothing or an unnamed application is in front. A window with no
// running application passes.
TEST(WindowInfoOwner, DockWindowsAndTheGrammarlyOverlayUnlessInFrontAreDropped) {
    const QString grammarly = "com.grammarly.ProjectLlama";
    struct Case {
        const char* what;
        std::optional<QString> ownerBundleIdentifier;  // none: no running application
        RunningApplicationPtr frontmost;
        bool passes;
    };
    // Frontmost applications get process 500, apart from the window's owner at 100, so only the
    // bundle identifier links them.
    const auto front = [](std::optional<QString> bundleIdentifier) {
        return FakeRunningApplication::make(
            {.bundleIdentifier = std::move(bundleIdentifier), .processIdentifier = 500});
    };
    const Case cases[] = {
        {"no application", std::nullopt, nullptr, true},
        {"an ordinary application", "org.gnome.TextEditor", nullptr, true},
        {"the dock", "com.apple.dock", front("com.apple.dock"), false},
        {"the dock's name in another case", "com.Apple.Dock", nullptr, true},
        {"grammarly in front", grammarly, front(grammarly), true},
        {"grammarly behind another", grammarly, front("org.gnome.TextEditor"), false},
        {"grammarly with nothing in front", grammarly, nullptr, false},
        {"grammarly behind an unnamed one", grammarly, front(std::nullopt), false},
        {"grammarly's name in another case", "com.grammarly.projectllama", nullptr, true},
    };
    for (const auto& [what, ownerBundleIdentifier, frontmost, expected] : cases) {
        // A fresh platform per case, because the running and frontmost applications differ from
        // case to case.
        FakePlatform caseSetup;
        if (ownerBundleIdentifier) {
            caseSetup.workspace->addRunningApplication(FakeRunningApplication::make(
                {.bundleIdentifier = ownerBundleIdentifier, .processIdentifier = 100}));
        }
        caseSetup.workspace->setFrontmostApplication(frontmost);
        caseSetup.windowServer->setWindows({Window{.ownerPID = 100}});
        EXPECT_EQ(WindowInfo::userWindows(userWindowOptions).size(), expected ? 1 : 0) << what;
    }
}

TEST_F(WindowInfoTest, ThisApplicationsOwnWindowsAreNeverCandidates) {
    // Its own copies are known by their owner; any other reaches the window list while one of
    // its windows may be in front.
    const qint64 self = QCoreApplication::applicationPid();
    platform.workspace->addRunningApplication(FakeRunningApplication::make(
        {.bundleURL = platform.workspace->installApplication("org.example.Keepsnap"),
         .bundleIdentifier = "org.example.Keepsnap",
         .processIdentifier = self}));
    // Windows 1 and 3 belong to this process and are dropped; only the other process's window 2
    // remains.
    platform.windowServer->setWindows({Window{.number = 1, .ownerPID = self},
                                       Window{.number = 2, .ownerPID = 100},
                                       Window{.number = 3, .ownerPID = self}});
    EXPECT_EQ(userWindowNumbers(), QList<quint32>{2});
}

TEST_F(WindowInfoTest, AnApplicationWithoutBundleIdentifierStillPassesTheDockTest) {
    // A running application that is not a desktop entry: no identifier, so nothing to exclude.
    platform.workspace->addRunningApplication(
        FakeRunningApplication::make({.localizedName = "xterm", .processIdentifier = 100}));
    // With no bundle identifier there is nothing to match against the excluded list, so the window
    // passes.
    EXPECT_TRUE(passes({.ownerPID = 100}));
}

// Each record is read between two good neighbours, which must come through untouched.
TEST_F(WindowInfoTest, ARecordWithARequiredValueMissingOrMistypedIsSkippedAlone) {
    // These helpers build the bounds member from goodBounds (0, 0, 300, 200) with one member
    // removed or replaced. This shows each member is required and must be a finite number.
    const auto bounds = [](QVariantMap members) { return QVariant(members); };
    const QVariantMap goodBounds = FakeWindowServer::boundsRecord({0, 0, 300, 200});
    const auto without = [&](const char* member) {
        QVariantMap members = goodBounds;
        members.remove(member);
        return QVariant(members);
    };
    const auto with = [&](const char* member, QVariant value) {
        QVariantMap members = goodBounds;
        members.insert(member, std::move(value));
        return QVariant(members);
    };
    struct Case {
        const char* key;
        QVariant value;  // invalid: the key is left out
    };
    // Required keys must be present and hold integers that fit. Strings, doubles and booleans are
    // rejected for integer keys. The number must fit an unsigned 32-bit value, so -1 and 2^32
    // fail. The owner process must fit a signed 32-bit value, so 2^31 and -2^31-1 fail. A layer of
    // 2^63 fails. Bounds must be a map, not a string or QRectF. Alpha rejects strings and
    // booleans. Sharing state rejects negatives and strings.
    const Case cases[] = {
        {WindowListKey::number, QVariant()},
        {WindowListKey::number, "2"},
        {WindowListKey::number, 2.0},
        {WindowListKey::number, true},
        {WindowListKey::number, -1},
        {WindowListKey::number, QVariant::fromValue<qlonglong>(0x100000000LL)},
        {WindowListKey::ownerPID, QVariant()},
        {WindowListKey::ownerPID, "100"},
        {WindowListKey::ownerPID, 100.0},
        {WindowListKey::ownerPID, QVariant::fromValue<qlonglong>(2147483648LL)},
        {WindowListKey::ownerPID, QVariant::fromValue<qlonglong>(-2147483649LL)},
        {WindowListKey::bounds, QVariant()},
        {WindowListKey::bounds, "{{0, 0}, {300, 200}}"},
        {WindowListKey::bounds, QRectF(0, 0, 300, 200)},
        {WindowListKey::bounds, bounds({})},
        {WindowListKey::bounds, without("X")},
        {WindowListKey::bounds, without("Height")},
        {WindowListKey::bounds, with("Width", "300")},
        {WindowListKey::bounds, with("Y", QVariant())},
        {WindowListKey::bounds, with("X", std::numeric_limits<double>::quiet_NaN())},
        {WindowListKey::bounds, with("Height", std::numeric_limits<double>::infinity())},
        {WindowListKey::layer, QVariant()},
        {WindowListKey::layer, "0"},
        {WindowListKey::layer, 0.0},
        {WindowListKey::layer, QVariant::fromValue<qulonglong>(0x8000000000000000ULL)},
        {WindowListKey::alpha, QVariant()},
        {WindowListKey::alpha, "1"},
        {WindowListKey::alpha, true},
        {WindowListKey::sharingState, QVariant()},
        {WindowListKey::sharingState, "1"},
        {WindowListKey::sharingState, -1},
    };
    for (const auto& [key, value] : cases) {
        // The damaged record is window 2, placed between intact windows 1 and 3. fromRecord must
        // reject it, and userWindows must still return 1 and 3, so one bad record never spoils the
        // rest of the list.
        QVariantMap broken = Window{.number = 2}.record();
        if (value.isValid()) {
            broken.insert(key, value);
        } else {
            broken.remove(key);
        }
        const QString what = QString("%1 = %2").arg(key, value.toString());
        EXPECT_FALSE(WindowInfo::fromRecord(broken)) << qPrintable(what);
        platform.windowServer->setRecords(
            {Window{.number = 1}.record(), broken, Window{.number = 3}.record()});
        EXPECT_EQ(userWindowNumbers(), (QList<quint32>{1, 3})) << qPrintable(what);
    }
}

TEST_F(WindowInfoTest, NumbersOfAnyIntegralTypeAreReadWhenTheyFit) {
    // Any integral QVariant type is accepted when its value fits. This covers the largest uint as
    // the number and the smallest int32 as the process. An int alpha of 1 reads as 1.0. Bounds may
    // mix int, uint, float and qlonglong members.
    QVariantMap record = Window{}.record();
    record.insert(WindowListKey::number, QVariant::fromValue<uint>(4294967295U));
    record.insert(WindowListKey::ownerPID, QVariant::fromValue<qint32>(-2147483647 - 1));
    record.insert(WindowListKey::layer, 23);
    record.insert(WindowListKey::alpha, 1);
    record.insert(WindowListKey::sharingState, QVariant::fromValue<qulonglong>(2));
    record.insert(
        WindowListKey::bounds,
        QVariantMap{
            {"X", 1}, {"Y", 2U}, {"Width", 300.5f}, {"Height", QVariant::fromValue<qlonglong>(4)}});

    const auto window = WindowInfo::fromRecord(record);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->identifier, 4294967295U);
    EXPECT_EQ(window->owner.processIdentifier, -2147483648LL);
    EXPECT_EQ(window->layer, 23);
    EXPECT_EQ(window->alpha, 1.0);
    EXPECT_EQ(window->sharingState, 2U);
    EXPECT_EQ(window->bounds, QRectF(1, 2, 300.5, 4));
}

TEST_F(WindowInfoTest, OptionalValuesMissingOrMistypedTakeTheirDefaults) {
    struct Case {
        const char* key;
        QVariant value;  // invalid: the key is left out
        std::optional<QString> name;
        qint64 memoryUsage;
        bool isOnScreen;
    };
    // An optional key never rejects the record. The name must be a string, otherwise it is
    // nullopt. Memory usage must be integral, otherwise it is 0. isOnScreen is true only for a
    // nonzero integer: 2 is true, while missing, 0 and "1" are false.
    const Case cases[] = {
        {WindowListKey::name, "Notes — Editor", "Notes — Editor", 0, true},
        {WindowListKey::name, QVariant(), std::nullopt, 0, true},
        {WindowListKey::name, 5, std::nullopt, 0, true},
        {WindowListKey::memoryUsage, QVariant::fromValue<qlonglong>(4096), std::nullopt, 4096,
         true},
        {WindowListKey::memoryUsage, QVariant(), std::nullopt, 0, true},
        {WindowListKey::memoryUsage, "4096", std::nullopt, 0, true},
        {WindowListKey::isOnScreen, QVariant(), std::nullopt, 0, false},
        {WindowListKey::isOnScreen, 0, std::nullopt, 0, false},
        {WindowListKey::isOnScreen, 2, std::nullopt, 0, true},
        {WindowListKey::isOnScreen, "1", std::nullopt, 0, false},
    };
    for (const auto& [key, value, name, memoryUsage, isOnScreen] : cases) {
        QVariantMap record = Window{}.record();
        if (value.isValid()) {
            record.insert(key, value);
        } else {
            record.remove(key);
        }
        const auto window = WindowInfo::fromRecord(record);
        ASSERT_TRUE(window) << key;
        EXPECT_EQ(window->name, name) << key;
        EXPECT_EQ(window->memoryUsage, memoryUsage) << key;
        EXPECT_EQ(window->isOnScreen, isOnScreen) << key;
    }
}

TEST_F(WindowInfoTest, TheOwnerIsTheRunningApplicationOfItsProcess) {
    // The application is found by process 100 and supplies the bundle identifier. The record's own
    // owner name still wins over the application's localized name.
    const auto editor = FakeRunningApplication::make({.localizedName = "Text Editor",
                                                      .bundleIdentifier = "org.gnome.TextEditor",
                                                      .processIdentifier = 100});
    platform.workspace->addRunningApplication(editor);

    const auto window =
        WindowInfo::fromRecord(Window{.ownerPID = 100, .ownerName = "gedit"}.record());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->owner.app, editor);
    EXPECT_EQ(window->owner.name, "gedit");
    EXPECT_EQ(window->owner.processIdentifier, 100);
    EXPECT_EQ(window->owner.bundleIdentifier, "org.gnome.TextEditor");
}

TEST_F(WindowInfoTest, AWindowOfNoKnownProcessAndNoOwnerNamePassesButNamesNoApplication) {
    // An unknown process with no owner name yields the name "<Unknown>" and no application, bundle
    // identifier or userApp, yet the window still passes the filter.
    const Window unknown{.ownerPID = 999, .ownerName = {}};
    const auto window = WindowInfo::fromRecord(unknown.record());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->owner.name, "<Unknown>");
    EXPECT_EQ(window->owner.bundleIdentifier, std::nullopt);
    EXPECT_EQ(window->owner.app, nullptr);
    EXPECT_FALSE(window->userApp());
    EXPECT_TRUE(passes(unknown));
}

TEST_F(WindowInfoTest, FillsScreenComparesWithEveryScreenExactly) {
    // fillsScreen holds only when the normalised bounds equal some screen frame exactly. {3200,
    // 1080, -1920, -1080} spans x 1280 to 3200 and y 0 to 1080, matching the second screen. The
    // second screen's size at the first screen's origin does not match, and neither does a
    // half-point taller frame.
    platform.screens->setFrames({QRectF(0, 0, 1280, 800), QRectF(1280, 0, 1920, 1080)});
    struct Case {
        QRectF bounds;
        bool fillsScreen;
    };
    const Case cases[] = {
        {{0, 0, 1280, 800}, true},          {{1280, 0, 1920, 1080}, true},
        {{0, 0, 1920, 1080}, false},        {{1280, 0, 1920, 1080.5}, false},
        {{3200, 1080, -1920, -1080}, true},
    };
    for (const auto& [bounds, fillsScreen] : cases) {
        const auto window = WindowInfo::fromRecord(Window{.bounds = bounds}.record());
        ASSERT_TRUE(window);
        EXPECT_EQ(window->fillsScreen, fillsScreen)
            << bounds.x() << "," << bounds.y() << " " << bounds.width() << "x" << bounds.height();
    }
    // And a faint window over the second screen is dropped for it.
    EXPECT_FALSE(passes({.bounds = {1280, 0, 1920, 1080}, .alpha = 0.3}));
}

// userApp exists only when the running application has both a bundle URL and a bundle identifier;
// with either missing, or no application, it is nullopt.
TEST(WindowInfoOwner, UserAppNeedsBothTheLocationAndTheIdentifier) {
    const QUrl location("file:///usr/share/applications/org.gnome.TextEditor.desktop");
    struct Case {
        const char* what;
        RunningApplicationPtr app;
        std::optional<WindowInfo::UserApp> userApp;
    };
    const Case cases[] = {
        {"both",
         FakeRunningApplication::make({.bundleURL = location,
                                       .bundleIdentifier = "org.gnome.TextEditor",
                                       .processIdentifier = 100}),
         WindowInfo::UserApp{location, "org.gnome.TextEditor"}},
        {"no location",
         FakeRunningApplication::make(
             {.bundleIdentifier = "org.gnome.TextEditor", .processIdentifier = 100}),
         std::nullopt},
        {"no identifier",
         FakeRunningApplication::make({.bundleURL = location, .processIdentifier = 100}),
         std::nullopt},
        {"no application", nullptr, std::nullopt},
    };
    for (const auto& [what, app, userApp] : cases) {
        FakePlatform caseSetup;
        caseSetup.workspace->addRunningApplication(app);
        const auto window = WindowInfo::fromRecord(Window{.ownerPID = 100}.record());
        ASSERT_TRUE(window) << what;
        EXPECT_EQ(window->userApp(), userApp) << what;
    }
}

// Equal values built from separately constructed strings compare and hash alike, and id() returns
// the location. The set of three holds two because `same` collapses into `app`.
TEST(WindowInfoUserApp, EqualValuesHashAlikeAndTheLocationIsTheIdentity) {
    const QUrl location("file:///usr/share/applications/firefox-esr.desktop");
    const WindowInfo::UserApp app{location, "firefox-esr"};
    const WindowInfo::UserApp same{QUrl(location.toString()), QString("firefox-") + "esr"};
    const WindowInfo::UserApp otherIdentifier{location, "firefox"};
    const WindowInfo::UserApp otherLocation{QUrl("file:///opt/firefox.desktop"), "firefox-esr"};

    EXPECT_EQ(app, same);
    EXPECT_EQ(qHash(app), qHash(same));
    EXPECT_NE(app, otherIdentifier);
    EXPECT_NE(app, otherLocation);
    EXPECT_EQ(app.id(), location);
    EXPECT_EQ((QSet<WindowInfo::UserApp>{app, same, otherIdentifier}).size(), 2);
}

TEST_F(WindowInfoTest, UserWindowsKeepsTheListsOrderAndAsksForTheGivenOptions) {
    // The result keeps the list's order (30, 20, 5, not sorted) and drops the layer-101 window.
    // The options and a relative-to-window of 0 are passed through to the window server.
    platform.windowServer->setWindows(
        {{.number = 30}, {.number = 10, .layer = 101}, {.number = 20}, {.number = 5}});
    EXPECT_EQ(userWindowNumbers(), (QList<quint32>{30, 20, 5}));
    EXPECT_EQ(platform.windowServer->lastOptions(), userWindowOptions);
    EXPECT_EQ(platform.windowServer->lastRelativeToWindow(), 0U);
}

// Unlike a single bad record, an unreadable list or any element that is not a QVariantMap empties
// the whole result. A QVariantHash counts as not a record even though it has a member.
TEST_F(WindowInfoTest, AnUnreadableListOrOneWithAnythingButRecordsGivesNoWindows) {
    platform.windowServer->setList(std::nullopt);
    EXPECT_TRUE(WindowInfo::userWindows(userWindowOptions).isEmpty());

    platform.windowServer->setList(QVariantList{Window{.number = 1}.record(), 42});
    EXPECT_TRUE(WindowInfo::userWindows(userWindowOptions).isEmpty());

    platform.windowServer->setList(
        QVariantList{Window{.number = 1}.record(), QVariantHash{{"number", 2}}});
    EXPECT_TRUE(WindowInfo::userWindows(userWindowOptions).isEmpty());
}

// The excluded list holds just the dock identifier; the overlay is handled separately, depending
// on which application is in front.
TEST(WindowInfoExcluded, OnlyTheDockIsExcluded) {
    EXPECT_EQ(WindowInfo::excludedBundleIdentifiers(), QStringList{"com.apple.dock"});
}

}  // namespace
