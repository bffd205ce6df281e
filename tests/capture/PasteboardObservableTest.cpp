/*
 * Checks how PasteboardObservable watches a pasteboard by polling its change count. It publishes a
 * ContentsInfo record through infoChanged, carrying a fresh id, a creation time and the source
 * application it credits. FakePlatform supplies the installed and running applications, the window
 * list and the frontmost application, and counts how often each is asked. PollCounter lets a test
 * wait for a given number of polls. The tests pin the start-up rule, the order in which a source
 * is chosen, the cost of an unchanged poll, and that replacing the pasteboard or destroying the
 * observer, even from inside a listener, stops all reads of the old one.
 */
#include "capture/PasteboardObservable.h"

#include "capture/PollCounter.h"
#include "fakes/CountingPasteboard.h"
#include "fakes/FakePlatform.h"
#include "fakes/FakeRunningApplication.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Window = FakeWindowServer::Window;
using ContentsInfo = SystemPasteboard::ContentsInfo;

// A type whose string is the source application's bundle identifier. When present, it decides the
// source ahead of any window or frontmost application.
const QString markerType = "org.nspasteboard.source";

// Replaces the contents with one text item, carrying the source marker when one is given.
void copy(CountingPasteboard& pasteboard, const std::optional<QString>& marker) {
    MemoryPasteboard::ItemContents item{{"public.utf8-plain-text", "copied text"}};
    if (marker) {
        item.append({markerType, *marker});
    }
    // The tests rely on each write being seen as a change by the next poll.
    pasteboard.write({item});
}

// Returns a pasteboard that already holds a copy, so an observer built on it starts from that
// state.
std::shared_ptr<CountingPasteboard> pasteboardWith(const std::optional<QString>& marker) {
    auto pasteboard = std::make_shared<CountingPasteboard>();
    copy(*pasteboard, marker);
    return pasteboard;
}

class PasteboardObservableTest : public testing::Test {
protected:
    // Applications of every kind the attribution meets, each with a window of its own.
    PasteboardObservableTest() {
        // These locations are what attribution is expected to report for the matching identifiers.
        editorURL = platform.workspace->installApplication("org.example.Editor", "Editor");
        frontURL = platform.workspace->installApplication("org.example.Front", "Front");
        markedURL = platform.workspace->installApplication("org.example.Marked", "Marked");
        // Process 101 has both a location and an identifier, 102 only an identifier, and 103 only
        // a location. The fixture's windows are tied to these process ids.
        platform.workspace->addRunningApplication(
            FakeRunningApplication::make({.bundleURL = editorURL,
                                          .bundleIdentifier = "org.example.Editor",
                                          .processIdentifier = 101}));
        platform.workspace->addRunningApplication(FakeRunningApplication::make(
            {.bundleIdentifier = "org.example.NoLocation", .processIdentifier = 102}));
        platform.workspace->addRunningApplication(FakeRunningApplication::make(
            {.bundleURL = QUrl("file:///apps/unnamed.desktop"), .processIdentifier = 103}));
        // This application, installed.
        platform.workspace->addRunningApplication(self());
    }

    // Uses the test process's own pid, so windows and frontmost entries of this application can be
    // recognised as its own.
    RunningApplicationPtr self() const {
        return FakeRunningApplication::make(
            {.bundleURL = ownURL,
             .bundleIdentifier = "org.example.Keepsnap",
             .processIdentifier = QCoreApplication::applicationPid()});
    }

    // Process 200 owns no window. The flags drop its location or its identifier, to show that a
    // frontmost application is credited only when it has both.
    RunningApplicationPtr front(bool withLocation = true, bool withIdentifier = true) const {
        return FakeRunningApplication::make(
            {.bundleURL = withLocation ? std::optional(frontURL) : std::nullopt,
             .bundleIdentifier =
                 withIdentifier ? std::optional<QString>("org.example.Front") : std::nullopt,
             .processIdentifier = 200});
    }

    // Runs the event loop until the observer publishes.
    static bool waitForInfo(QSignalSpy& spy, int count = 1) {
        // Gives up after one second and returns false, so the calling ASSERT fails instead of
        // hanging.
        return QTest::qWaitFor([&] { return spy.count() >= count; }, 1000);
    }

