/*
 * Tests the sidebar search: which clips a search keeps, how badges are renumbered, how
 * setSearchText and the search field follow each other, and what a row reports in its roles.
 * Matching is a case-sensitive substring search on the title, with canonically equivalent
 * spellings counted as equal.
 */
#include "ui/ContentViewFixture.h"

using ContentViewSearch = ContentViewFixture;

TEST_F(ContentViewSearch, KeepsTheClipsWhoseTitleContainsTheTextAsTyped) {
    makeView();
    // Oldest first; "Unknown" is the title of a clip without plain text.
    copy("Hello World");
    copy("hello");
    copy("HELLO");
    // An item with only an image type and no string makes a clip titled Unknown.
    copyItems({{{"public.png", std::nullopt}}});
    copy("a b");
    copy("caf\u00e9");
    copy("re\u0301sume\u0301");  // accents as combining marks
    const QStringList all{"re\u0301sume\u0301", "caf\u00e9", "a b", "Unknown", "HELLO", "hello",
                          "Hello World"};

    const struct {
        QString search;
        QStringList rows;
    } cases[] = {
        {"", all},
        {"hello", {"hello"}},
        {"HELLO", {"HELLO"}},
        {"Hello", {"Hello World"}},
        {"ello", {"hello", "Hello World"}},
        {" ", {"a b", "Hello World"}},
        {"hello ", {}},
        {"Unknown", {"Unknown"}},
        {"nkno", {"Unknown"}},
        {"caf\u00e9", {"caf\u00e9"}},
        {"cafe", {}},
        // Canonically equivalent text matches, whichever way either is spelled.
        {"cafe\u0301", {"caf\u00e9"}},
        {"r\u00e9sum\u00e9", {"re\u0301sume\u0301"}},
        {"sume\u0301", {"re\u0301sume\u0301"}},
        {"\u00e9", {"re\u0301sume\u0301", "caf\u00e9"}},
        {"e", {"hello", "Hello World"}},
        {"\u00c9", {}},
        {"x", {}},
        {"", all},
    };
    // Each search is typed into the field; the view's search text, the rows, the badges and
    // matchesSearch must all agree with the case.
    for (const auto& c : cases) {
        SCOPED_TRACE(("search \"" + c.search + "\"").toStdString());
        view->sidebar().searchField().setText(c.search);
        settle();
        EXPECT_EQ(view->searchText(), c.search);
        EXPECT_EQ(rows(), c.rows);
        // Badges are renumbered within what is shown: for "ello", the two rows get 1 and 2.
        QList<int> numbered;
        for (int badge = 1; badge <= c.rows.size(); ++badge) {
            numbered.append(badge);
        }
        EXPECT_EQ(badges(), numbered);
        for (const auto& clip : view->clipboard()) {
            EXPECT_EQ(view->matchesSearch(clip), c.rows.contains(clip.title));
        }
    }
}

// setSearchText writes the field's text, and each step narrows or widens the rows from the full
// history.
TEST_F(ContentViewSearch, NarrowingAndWideningTheSearchAndTheSearchFieldFollowTheState) {
    makeView();
    copy("A1");
    copy("B1");
    copy("A2");
    // Typed one key at a time, then deleted again.
    const struct {
        QString search;
        QStringList rows;
    } steps[] = {
        {"A", {"A2", "A1"}}, {"A1", {"A1"}}, {"A", {"A2", "A1"}}, {"", {"A2", "B1", "A1"}}};
    for (const auto& step : steps) {
        view->setSearchText(step.search);
        settle();
        EXPECT_EQ(view->sidebar().searchField().text(), step.search);
        EXPECT_EQ(rows(), step.rows);
    }
}

TEST_F(ContentViewSearch, RowsShowTheTitleVerbatimAndAreNamedByItsFirstLineVerbatim) {
    makeView();
    copy("%1 <b>not bold</b>\nsecond line");
    copyItems({{{"public.png", std::nullopt}}});
    const QAbstractItemModel& model = *view->sidebar().list().model();
    ASSERT_EQ(model.rowCount(), 2);
    // The image clip, copied last, is row 0.
    const QModelIndex unknown = model.index(0, 0);
    const QModelIndex text = model.index(1, 0);
    // The display role gives the whole title, newline and markup included; the accessible text
    // stops at the first line.
    EXPECT_EQ(text.data(Qt::DisplayRole).toString(), "%1 <b>not bold</b>\nsecond line");
    EXPECT_EQ(text.data(Qt::AccessibleTextRole).toString(), "%1 <b>not bold</b>");
    EXPECT_EQ(unknown.data(Qt::AccessibleTextRole).toString(), "Unknown");
    // Row 1 is the text clip, copied first, so it is the front of the oldest-first history.
    EXPECT_EQ(text.data(ClipListModel::IdRole).toUuid(), view->clipboard().front().id());
}
