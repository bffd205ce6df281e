/*
 * Tests the pasteboard wrappers against an in-memory pasteboard. makeItem writes one item with the
 * given type names and returns the stored item. The tests wrap such items in Pasteboard::Item and
 * Pasteboard::Type_ and compare what normalisedTypes and the wrappers report. Identity is by
 * object: two items with equal contents stay unequal, and so do the types and ids built from them.
 * Tests that install a general pasteboard through SystemPasteboard::setGeneral reset it to null at
 * the end, so later tests do not see it.
 */
#include "capture/Pasteboard.h"

#include "platform/MemoryPasteboard.h"
#include "platform/TypeIdentifier.h"

#include <gtest/gtest.h>

namespace {

// Every type is written with no data (nullopt), so only the type names matter to the tests that
// use this.
SystemPasteboardItemPtr makeItem(const QStringList& types) {
    MemoryPasteboard pasteboard;
    MemoryPasteboard::ItemContents contents;
    for (const auto& type : types) {
        contents.append({type, std::nullopt});
    }
    pasteboard.write({contents});
    // The returned item is used after this local pasteboard is destroyed, so callers rely on the
    // pointer alone to keep it alive.
    return pasteboard.items().front();
}

}  // namespace

// The table fixes three rules. A legacy name is dropped when its modern type is also offered, in
// either order; for the URL name a file URL also counts. A core flavor name is always dropped.
// Everything else is kept in offered order. Matching is exact in case and spacing, so
// "nsstringpboardtype" and the URL name with a trailing space survive. For example,
// {"NSStringPboardType", "public.utf8-plain-text"} becomes {"public.utf8-plain-text"}, while
// "NSStringPboardType" alone stays.
TEST(NormalisedTypes, DropsCoreFlavorsAndLegacyNamesThatRepeatAModernType) {
    const struct {
        const char* name;
        QStringList offered;
        QStringList expected;
    } cases[] = {
        {"legacy text beside modern text",
         {"public.utf8-plain-text", "NSStringPboardType"},
         {"public.utf8-plain-text"}},
        {"legacy text before modern text",
         {"NSStringPboardType", "public.utf8-plain-text"},
         {"public.utf8-plain-text"}},
        {"legacy text alone is kept", {"NSStringPboardType"}, {"NSStringPboardType"}},
        {"URL beside a file URL",
         {"Apple URL pasteboard type", "public.file-url"},
         {"public.file-url"}},
        {"URL beside a URL", {"public.url", "Apple URL pasteboard type"}, {"public.url"}},
        {"URL alone is kept",
         {"Apple URL pasteboard type", "public.utf8-plain-text"},
         {"Apple URL pasteboard type", "public.utf8-plain-text"}},
        {"filenames beside a file URL",
         {"NSFilenamesPboardType", "public.file-url"},
         {"public.file-url"}},
        {"core flavors always go",
         {"CorePasteboardFlavorType 0x75743136", "public.rtf", "CorePasteboardFlavorType"},
         {"public.rtf"}},
        {"only core flavors", {"CorePasteboardFlavorType 0x54455854"}, {}},
        {"comparisons are exact",
         {"corepasteboardflavortype x", "nsstringpboardtype", "public.utf8-plain-text",
          "Apple URL pasteboard type ", "public.file-url"},
         {"corepasteboardflavortype x", "nsstringpboardtype", "public.utf8-plain-text",
          "Apple URL pasteboard type ", "public.file-url"}},
        {"the promised file name stays",
         {"com.apple.pasteboard.promised-suggested-file-name", "public.png"},
         {"com.apple.pasteboard.promised-suggested-file-name", "public.png"}},
        {"legacy names are not renamed",
         {"NeXT TIFF v4.0 pasteboard type", "public.png"},
         {"NeXT TIFF v4.0 pasteboard type", "public.png"}},
        {"every legacy name beside its own modern type",
         [] {
             // Offers each legacy key right before its mapped value, so the expected result is
             // just the map's values in the map's order.
             QStringList all;
             for (auto it = legacyTypeMap().begin(); it != legacyTypeMap().end(); ++it) {
                 all << it.key() << it.value();
             }
             return all;
         }(),
         QStringList(legacyTypeMap().values())},
        {"no types", {}, {}},
    };
    // Each case is checked twice: once through normalisedTypes on the raw item, and once through
    // the Item wrapper's types(), which must give the same names.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = makeItem(c.offered);
        EXPECT_EQ(normalisedTypes(*item), c.expected);

        const Pasteboard::Item wrapped(item);
        const auto types = wrapped.types();
        QStringList names;
        for (const auto& type : types) {
            // Every Type_ must point back at the wrapper it came from; the equality used here is
            // by wrapped object, as the next tests show.
            EXPECT_EQ(type.item(), wrapped);
            names.append(type.xType());
        }
        EXPECT_EQ(names, c.expected);
    }
}

