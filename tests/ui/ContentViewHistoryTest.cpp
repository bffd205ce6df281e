/*
 * Tests how ContentView builds its history from the general pasteboard: the seed taken at
 * start-up, the clips recorded while watching is on, the selection a new clip takes, moving and
 * clearing, and the detail pane built for the selected clip. Each test writes to the pasteboard
 * and waits through the fixture for the observer's poll. It then reads the history from
 * clipboard(), the selection from selectedItemId(), and the sidebar's rows and badges. The history
 * is held oldest first while the rows show it newest first, so after two copies clipboard()[1] is
 * row 0.
 */
#include "fakes/LateStartPasteboard.h"
#include "ui/ContentViewFixture.h"
#include "ui/DetailColumn.h"

#include <QSignalSpy>

using ContentViewHistory = ContentViewFixture;

// Whatever the pasteboard holds when the view is made becomes one seed clip, without date or
// source application, whether or not watching is on; an empty pasteboard gives no clip.
TEST_F(ContentViewHistory, SeedsFromThePasteboardWhateverWatchingHoldsAndSelectsNothing) {
    const struct {
        bool watching;
        std::optional<QString> text;
    } cases[] = {{true, "seed"}, {false, "seed"}, {true, std::nullopt}, {false, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "watching " << c.watching << ", text "
                                          << c.text.value_or("(none)").toStdString());
        Keys::watching().set(c.watching);
        // Cleared in each case, so no earlier case's text is left for the next view to seed from.
        pasteboard->clearContents();
        if (c.text) {
            pasteboard->writeText(*c.text);
        }
        // Replaces the previous case's view, so each case starts with a new history.
        makeView();
        QTest::qWait(500);  // the observer's first checks add nothing: the items are the same
        ASSERT_EQ(view->clipboard().size(), c.text ? 1u : 0u);
        EXPECT_FALSE(view->selectedItemId());
        EXPECT_TRUE(selectedRows().isEmpty());
        if (c.text) {
            const ClipboardItem& seed = view->clipboard().front();
            EXPECT_EQ(seed.title, *c.text);
            EXPECT_FALSE(seed.date);
            EXPECT_FALSE(seed.sourceAppId);
            EXPECT_EQ(rows(), QStringList{*c.text});
        }
    }
}

// The start-up contents can reach the observer after the view is made; when they do, they are
// still the seed, taken whatever watching holds. A copy that replaced them first is an ordinary
// copy instead: dated, selected, and recorded only while watching.
TEST_F(ContentViewHistory, StartUpContentsFromASlowOwnerAreTheSeedWheneverTheyArrive) {
    const struct {
        bool watching;
        bool replacedFirst;  // another copy came before the contents at start-up
    } cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "watching " << c.watching << ", replaced first " << c.replacedFirst);
        Keys::watching().set(c.watching);
        const auto late = std::make_shared<LateStartPasteboard>();
        // This case's pasteboard takes the place of the fixture's before the view is made, so the
        // view starts over it.
        SystemPasteboard::setGeneral(late);
        makeView();
        QTest::qWait(300);
        ASSERT_TRUE(view->clipboard().empty());

        const auto before = view->pasteboardObservable().info();
        const QList<MemoryPasteboard::ItemContents> items{{{"public.utf8-plain-text", "text"}}};
        // Either the start-up contents arrive or a copy replaces them; both are seen through the
        // same later poll.
        c.replacedFirst ? late->replace(items) : late->arrive(items);
        waitForPoll(before);
        if (!c.replacedFirst) {
            ASSERT_EQ(view->clipboard().size(), 1u);
            const ClipboardItem& seed = view->clipboard().front();
            EXPECT_EQ(seed.title, "text");
            EXPECT_FALSE(seed.date);
            EXPECT_FALSE(seed.sourceAppId);
            EXPECT_FALSE(view->selectedItemId());
            EXPECT_TRUE(selectedRows().isEmpty());
        } else if (c.watching) {
            ASSERT_EQ(view->clipboard().size(), 1u);
            EXPECT_TRUE(view->clipboard().front().date) << "an ordinary copy, recorded as such";
            EXPECT_EQ(view->selectedItemId(), view->clipboard().front().id());
        } else {
            EXPECT_TRUE(view->clipboard().empty());
        }

        // The copies after it are recorded as ever, and only while watching.
        const size_t clips = view->clipboard().size();
        const auto seen = view->pasteboardObservable().info();
        late->write({{{"public.utf8-plain-text", "later"}}});
        waitForPoll(seen);
        // One more clip while watching, none otherwise, on top of whatever the case left.
        ASSERT_EQ(view->clipboard().size(), clips + (c.watching ? 1u : 0u));
        if (c.watching) {
            EXPECT_EQ(view->clipboard().back().title, "later");
            EXPECT_TRUE(view->clipboard().back().date);
        }
    }
}