    FakePlatform platform;
    PollCounter polls;
    QUrl editorURL;
    QUrl frontURL;
    QUrl markedURL;
    // Initialised at its declaration, which runs before the constructor body, so self() called in
    // that body already sees it. It reads platform, which must stay declared above it.
    const QUrl ownURL = platform.workspace->installApplication("org.example.Keepsnap", "Keepsnap");
    const Window editorWindow{.number = 1, .ownerPID = 101};
    const Window noLocationWindow{.number = 2, .ownerPID = 102};
    const Window noIdentifierWindow{.number = 3, .ownerPID = 103};
    // Owned by this process, so attribution passes it over.
    const Window ownWindow{.number = 5, .ownerPID = QCoreApplication::applicationPid()};
};

TEST_F(PasteboardObservableTest, AtStartUpOnlyAMarkerPublishesAndNothingElseIsAsked) {
    struct Case {
        const char* what;
        std::optional<QString> marker;  // none: no marker type at all
        bool publishes;
        std::optional<QString> bundleIdentifier;
        std::optional<QUrl> url;
    };
    // An installed marker application gets its location, one not installed keeps its identifier
    // with no location, and an empty marker still publishes but names no source.
    const Case cases[] = {
        {"an installed application", "org.example.Marked", true, "org.example.Marked", markedURL},
        {"an application not installed", "org.example.Gone", true, "org.example.Gone",
         std::nullopt},
        {"an empty marker", "", true, std::nullopt, std::nullopt},
        {"no marker", std::nullopt, false, std::nullopt, std::nullopt},
    };
    platform.windowServer->setWindows({editorWindow});
    platform.workspace->setFrontmostApplication(front());

    for (const auto& [what, marker, publishes, bundleIdentifier, url] : cases) {
        SCOPED_TRACE(what);
        const auto pasteboard = pasteboardWith(marker);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const PasteboardObservable observer(pasteboard);

        // The first check runs inside the constructor.
        ASSERT_EQ(observer.info().has_value(), publishes);
        if (publishes) {
            EXPECT_FALSE(observer.info()->id.isNull());
            EXPECT_GE(observer.info()->created, before);
            EXPECT_LE(observer.info()->created, QDateTime::currentDateTimeUtc());
            EXPECT_EQ(observer.info()->sourceAppBundleIdentifier, bundleIdentifier);
            EXPECT_EQ(observer.info()->sourceAppURL, url);
        }
        // Nor does a later poll of the same state publish.
        ASSERT_TRUE(polls.waitForPolls(1));
        EXPECT_EQ(observer.info().has_value(), publishes);
        // The window and frontmost application set above would name a source, so these zero counts
        // show that start-up never consults them.
        EXPECT_EQ(platform.windowServer->calls(), 0);
        EXPECT_EQ(platform.workspace->calls().frontmostApplication, 0);
    }
}

