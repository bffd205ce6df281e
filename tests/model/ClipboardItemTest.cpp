/*
 * Checks how ClipboardItem copies compare and hash when built from an in-memory pasteboard item
 * that holds plain text and RTF. The fixture writes that item once. build then makes a new
 * ClipboardItem from it with a fresh UUID, a fixed date, an app id and no app URL. The tests pin
 * down several rules: equality includes the id and every listed field, an absent value differs
 * from an empty one, and equal contents hash equally even when they are stored as separate
 * objects.
 */
#include "model/ClipboardItem.h"

#include "platform/MemoryPasteboard.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class ClipboardItemTest : public testing::Test {
protected:
    ClipboardItemTest() {
        pasteboard.write({{{"public.utf8-plain-text", "abc"}, {"public.rtf", "{\\rtf1 abc}"}}});
    }

    // Each call makes a new Item from the stored one, so the last test can compare two distinct
    // objects with the same contents.
    Pasteboard::Item firstItem() const { return Pasteboard::Item(pasteboard.items().front()); }

    // The UUID is created anew on every call, so two builds never share an id.
    ClipboardItem build() const {
        return ClipboardItem(
            firstItem(),
            SystemPasteboard::ContentsInfo{QUuid::createUuid(), QDateTime::fromSecsSinceEpoch(1000),
                                           QStringLiteral("org.example.Editor"), std::nullopt});
    }

    MemoryPasteboard pasteboard;
};

// Every field but `id`, which nothing can set.
void expectSameFields(const ClipboardItem& a, const ClipboardItem& b) {
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.content, b.content);
    EXPECT_EQ(a.sourceAppId, b.sourceAppId);
    EXPECT_EQ(a.sourceAppURL, b.sourceAppURL);
    EXPECT_EQ(a.types, b.types);
    EXPECT_EQ(a.date, b.date);
    EXPECT_EQ(a.itemType, b.itemType);
    EXPECT_EQ(a.possibleText, b.possibleText);
    EXPECT_EQ(a.possibleRtf, b.possibleRtf);
    EXPECT_EQ(a.possibleFileUrl, b.possibleFileUrl);
    EXPECT_EQ(a.possibleUT, b.possibleUT);
}

}  // namespace

TEST_F(ClipboardItemTest, ACopyIsEqualAndHashesTheSame) {
    const ClipboardItem clip = build();
    const ClipboardItem copy = clip;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_TRUE(copy == clip);
    EXPECT_EQ(copy.id(), clip.id());
    EXPECT_EQ(copy.hash(), clip.hash());
    // The seeded qHash must agree as well, not only hash().
    EXPECT_EQ(qHash(copy, 42), qHash(clip, 42));
}

TEST_F(ClipboardItemTest, TwoBuildsFromOneItemDifferOnlyInTheirIds) {
    const ClipboardItem first = build();
    const ClipboardItem second = build();
    EXPECT_NE(first.id(), second.id());
    // Equality includes the id, so items whose other fields all match still compare unequal.
    EXPECT_FALSE(first == second);
    expectSameFields(first, second);
}

// A change of any one field, including absent to empty, makes the copy unequal.
TEST_F(ClipboardItemTest, EveryFieldTakesPartInEquality) {
    const ClipboardItem clip = build();
    // These preconditions make the "empty" cases below a change from absent to present rather than
    // no change at all.
    ASSERT_FALSE(clip.sourceAppURL.has_value());
    ASSERT_FALSE(clip.possibleFileUrl.has_value());
    ASSERT_FALSE(clip.possibleUT.has_value());

    MemoryPasteboard other;
    other.writeText("abc");
    const Pasteboard::Item otherItem(other.items().front());

    const struct {
        const char* field;
        std::function<void(ClipboardItem&)> change;
    } cases[] = {
        {"title", [](ClipboardItem& c) { c.title = "abd"; }},
        {"content absent", [](ClipboardItem& c) { c.content.reset(); }},
        {"content another item", [&](ClipboardItem& c) { c.content = otherItem; }},
        {"sourceAppId absent", [](ClipboardItem& c) { c.sourceAppId.reset(); }},
        {"sourceAppURL empty", [](ClipboardItem& c) { c.sourceAppURL = QUrl(); }},
        {"types reordered",
         [](ClipboardItem& c) {
             // The fixture wrote two types, so indexes 0 and 1 exist and swapping them changes the
             // order.
             c.types = QStringList{c.types[1], c.types[0]};
         }},
        {"types shorter", [](ClipboardItem& c) { c.types.removeLast(); }},
        {"date absent", [](ClipboardItem& c) { c.date.reset(); }},
        {"itemType", [](ClipboardItem& c) { c.itemType = ClipboardItemType::unassigned; }},
        {"possibleText", [](ClipboardItem& c) { c.possibleText = "abd"; }},
        {"possibleRtf absent", [](ClipboardItem& c) { c.possibleRtf.reset(); }},
        {"possibleFileUrl empty", [](ClipboardItem& c) { c.possibleFileUrl = QUrl(); }},
        {"possibleUT empty", [](ClipboardItem& c) { c.possibleUT = TypeIdentifier(QString()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        ClipboardItem changed = clip;
        c.change(changed);
        EXPECT_FALSE(changed == clip);
        // Both operand orders are checked, so a one-sided comparison would fail.
        EXPECT_FALSE(clip == changed);
    }
}

TEST_F(ClipboardItemTest, AnAbsentStringIsNotAnEmptyOne) {
    ClipboardItem clip = build();
    clip.possibleText.reset();
    ClipboardItem empty = clip;
    empty.possibleText = QString();
    EXPECT_FALSE(empty == clip);
    // The presence marker keeps the two apart in the hash as well.
    EXPECT_NE(empty.hash(), clip.hash());
}

TEST_F(ClipboardItemTest, EqualFieldsHashEquallyWhateverTheirRepresentation) {
    const ClipboardItem clip = build();
    ClipboardItem same = clip;
    // The same instant in another time zone is the same date.
    same.date = clip.date->toOffsetFromUtc(3600);
    // A separate Item object with the same contents must still compare equal.
    same.content = firstItem();
    ASSERT_TRUE(same == clip);
    EXPECT_EQ(same.hash(), clip.hash());
}