// Equal text is not merged: each copy is a clip with its own id. Because clipboard() is oldest
// first, clips[1], the second copy, is the selected top row 0, and the badges number the rows from
// 1.
TEST_F(ContentViewHistory, SameTextCopiedTwiceGivesTwoClipsTheNewestSelectedOnTop) {
    makeView();
    copy("same");
    copy("same");
    const auto& clips = view->clipboard();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_NE(clips[0].id(), clips[1].id());
    EXPECT_TRUE(clips[1].date) << "a recorded clip takes the observer's change time";
    EXPECT_EQ(view->selectedItemId(), clips[1].id());
    EXPECT_EQ(rows(), (QStringList{"same", "same"}));
    EXPECT_EQ(badges(), (QList<int>{1, 2}));
    EXPECT_EQ(selectedRows(), QList<int>{0});
}

TEST_F(ContentViewHistory, SeveralItemsGiveOneClipFromTheFirstAndAClearedPasteboardNone) {
    makeView();
    // Two pasteboard items: only the first item's text makes the clip.
    copyItems({{{"public.utf8-plain-text", "first"}}, {{"public.utf8-plain-text", "second"}}});
    ASSERT_EQ(view->clipboard().size(), 1u);
    EXPECT_EQ(view->clipboard().front().title, "first");

    const auto before = view->pasteboardObservable().info();
    pasteboard->clearContents();
    // Clearing is a change the observer publishes, yet it adds no clip.
    waitForPoll(before);
    EXPECT_EQ(view->clipboard().size(), 1u);
}

TEST_F(ContentViewHistory, ACopyWhileWatchingIsOffIsNeverRecorded) {
    makeView();
    SwitchButton& active = view->sidebar().bottomBar().activeSwitch();
    ASSERT_TRUE(active.isChecked()) << "recording is on by default";
    // Clicking the switch turns it off and writes watching as false.
    active.click();
    EXPECT_FALSE(Keys::watching().get()) << "the switch writes the preference";

    copy("unrecorded");
    EXPECT_TRUE(view->clipboard().empty());
    Keys::watching().set(true);  // from anywhere: the switch follows
    ASSERT_TRUE(eventually([&] { return active.isChecked(); }));
    // Gives the observer's polls time to act, so an empty history shows that turning watching on
    // records nothing of what the pasteboard already holds.
    QTest::qWait(400);
    EXPECT_TRUE(view->clipboard().empty()) << "switching on again records nothing by itself";

    copy("recorded");
    ASSERT_EQ(view->clipboard().size(), 1u);
    EXPECT_EQ(view->clipboard().front().title, "recorded");
    Keys::watching().set(false);
    ASSERT_TRUE(eventually([&] { return !active.isChecked(); }));
}