TEST_F(PasteboardObservableTest,
       AChangeIsAttributedToMarkerThenFrontWindowThenFrontmostApplication) {
    struct Case {
        const char* what;
        std::optional<QString> marker;
        std::optional<QList<Window>> windows;  // none: the list cannot be read
        RunningApplicationPtr frontmost;
        std::optional<QString> bundleIdentifier;
        std::optional<QUrl> url;
    };
    // An alpha of 0.1 fails the window filter, so this window is passed over although its
    // application is complete.
    const Window faintEditorWindow{.number = 4, .ownerPID = 101, .alpha = 0.1};
    // The first window whose owner has both a location and an identifier wins, and windows whose
    // owner lacks either are skipped. An unreadable, empty or wholly filtered list falls back to
    // the frontmost application, which must also have both or no source is named.
    const Case cases[] = {
        {"marker over window and frontmost", "org.example.Marked", QList{editorWindow}, front(),
         "org.example.Marked", markedURL},
        {"empty marker names no source", "", QList{editorWindow}, front(), std::nullopt,
         std::nullopt},
        {"first window with a full application", std::nullopt,
         QList{noLocationWindow, noIdentifierWindow, editorWindow}, front(), "org.example.Editor",
         editorURL},
        {"no window names its application", std::nullopt,
         QList{noLocationWindow, noIdentifierWindow}, front(), "org.example.Front", frontURL},
        {"no window passes the filter", std::nullopt, QList{faintEditorWindow}, front(),
         "org.example.Front", frontURL},
        {"no windows", std::nullopt, QList<Window>{}, front(), "org.example.Front", frontURL},
        {"no window list", std::nullopt, std::nullopt, front(), "org.example.Front", frontURL},
        {"frontmost without location", std::nullopt, QList<Window>{}, front(false, true),
         std::nullopt, std::nullopt},
        {"frontmost without identifier", std::nullopt, QList<Window>{}, front(true, false),
         std::nullopt, std::nullopt},
        {"nothing in front", std::nullopt, QList<Window>{}, nullptr, std::nullopt, std::nullopt},
        // This application's own copies carry its marker: another's copy is never credited to
        // it, though its window is in front.
        {"this application's window is passed over", std::nullopt, QList{ownWindow, editorWindow},
         self(), "org.example.Editor", editorURL},
        {"this application alone in front", std::nullopt, QList{ownWindow}, self(), std::nullopt,
         std::nullopt},
    };
    for (const auto& [what, marker, windows, frontmost, bundleIdentifier, url] : cases) {
        SCOPED_TRACE(what);
        if (windows) {
            platform.windowServer->setWindows(*windows);
        } else {
            platform.windowServer->setList(std::nullopt);
        }
        platform.workspace->setFrontmostApplication(frontmost);
        // Each row builds a fresh empty pasteboard and observer and then copies, so the change is
        // attributed, not the start-up state.
        const auto pasteboard = std::make_shared<CountingPasteboard>();
        const PasteboardObservable observer(pasteboard);
        QSignalSpy published(&observer, &PasteboardObservable::infoChanged);

        copy(*pasteboard, marker);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        ASSERT_TRUE(waitForInfo(published));
        ASSERT_TRUE(observer.info());
        EXPECT_EQ(observer.info()->sourceAppBundleIdentifier, bundleIdentifier);
        EXPECT_EQ(observer.info()->sourceAppURL, url);
        // Made when the poll saw the change.
        EXPECT_GE(observer.info()->created, before);
        // Each change yields exactly one record, whichever rule chose its source.
        EXPECT_EQ(published.count(), 1);
    }
}

TEST_F(PasteboardObservableTest, OnlyConsecutiveEqualCountsAreDropped) {
    const auto pasteboard = std::make_shared<CountingPasteboard>();
    // The start-up count is 0, and the first poll compares against it.
    pasteboard->setChangeCount(0);
    const PasteboardObservable observer(pasteboard);
    QSignalSpy published(&observer, &PasteboardObservable::infoChanged);

    struct Step {
        qint64 count;
        int publishedSoFar;
    };
    const Step steps[] = {
        {0, 0},                                  // the start-up state again
        {1, 1}, {1, 1}, {1, 1}, {2, 2}, {1, 3},  // back to an older count: a change all the same
        {9, 4},                                  // a jump
        {9, 4},
    };
    // Each step waits one poll, so each count is seen before the next is set. A record is
    // published whenever the count differs from the last one seen.
    for (const auto& [count, publishedSoFar] : steps) {
        pasteboard->setChangeCount(count);
        ASSERT_TRUE(polls.waitForPolls(1));
        EXPECT_EQ(published.count(), publishedSoFar) << "count " << count;
    }
}

