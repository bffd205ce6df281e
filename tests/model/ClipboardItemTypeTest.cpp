/*
 * Checks that each ClipboardItemType case maps to its raw string and back, that parsing accepts
 * only an exact raw string, and that equality and hashing follow the case value.
 */
#include "model/ClipboardItemType.h"

#include <gtest/gtest.h>

TEST(ClipboardItemType, RawValuesNameTheSymbols) {
    const struct {
        ClipboardItemType::Case value;
        const char* rawValue;
    } cases[] = {
        {ClipboardItemType::fileItem, "doc"},
        {ClipboardItemType::textItem, "textformat.abc.dottedunderline"},
        {ClipboardItemType::unassigned, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rawValue);
        EXPECT_EQ(ClipboardItemType(c.value).rawValue(), QString::fromUtf8(c.rawValue));
        const auto parsed = ClipboardItemType::fromRawValue(QString::fromUtf8(c.rawValue));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->value(), c.value);
        // A type and its raw string hash alike.
        EXPECT_EQ(qHash(ClipboardItemType(c.value)), qHash(QString::fromUtf8(c.rawValue)));
    }
}

TEST(ClipboardItemType, OnlyTheExactRawValueGivesACase) {
    // Parsing is exact and case-sensitive. A different letter case, surrounding spaces, a prefix
    // of a raw value, or a case's own name all give no value.
    for (const char* text : {"Doc", "DOC", " doc", "doc ", "textformat.abc.dottedUnderline",
                             "textformat", "unassigned", "fileItem", " "}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ClipboardItemType::fromRawValue(QString::fromUtf8(text)), std::nullopt);
    }
}

TEST(ClipboardItemType, KindsAreEqualOnlyToThemselves) {
    const ClipboardItemType kinds[] = {ClipboardItemType::fileItem, ClipboardItemType::textItem,
                                       ClipboardItemType::unassigned};
    for (const auto& a : kinds) {
        for (const auto& b : kinds) {
            EXPECT_EQ(a == b, a.value() == b.value());
        }
    }
}