// With a search that matches nothing, a new copy still becomes the selected clip, but no row shows
// it and the detail column has no pane. Clearing the search brings it back as the selected top
// row, with its pane.
TEST_F(ContentViewHistory, ACopyHiddenByTheSearchIsSelectedButShownOnlyWhenTheSearchIsCleared) {
    makeView();
    copy("older");
    view->sidebar().searchField().setText("zzz");
    settle();
    copy("abc");
    const ClipboardItem& added = clipTitled("abc");
    EXPECT_EQ(view->clipboard().size(), 2u);
    EXPECT_EQ(view->selectedItemId(), added.id());
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(selectedRows().isEmpty());
    EXPECT_EQ(view->detailColumn().pane(), nullptr) << "no row selected: the placeholder shows";

    view->sidebar().searchField().clear();
    settle();
    EXPECT_EQ(rows(), (QStringList{"abc", "older"}));
    EXPECT_EQ(selectedRows(), QList<int>{0});
    EXPECT_NE(view->detailColumn().pane(), nullptr);
}

TEST_F(ContentViewHistory, MovingPutsAClipOnTopAndClearingEmptiesTheListButKeepsTheSelection) {
    makeView();
    copy("A");
    copy("B");
    copy("C");
    EXPECT_EQ(rows(), (QStringList{"C", "B", "A"}));
    const QUuid selected = *view->selectedItemId();

    view->moveItemToTop(clipTitled("C"));  // already the newest: nothing moves
    settle();
    EXPECT_EQ(rows(), (QStringList{"C", "B", "A"}));

    // A moves from row 2 to row 0; C, still selected, is now row 1, and the badges are renumbered
    // 1 to 3.
    view->moveItemToTop(clipTitled("A"));
    settle();
    EXPECT_EQ(rows(), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(badges(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(view->selectedItemId(), selected) << "moving does not touch the selection";
    EXPECT_EQ(selectedRows(), QList<int>{1});

    // A clip the search hides moves all the same and shows on top once the search is cleared.
    view->setSearchText("C");
    settle();
    // B is moved while the search shows only C; it is on top once the search is empty again.
    view->moveItemToTop(clipTitled("B"));
    settle();
    EXPECT_EQ(rows(), QStringList{"C"});
    view->setSearchText("");
    settle();
    EXPECT_EQ(rows(), (QStringList{"B", "A", "C"}));

    // Held by value, so it can still be passed after clearHistory has emptied the history.
    const ClipboardItem gone = clipTitled("A");
    view->clearHistory();
    settle();
    EXPECT_TRUE(view->clipboard().empty());
    EXPECT_TRUE(rows().isEmpty());
    // The selected id outlives the clip it named.
    EXPECT_EQ(view->selectedItemId(), selected);
    view->moveItemToTop(gone);  // no longer held: nothing happens
    settle();
    EXPECT_TRUE(view->clipboard().empty());

    // The first copy after clearing is shown and selected as row 0.
    copy("D");
    EXPECT_EQ(rows(), QStringList{"D"});
    EXPECT_EQ(selectedRows(), QList<int>{0});
}

// Copying back the selected clip from far down the list moves it to the top: the list follows
// it, so the selected row stays in sight.
TEST_F(ContentViewHistory, TheSelectedRowStaysInSightWhenItMovesToTheTop) {
    makeView();
    for (int clip = 0; clip < 200; ++clip) {
        pasteboard->writeText(QStringLiteral("clip %1").arg(clip));
        // Called directly after each write so every clip is taken at once, without waiting for 200
        // polls.
        view->onPasteboardItemsChanged();
    }
    settle();
    QListView& list = view->sidebar().list();
    // The last row holds clip 0, the oldest.
    const int last = list.model()->rowCount() - 1;
    const QModelIndex oldest = list.model()->index(last, 0);
    ASSERT_EQ(oldest.data().toString(), "clip 0");
    list.selectionModel()->setCurrentIndex(oldest, QItemSelectionModel::ClearAndSelect);
    list.scrollTo(oldest);
    settle();
    ASSERT_EQ(selectedRows(), QList<int>{last});
    // Precondition: row 0 starts outside the viewport, so the final check can only pass if the
    // list scrolled.
    ASSERT_FALSE(list.viewport()->rect().intersects(list.visualRect(list.model()->index(0, 0))))
        << "the top of the list is out of sight";

    view->moveItemToTop(clipTitled("clip 0"));
    settle();
    ASSERT_EQ(selectedRows(), QList<int>{0});
    EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(list.model()->index(0, 0))));
}

// The factory records each call: the clip it was given, the watching value it read, and the move
// callback. It returns a plain widget as the pane. Each copy selects its clip and builds a pane,
// so two copies give two calls; selecting row 1 builds a third, for A.
TEST_F(ContentViewHistory, SelectingARowShowsAPaneBuiltForItsClipThatCanMoveIt) {
    struct Built {
        QString title;
        bool watching;
        MoveToTop moveToTop;
    };
    QList<Built> built;
    makeView([&](const ClipboardItem& item, const Defaults::Key<bool>& watching, MoveToTop move) {
        built.append({item.title, watching.get(), std::move(move)});
        return new QWidget;
    });
    EXPECT_EQ(view->detailColumn().pane(), nullptr);
    copy("A");
    copy("B");
    ASSERT_EQ(built.size(), 2);
    EXPECT_EQ(built.back().title, "B");
    EXPECT_TRUE(built.back().watching);

    QListView& list = view->sidebar().list();
    list.selectionModel()->setCurrentIndex(list.model()->index(1, 0),
                                           QItemSelectionModel::ClearAndSelect);
    settle();
    EXPECT_EQ(view->selectedItemId(), clipTitled("A").id());
    ASSERT_EQ(built.size(), 3);
    EXPECT_EQ(built.back().title, "A");
    EXPECT_EQ(view->detailColumn().currentWidget(), view->detailColumn().pane());

    // Calling the pane's callback moves A to the top; A stays selected and keeps its pane, so no
    // fourth pane is built.
    built.back().moveToTop(clipTitled("A"));
    settle();
    EXPECT_EQ(rows(), (QStringList{"A", "B"}));
    EXPECT_EQ(built.size(), 3) << "the same clip keeps its pane";
    EXPECT_EQ(selectedRows(), QList<int>{0});
}

// Only the first key-window notification counts. For a view never shown, a notification carrying
// no window still marks it as appeared but records no window, and every later notification, even
// one with a window, is ignored.
TEST_F(ContentViewHistory, OnlyTheFirstKeyWindowIsRemembered) {
    makeView();
    ASSERT_TRUE(eventually([&] { return view->hasAppeared(); }));
    EXPECT_EQ(view->mainWindow(), view->windowHandle());
    QWindow later;
    view->onWindowBecameKey(&later);
    EXPECT_EQ(view->mainWindow(), view->windowHandle());

    ContentView hidden;
    QObject notAWindow;
    hidden.onWindowBecameKey(&notAWindow);
    EXPECT_TRUE(hidden.hasAppeared());
    EXPECT_EQ(hidden.mainWindow(), nullptr);
    hidden.onWindowBecameKey(&later);
    EXPECT_EQ(hidden.mainWindow(), nullptr) << "every later notification is ignored";
}

TEST_F(ContentViewHistory, ClearingLetsGoOfEveryClipItsPaneIncluded) {
    makeView();
    copy("shown in the pane");
    // Held weakly, so the check below can see when nothing else keeps the clip's content alive.
    const std::weak_ptr<const SystemPasteboardItem> shown =
        clipTitled("shown in the pane").content->rawValue();
    copy("on the clipboard");
    // The older clip is selected so that its pane, and not just the history, holds the content.
    view->setSelectedItemId(clipTitled("shown in the pane").id());
    settle();
    ASSERT_NE(view->detailColumn().pane(), nullptr);
    ASSERT_FALSE(shown.expired());
    const QPointer<QWidget> pane = view->detailColumn().pane();

    view->clearHistory();
    // Nothing the history or its pane held is kept: not the clip, its text, nor the pane.
    EXPECT_TRUE(eventually([&] { return pane.isNull(); }));
    EXPECT_TRUE(shown.expired());
}