TEST_F(PasteboardObservableTest, APollOfAnUnchangedCountReadsTheCountAndNothingElse) {
    platform.windowServer->setWindows({editorWindow});
    platform.workspace->setFrontmostApplication(front());
    const auto pasteboard = std::make_shared<CountingPasteboard>();
    const PasteboardObservable observer(pasteboard);
    QSignalSpy published(&observer, &PasteboardObservable::infoChanged);
    copy(*pasteboard, std::nullopt);
    ASSERT_TRUE(waitForInfo(published));

    // Counters are reset after the first publication, so only idle polls are counted. The window
    // server has no reset, so its total is remembered instead.
    pasteboard->resetCalls();
    platform.workspace->resetCalls();
    const int windowListReads = platform.windowServer->calls();
    ASSERT_TRUE(polls.waitForPolls(3));
    // Three polls mean three change count reads and no other pasteboard call.
    EXPECT_EQ(pasteboard->calls().changeCount, 3);
    EXPECT_EQ(pasteboard->calls().total(), 3);
    EXPECT_EQ(platform.workspace->calls().total(), 0);
    EXPECT_EQ(platform.windowServer->calls(), windowListReads);
    EXPECT_EQ(published.count(), 1);

    // The same counters do see the work of a changed count.
    copy(*pasteboard, std::nullopt);
    ASSERT_TRUE(waitForInfo(published, 2));
    // A change costs one string lookup on the pasteboard, one window list read and at least one
    // workspace call.
    EXPECT_EQ(pasteboard->calls().stringForType, 1);
    EXPECT_EQ(platform.windowServer->calls(), windowListReads + 1);
    EXPECT_GT(platform.workspace->calls().total(), 0);
}

TEST_F(PasteboardObservableTest, TwoRecordsForOneSourceAreUnequal) {
    const auto pasteboard = pasteboardWith("org.example.Marked");
    const PasteboardObservable observer(pasteboard);
    QSignalSpy published(&observer, &PasteboardObservable::infoChanged);
    ASSERT_TRUE(observer.info());
    // The start-up record, published by the constructor because the marker is present.
    const ContentsInfo first = *observer.info();

    copy(*pasteboard, "org.example.Marked");
    ASSERT_TRUE(waitForInfo(published));
    const ContentsInfo second = *observer.info();
    EXPECT_EQ(second.sourceAppBundleIdentifier, first.sourceAppBundleIdentifier);
    EXPECT_EQ(second.sourceAppURL, first.sourceAppURL);
    // Both records have the same source but different ids, and the id alone makes them unequal.
    EXPECT_NE(second.id, first.id);
    EXPECT_NE(second, first);
}

TEST_F(PasteboardObservableTest, ANewPasteboardIsPublishedThenWatchedFromItsStartUpState) {
    platform.workspace->setFrontmostApplication(front());
    const auto first = pasteboardWith(std::nullopt);
    const auto marked = pasteboardWith("org.example.Marked");
    const auto unmarked = pasteboardWith(std::nullopt);
    // The observer starts on an unmarked pasteboard, so it publishes nothing at first.
    PasteboardObservable observer(first);

    QStringList signalLog;
    // Logs signals in the order they are emitted, naming the pasteboard and source seen at that
    // moment.
    QObject::connect(&observer, &PasteboardObservable::pasteboardChanged, [&] {
        signalLog.append(observer.pasteboard() == marked ? "pasteboard: marked" : "pasteboard");
    });
    QObject::connect(&observer, &PasteboardObservable::infoChanged, [&] {
        signalLog.append("info: " + observer.info()->sourceAppBundleIdentifier.value_or("none"));
    });

    // Its state at the moment of the assignment counts only with a marker.
    observer.setPasteboard(marked);
    // Both signals arrive inside setPasteboard: pasteboardChanged first, then the marker's record.
    EXPECT_EQ(signalLog, (QStringList{"pasteboard: marked", "info: org.example.Marked"}));
    observer.setPasteboard(unmarked);
    EXPECT_EQ(signalLog.size(), 3);
    EXPECT_EQ(signalLog.last(), "pasteboard");
    // An unmarked replacement emits pasteboardChanged alone and leaves the last record as it was.
    EXPECT_EQ(observer.info()->sourceAppBundleIdentifier, "org.example.Marked");

    // The earlier subscriptions have stopped; only the new pasteboard is read.
    first->resetCalls();
    marked->resetCalls();
    copy(*first, "org.example.Editor");
    copy(*marked, "org.example.Editor");
    // Marked copies to the replaced pasteboards must not be read, let alone published.
    ASSERT_TRUE(polls.waitForPolls(2));
    EXPECT_EQ(first->calls().total(), 0);
    EXPECT_EQ(marked->calls().total(), 0);
    EXPECT_EQ(signalLog.size(), 3);

    copy(*unmarked, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return signalLog.size() == 4; }, 1000));
    // This test sets no windows, and the change on the current pasteboard is credited to the
    // frontmost application.
    EXPECT_EQ(signalLog.last(), "info: org.example.Front");
}