// The address comparison shows legacyTypeMap is the same object as the shared TypeIdentifiers
// table, not a copy; it holds twelve entries.
TEST(PasteboardTables, AreTheSharedTables) {
    EXPECT_EQ(&legacyTypeMap(), &TypeIdentifiers::legacyPasteboardTypes());
    EXPECT_EQ(legacyTypeMap().size(), 12);
    EXPECT_EQ(legacyTypeMap().value("Apple URL pasteboard type"), "public.url");
    EXPECT_EQ(legacyTypeMap().value("iOS rich content paste pasteboard type"),
              "com.apple.uikit.attributedstring");
    EXPECT_EQ(ignoredTypes(), QSet<QString>{"com.apple.pasteboard.promised-suggested-file-name"});
}

// Two wrappers of one raw item agree on equality, hash, seeded qHash and id. A wrapper of a
// separate item with identical contents is unequal and has a different id.
TEST(PasteboardItem, IsEqualOnlyToAWrapperOfTheSameObject) {
    const auto raw = makeItem({"public.utf8-plain-text"});
    const auto sameContents = makeItem({"public.utf8-plain-text"});
    const Pasteboard::Item item(raw);
    const Pasteboard::Item again(raw);
    const Pasteboard::Item other(sameContents);

    EXPECT_EQ(item, again);
    EXPECT_EQ(item.hash(), again.hash());
    EXPECT_EQ(qHash(item, 7), qHash(again, 7));
    EXPECT_EQ(item.id(), again.id());
    EXPECT_EQ(item.rawValue(), raw);
    EXPECT_FALSE(item == other);
    EXPECT_NE(item.id(), other.id());
}

TEST(PasteboardType, IsNamedAfterItsItemAndDiffersAcrossItems) {
    const Pasteboard::Item first(makeItem({"public.rtf"}));
    const Pasteboard::Item second(makeItem({"public.rtf"}));
    const Pasteboard::Type_ rtf(first, "public.rtf");

    // The id is the item's hash cast to qint64 and printed in decimal, then a hyphen, then the
    // type name; for example, a hash of 42 gives "42-public.rtf".
    EXPECT_EQ(rtf.id(), QString::number(static_cast<qint64>(first.hash())) + "-public.rtf");
    EXPECT_TRUE(rtf.id().endsWith("-public.rtf"));

    // A fresh wrapper of the same raw item still yields an equal Type_ with the same hashes.
    const Pasteboard::Type_ same(Pasteboard::Item(first.rawValue()), "public.rtf");
    EXPECT_EQ(rtf, same);
    EXPECT_EQ(rtf.hash(), same.hash());
    EXPECT_EQ(qHash(rtf), qHash(same));

    EXPECT_FALSE(rtf == Pasteboard::Type_(second, "public.rtf"));
    EXPECT_NE(rtf.id(), Pasteboard::Type_(second, "public.rtf").id());
    // Type names are compared case-sensitively, so "public.RTF" on the same item is a different
    // type.
    EXPECT_FALSE(rtf == Pasteboard::Type_(first, "public.RTF"));
}

// The general case returns whatever pasteboard was installed; each other case returns the
// pasteboard of that name, never the general one.
TEST(Pasteboard, CasesNameTheirPlatformPasteboards) {
    const auto general = std::make_shared<MemoryPasteboard>();
    SystemPasteboard::setGeneral(general);
    EXPECT_EQ(Pasteboard(Pasteboard::general).systemPasteboard(), general);

    const struct {
        Pasteboard::Case value;
        const char* name;
    } named[] = {{Pasteboard::drag, "drag"},
                 {Pasteboard::find, "find"},
                 {Pasteboard::font, "font"},
                 {Pasteboard::ruler, "ruler"}};
    for (const auto& c : named) {
        SCOPED_TRACE(c.name);
        const auto pasteboard = Pasteboard(c.value).systemPasteboard();
        EXPECT_EQ(pasteboard, SystemPasteboard::named(c.name));
        EXPECT_NE(pasteboard, general);
    }
    // Clears the installed pasteboard so it does not leak into later tests.
    SystemPasteboard::setGeneral(nullptr);
}

// items() reads the pasteboard again on each call. Repeated calls are equal while the contents are
// unchanged, but rewriting identical contents makes new item objects, so the new wrappers differ.
TEST(Pasteboard, ItemsFollowThePasteboardsChanges) {
    const auto general = std::make_shared<MemoryPasteboard>();
    SystemPasteboard::setGeneral(general);
    const Pasteboard pasteboard(Pasteboard::general);
    EXPECT_TRUE(pasteboard.items().empty());

    // Writes two items: plain text carrying "a", and a PNG type with no data.
    general->write({{{"public.utf8-plain-text", "a"}}, {{"public.png", std::nullopt}}});
    const auto items = pasteboard.items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].rawValue(), general->items()[0]);
    EXPECT_EQ(items[1].rawValue(), general->items()[1]);
    EXPECT_EQ(pasteboard.items(), items);

    // The same contents again are a new copy: new, unequal items.
    general->write({{{"public.utf8-plain-text", "a"}}, {{"public.png", std::nullopt}}});
    const auto copiedAgain = pasteboard.items();
    EXPECT_NE(copiedAgain, items);
    EXPECT_FALSE(copiedAgain[0] == items[0]);
    SystemPasteboard::setGeneral(nullptr);
}
