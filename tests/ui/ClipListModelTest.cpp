/*
 * Tests the clip list model: newest clips listed first, search filtering reported to views as
 * small consistent changes, composition of decomposed titles (long ones off the main thread), and
 * the first-line accessible name of each row. Two helpers make a text clip the way a copy would be
 * read and collect the shown rows' display texts, so each test compares exactly what a view would
 * list.
 */
#include "platform/MemoryPasteboard.h"
#include "ui/ClipListModel.h"
#include "ui/QStringPrinter.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

// Writes the text to a fresh in-memory pasteboard and builds the clip from its first item, with no
// contents info.
ClipboardItem clipOf(const QString& text) {
    MemoryPasteboard pasteboard;
    pasteboard.writeText(text);
    return ClipboardItem(Pasteboard::Item(pasteboard.items().front()), std::nullopt);
}

// Reads the display role of every row, top to bottom.
QStringList rows(const ClipListModel& model) {
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row) {
        titles.append(model.index(row).data().toString());
    }
    return titles;
}

}  // namespace

// Every change is told to views as a consistent, minimal change, with or without a search.
TEST(ClipListModel, ChangesUnderASearchKeepTheRowsConsistentAndMinimal) {
    ClipListModel model;
    // Fatal mode stops the test at the first change reported to views that does not match the
    // model's rows.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);

    for (const char* title : {"apple", "banana", "cashew", "avocado", "date"}) {
        model.append(clipOf(title));
    }
    // History keeps the oldest clip first, so the rows show it reversed: the last clip appended is
    // on top.
    EXPECT_EQ(rows(model), (QStringList{"date", "avocado", "cashew", "banana", "apple"}));

    model.setSearchText("a");  // every title has an "a": no change, no reset
    EXPECT_EQ(resets.size(), 0);
    model.setSearchText("an");
    EXPECT_EQ(rows(model), (QStringList{"banana"}));
    // Going from "an" back to "a" widens the search, so clips hidden by "an" must be searched
    // again rather than only filtering the rows still shown.
    model.setSearchText("a");
    EXPECT_EQ(rows(model), (QStringList{"date", "avocado", "cashew", "banana", "apple"}))
        << "widening walks the whole history again";
    model.setSearchText("av");
    EXPECT_EQ(rows(model), QStringList{"avocado"});

    // Hidden, moved, shown: the shown rows keep pointing at their clips.
    model.moveToEnd(1, model.history()[1]);  // banana, hidden
    EXPECT_EQ(rows(model), QStringList{"avocado"});
    model.append(clipOf("papaya"));
    EXPECT_EQ(rows(model), QStringList{"avocado"});
    model.setSearchText("");
    // History is now apple, cashew, avocado, date, banana, papaya, shown reversed.
    EXPECT_EQ(rows(model), (QStringList{"papaya", "banana", "date", "avocado", "cashew", "apple"}));

    moves.clear();
    model.moveToEnd(0, model.history()[0]);  // apple, the bottom row
    // A clip that is shown and moved is expected to be reported as one row move, not a reset.
    EXPECT_EQ(moves.size(), 1);
    EXPECT_EQ(rows(model), (QStringList{"apple", "papaya", "banana", "date", "avocado", "cashew"}));
    // The last history entry is already the top row, so the order stays.
    model.moveToEnd(model.history().size() - 1, model.history().back());  // already on top
    EXPECT_EQ(rows(model).front(), "apple");

    // History is now cashew, avocado, date, banana, papaya, apple: index 2 is date, shown at row
    // 3, and its badge is expected to be the row plus one, 4.
    const QUuid dateId = model.history()[2].id();
    EXPECT_EQ(model.rowOf(dateId), 3);
    EXPECT_EQ(model.index(3).data(ClipListModel::BadgeRole).toInt(), 4);
    // No title holds an "x", so no row is shown and rowOf gives -1.
    model.setSearchText("x");
    EXPECT_EQ(model.rowOf(dateId), -1);

    // Cleared while a search was active, the model must still list a new clip once the search is
    // emptied.
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    model.setSearchText("");
    model.append(clipOf("fresh"));
    EXPECT_EQ(rows(model), QStringList{"fresh"});
}