TEST_F(PasteboardObservableTest, DestroyingTheObserverStopsItsTimer) {
    const auto pasteboard = pasteboardWith(std::nullopt);
    auto observer = std::make_unique<PasteboardObservable>(pasteboard);
    ASSERT_TRUE(polls.waitForPolls(1));

    // After the observer is destroyed, a waiting copy must cause no further polls and no
    // pasteboard reads.
    observer.reset();
    pasteboard->resetCalls();
    const int pollsBefore = polls.polls();
    copy(*pasteboard, "org.example.Marked");
    PollCounter::waitIntervals(2);
    EXPECT_EQ(polls.polls(), pollsBefore);
    EXPECT_EQ(pasteboard->calls().total(), 0);
}

// Listeners may end the observer, or restart it, from inside the poll that publishes.
TEST_F(PasteboardObservableTest, ListenersMayDestroyOrRestartTheObserverFromAPublication) {
    const auto pasteboard = std::make_shared<CountingPasteboard>();
    auto observer = std::make_unique<PasteboardObservable>(pasteboard);
    // Deletes the observer from inside its own infoChanged emission.
    QObject::connect(observer.get(), &PasteboardObservable::infoChanged, [&] { observer.reset(); });
    copy(*pasteboard, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return observer == nullptr; }, 1000));
    pasteboard->resetCalls();
    const int pollsBefore = polls.polls();
    PollCounter::waitIntervals(2);
    EXPECT_EQ(polls.polls(), pollsBefore);
    EXPECT_EQ(pasteboard->calls().total(), 0);

    const auto next = pasteboardWith("org.example.Marked");
    // Restarts on the first pasteboard. The marked next pasteboard is set from inside the first
    // publication, and its marker publishes again at once, which brings restarts to 2.
    PasteboardObservable restarted(pasteboard);
    int restarts = 0;
    QObject::connect(&restarted, &PasteboardObservable::infoChanged, [&] {
        if (restarts++ == 0) {
            restarted.setPasteboard(next);  // from the timer's poll of the first pasteboard
        }
    });
    copy(*pasteboard, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return restarts == 2; }, 1000));
    EXPECT_EQ(restarted.pasteboard(), next);
    EXPECT_EQ(restarted.info()->sourceAppBundleIdentifier, "org.example.Marked");
    pasteboard->resetCalls();
    ASSERT_TRUE(polls.waitForPolls(1));
    // After the switch, the first pasteboard gets no further reads.
    EXPECT_EQ(pasteboard->calls().total(), 0);
}

// The observer is the pasteboard's last owner; replacing it frees the old pasteboard while the
// old subscription's timer can still tick (a listener runs the event loop before the restart).
TEST_F(PasteboardObservableTest, APasteboardThatIsGoneYieldsNoTicks) {
    auto owned = pasteboardWith(std::nullopt);
    const std::weak_ptr<CountingPasteboard> first = owned;
    // The observer now holds the only reference, and first only tracks whether it has been freed.
    PasteboardObservable observer(std::move(owned));
    QSignalSpy published(&observer, &PasteboardObservable::infoChanged);

    int pollsWhileGone = 0;
    // Runs inside setPasteboard after the old pasteboard is released, and spins the event loop for
    // two polls while the old subscription could still tick.
    QObject::connect(&observer, &PasteboardObservable::pasteboardChanged, [&] {
        EXPECT_TRUE(first.expired());
        const int before = polls.polls();
        ASSERT_TRUE(polls.waitForPolls(2));
        pollsWhileGone = polls.polls() - before;
    });
    observer.setPasteboard(std::make_shared<CountingPasteboard>());
    EXPECT_GE(pollsWhileGone, 2);
    // The ticks that ran while the old pasteboard was gone produced no record.
    EXPECT_EQ(published.count(), 0);

    // No pasteboard at all: every tick is dropped.
    const PasteboardObservable watchingNothing(nullptr);
    ASSERT_TRUE(polls.waitForPolls(2));
    EXPECT_FALSE(watchingNothing.info());
}

}  // namespace
