#include "ui/ShownText.h"

#include "ui/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

// Every shown position maps into the text, and the characters shown (other than breaks of our
// own) are the text's own.
void expectMapsBack(const QString& text, const ShownText& shown) {
    for (qsizetype p = 0; p < shown.text().size(); ++p) {
        const qsizetype source = shown.sourcePosition(p);
        ASSERT_GE(source, 0);
        ASSERT_LT(source, text.size());
        if (shown.text()[p] != u'\n') {
            ASSERT_EQ(shown.text()[p], text[source]) << p;
        }
    }
    EXPECT_EQ(shown.sourcePosition(shown.text().size()), text.size());
}

TEST(ShownText, ShowsABoundedPartThatMapsBackToTheText) {
    const qsizetype word = ShownText::maxWordLength;
    const QString longWord(3 * word + 5, u'x');
    QString manyLines;
    for (int i = 0; i < ShownText::maxLines + 10; ++i) {
        manyLines += QStringLiteral("line %1\n").arg(i);
    }
    QString longWithSpaces;
    while (longWithSpaces.size() < 3 * word) {
        longWithSpaces += QStringLiteral("word ");
    }
    const QString huge(30'000'000, u'y');
    struct Case {
        const char* name;
        QString text;
        bool whole;
        qsizetype lines;  // in the shown text
    };
    const Case cases[] = {
        {"short", "two\nlines", true, 2},
        {"CR LF stands as one break", "a\r\nb\rc", false, 3},
        {"a long word is broken", longWord, false, 4},
        {"a long line with spaces is not", longWithSpaces, true, 1},
        {"many lines are cut", manyLines, false, ShownText::maxLines},
        {"30 MB in one line", huge, false, ShownText::maxCharacters / word},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShownText shown(c.text);
        EXPECT_EQ(shown.isWhole(), c.whole);
        EXPECT_EQ(shown.text().count(u'\n') + shown.text().count(u'\r') + 1, c.lines);
        EXPECT_LE(shown.text().size(), ShownText::maxCharacters + c.lines);
        if (c.whole) {
            EXPECT_EQ(shown.text(), c.text);
        }
        expectMapsBack(c.text, shown);
    }
    // The character after a break of our own is where the text goes on.
    const ShownText broken(longWord);
    EXPECT_EQ(broken.sourcePosition(word), word);
    EXPECT_EQ(broken.sourcePosition(word + 1), word);
    EXPECT_EQ(broken.sourcePosition(word + 2), word + 1);
    const ShownText crlf(QStringLiteral("a\r\nb"));
    EXPECT_EQ(crlf.text(), "a\nb");
    EXPECT_EQ(crlf.sourcePosition(2), 3);
}

// Breaks and the cut fall between characters as a reader sees them: a letter keeps its combining
// marks, an emoji its modifier, a pair of surrogates both halves.
TEST(ShownText, NeverSplitsACharacter) {
    const qsizetype word = ShownText::maxWordLength;
    const QString acute = QString::fromUtf8("e\u0301");               // e + combining acute
    const QString thumb = QString::fromUtf8("\U0001F44D\U0001F3FD");  // thumbs up, skin tone
    struct Case {
        const char* name;
        QString text;
        QString character;
        bool shown;  // whole; otherwise left out whole, the part shown ending before it
    };
    const Case cases[] = {
        {"a mark right after the word bound", QString(word - 1, u'x') + acute + "yz", acute, true},
        {"a modifier at the word bound", QString(word - 1, u'x') + thumb + "yz", thumb, true},
        {"a mark right after the length bound",
         QString(ShownText::maxCharacters - 1, u' ') + acute + "tail", acute, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShownText shown(c.text);
        const qsizetype at = c.text.indexOf(c.character);
        if (c.shown) {
            const qsizetype found = shown.text().indexOf(c.character);
            ASSERT_GE(found, 0) << "a break inside the character";
            EXPECT_EQ(shown.sourcePosition(found), at);
            EXPECT_FALSE(shown.isWhole()) << "the long word is broken all the same";
        } else {
            EXPECT_EQ(shown.shownLength(), at);
            EXPECT_EQ(shown.text(), c.text.left(at));
        }
        expectMapsBack(c.text, shown);
    }
}

// What is shown of how much: the notice of a part needs both counts.
TEST(ShownText, CountsTheCharactersShown) {
    QString manyLines;
    for (int i = 0; i < ShownText::maxLines + 10; ++i) {
        manyLines += QStringLiteral("line\n");
    }
    const struct {
        const char* name;
        QString text;
        qsizetype shown;
    } cases[] = {
        {"whole", "two\nlines", 9},
        {"broken but whole", QString(3000, u'x'), 3000},
        {"cut at the length bound", QString(100'000, u'x'), ShownText::maxCharacters},
        {"cut at the line bound", manyLines, 5 * ShownText::maxLines - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShownText shown(c.text);
        EXPECT_EQ(shown.shownLength(), c.shown);
        EXPECT_EQ(shown.length(), c.text.size());
    }
}

}  // namespace