TEST(ClipListModel, AClipOfNoKindShowsTheEmptySymbol) {
    ClipListModel model;
    ClipboardItem clip = clipOf("no kind");
    clip.itemType = ClipboardItemType::unassigned;
    model.append(clip);
    EXPECT_TRUE(model.index(0).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(model.index(0).data().toString(), "no kind");
}

// A long title that needs composing is composed away from the main thread: it is listed at
// once, and found by its composed spelling once composed, whatever the search was meanwhile.
TEST(ClipListModel, ALongTitleIsFoundByItsCanonicalFormOnceComposed) {
    ClipListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QString decomposed;
    // Repeats the decomposed word until the title is longer than TitleIndex::composedAtOnce, so it
    // is composed away from the main thread.
    while (decomposed.size() <= TitleIndex::composedAtOnce) {
        decomposed += QString::fromUtf8("cafe\u0301 ");
    }
    const QString composed = QString::fromUtf8("caf\u00e9 ");
    model.append(clipOf("short"));
    // The search is set before the long title arrives, so that title has to join the shown rows
    // once its composition finishes.
    model.setSearchText(composed);
    model.append(clipOf(decomposed));
    model.append(clipOf("cafe\u0301 short"));
    EXPECT_EQ(rows(model), QStringList{"cafe\u0301 short"}) << "a short title is composed at once";
    EXPECT_TRUE(eventually([&] { return rows(model).size() == 2; }));
    EXPECT_EQ(rows(model), (QStringList{"cafe\u0301 short", decomposed}));
    model.setSearchText("");
    model.setSearchText("cafe ");
    // Titles are matched in composed form, so an unaccented "cafe " no longer matches the e
    // followed by a combining accent.
    EXPECT_EQ(rows(model), QStringList{}) << "held composed: an e without its accent is not there";
}

// The composed form of a title that differs from it belongs to its clip: it follows the clip to
// the top, and leaves with it.
TEST(ClipListModel, AClipKeepsItsComposedTitleWhenMovedAndLosesItWhenCleared) {
    ClipListModel model;
    model.append(clipOf("cafe\u0301 one"));
    model.append(clipOf("other"));
    model.append(clipOf("cafe\u0301 two"));
    model.setSearchText(QString::fromUtf8("caf\u00e9"));
    EXPECT_EQ(rows(model), (QStringList{"cafe\u0301 two", "cafe\u0301 one"}));
    // History index 0 is "cafe one"; it must keep matching the composed search at its new place at
    // the top.
    model.moveToEnd(0, model.history()[0]);
    EXPECT_EQ(rows(model), (QStringList{"cafe\u0301 one", "cafe\u0301 two"}));
    model.setSearchText("cafe");
    EXPECT_EQ(rows(model), QStringList{});

    model.clear();
    // The search is still "cafe": the new plain title has to match, with nothing kept from the
    // cleared clips' composed forms.
    model.append(clipOf("cafe plain"));
    EXPECT_EQ(rows(model), QStringList{"cafe plain"});
}

// A row is read by its first line with text, cut near 200 characters where a character ends.
TEST(ClipListModel, ARowIsReadByTheFirstLineOfItsTitleCutAtACharacter) {
    // 199 characters, so the 200th starts a character of two code units and the cut falls back to
    // 199 before the ellipsis.
    const QString a199(199, 'a');
    const QString ellipsis(QChar(0x2026));
    const struct {
        const char* what;
        QString title;
        QString name;
    } cases[] = {
        {"one line", "hello world", "hello world"},
        {"several lines", "first\nsecond\nthird", "first"},
        {"other breaks", QString("one") + QChar::ParagraphSeparator + "two\r\nthree", "one"},
        {"blank lines first", "\n \r\n\t  text here  \nmore", "text here"},
        {"blank only", " \n\n\t ", ""},
        {"empty", "", ""},
        {"exactly 200", QString(200, 'x') + "\nnext", QString(200, 'x')},
        {"201 in one line", QString(201, 'x'), QString(200, 'x') + ellipsis},
        {"a whole document in one line", QString(385'014, 'y'), QString(200, 'y') + ellipsis},
        {"an accent across the cut", a199 + "e" + QChar(0x0301) + QString(50, 'x'),
         a199 + ellipsis},
        {"a surrogate pair across the cut", a199 + QString::fromUtf8("\xF0\x9F\x98\x80") + "tail",
         a199 + ellipsis},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(rowAccessibleName(test.title), test.name) << test.what;
    }

    ClipListModel model;
    model.append(clipOf("line one\nline two"));
    // The accessible text is the first line only; the display role keeps the whole title.
    EXPECT_EQ(model.index(0).data(Qt::AccessibleTextRole).toString(), "line one");
    EXPECT_EQ(model.index(0).data().toString(), "line one\nline two") << "the row shows it all";
}
