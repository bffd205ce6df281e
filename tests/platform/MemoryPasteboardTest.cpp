/*
 * Tests MemoryPasteboard, a pasteboard held in memory. Each write or clear raises the change count
 * and makes new item objects, while reading with no change in between returns the same items.
 * setString adds its type to the first item rather than making a new one. Items keep the very
 * strings they were given and share one list of type names with the previous item when their types
 * match.
 */
#include "platform/MemoryPasteboard.h"

#include <gtest/gtest.h>

TEST(MemoryPasteboard, EveryChangeMakesNewItemsAndReadsWithoutChangeGiveTheSame) {
    MemoryPasteboard pasteboard;
    EXPECT_TRUE(pasteboard.items().empty());

    pasteboard.writeText("abc");
    const auto first = pasteboard.items();
    ASSERT_EQ(first.size(), 1u);
    // Two reads with no change in between give equal item handles.
    EXPECT_EQ(pasteboard.items(), first);

    pasteboard.writeText("abc");
    const auto second = pasteboard.items();
    ASSERT_EQ(second.size(), 1u);
    // Writing the same text again still makes a new item, compared by handle, and counts as a
    // change.
    EXPECT_NE(second.front(), first.front());
    EXPECT_EQ(pasteboard.changeCount(), 2);
}

TEST(MemoryPasteboard, ClearEmptiesAndWritesAddToTheFirstItem) {
    MemoryPasteboard pasteboard;
    // Two items: the first declares a PNG type with no string, and the second carries text.
    // stringForType finds the text in the second item and gives nothing for the type without a
    // string.
    pasteboard.write({{{"public.png", std::nullopt}}, {{"public.utf8-plain-text", "x"}}});
    EXPECT_EQ(pasteboard.items().size(), 2u);
    EXPECT_EQ(pasteboard.stringForType("public.utf8-plain-text"), "x");
    EXPECT_EQ(pasteboard.stringForType("public.png"), std::nullopt);

    // clearContents returns the new change count: one for the write and one for the clear make 2.
    EXPECT_EQ(pasteboard.clearContents(), 2);
    EXPECT_TRUE(pasteboard.items().empty());

    EXPECT_TRUE(pasteboard.setString("{\\rtf1 a}", "public.rtf"));
    EXPECT_TRUE(pasteboard.setString("a", "public.utf8-plain-text"));
    ASSERT_EQ(pasteboard.items().size(), 1u);
    EXPECT_EQ(pasteboard.items().front()->types(),
              (QStringList{"public.rtf", "public.utf8-plain-text"}));
    // The two setString calls add two more changes, making 4.
    EXPECT_EQ(pasteboard.changeCount(), 4);
}

// Every clip keeps its item for as long as it lives: the item is to hold the text it was given,
// not a copy, and successive items with the same types one list of their names.
TEST(MemoryPasteboard, ItemsKeepTheTextGivenAndShareTheTypeNamesOfThePrevious) {
    MemoryPasteboard pasteboard;
    const QString first(300, u'a');
    const QString second(300, u'b');
    const auto write = [&](const QString& text) {
        pasteboard.write({{{"public.utf8-plain-text", text}, {"org.nspasteboard.source", ""}}});
        return pasteboard.items().front();
    };
    const auto a = write(first);
    const auto b = write(second);
    EXPECT_TRUE(a->stringForType("public.utf8-plain-text")->isSharedWith(first));
    EXPECT_TRUE(b->stringForType("public.utf8-plain-text")->isSharedWith(second));
    EXPECT_EQ(b->stringForType("org.nspasteboard.source"), "");
    EXPECT_EQ(b->stringForType("public.rtf"), std::nullopt);
    EXPECT_EQ(b->types(), (QStringList{"public.utf8-plain-text", "org.nspasteboard.source"}));
    // Both items declare the same two types in the same order, so the second reuses the first's
    // list of names.
    EXPECT_TRUE(b->types().isSharedWith(a->types()));

    pasteboard.write({{{"public.rtf", "{\\rtf1 x}"}}});
    // A different set of types gets a list of its own.
    EXPECT_EQ(pasteboard.items().front()->types(), QStringList{"public.rtf"});
}
