/*
 * Checks the base-32 decoder, the decoding of dynamic type identifiers into tags, and
 * legacyTypeName, which picks the legacy pasteboard name tag out of such an identifier. Failures
 * print one line to standard output, and each case captures and compares that text, so every case
 * expects both a result and the exact output, often nothing. Identifiers are built with the
 * TypeIdentifiers encoder and its alphabet, which ties decoding to that encoder through round
 * trips.
 */
#include "capture/DynamicTypeIdentifier.h"

#include "platform/TypeIdentifier.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tags = QHash<QString, QString>;

// The decoder takes its alphabet as a parameter, and these tests pass the one the encoder uses.
const QStringView alphabet(TypeIdentifiers::dynamicIdentifierAlphabet);

// Wraps encoded text in the dyn.a prefix, so a case can state an identifier's decoded body
// directly.
QString dynamicIdentifier(const QByteArray& text) {
    return QStringLiteral("dyn.a") + TypeIdentifiers::base32Encode(text);
}

}  // namespace

// Each character carries 5 bits. In "qfvgg", 25 bits give 3 bytes (24 bits), and the 1 leftover
// bit must be zero; "qfvgh" sets it and fails, printing its value. "a" alone is 5 zero bits and no
// byte, so it gives empty bytes; "b" leaves 5 bits worth 1. Seven characters give 35 bits, which
// is 4 bytes with 3 bits over, and eight give exactly 5 bytes. Upper-case letters and characters
// outside the alphabet fail first, and a multi-byte character is printed whole.
TEST(Base32Decode, DecodesOrFailsWithOneLine) {
    const struct {
        const char* text;
        std::optional<QByteArray> bytes;
        std::string output;
    } cases[] = {
        {"qfvgg", QByteArray("abc"), ""},
        {"qfvgh", std::nullopt, "1 leftover bits: 1\n"},
        {"qfvgi", std::nullopt, "Found character not in alphabet: i\n"},
        {"a", QByteArray(), ""},
        {"b", std::nullopt, "5 leftover bits: 1\n"},
        {"", QByteArray(), ""},
        {"Qfvgg", std::nullopt, "Found character not in alphabet: Q\n"},
        {"qf-gg", std::nullopt, "Found character not in alphabet: -\n"},
        {"qfv\xc3\xa9", std::nullopt, "Found character not in alphabet: \xc3\xa9\n"},
        {"9999999", std::nullopt, "3 leftover bits: 7\n"},
        {"99999999", QByteArray(5, '\xff'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        testing::internal::CaptureStdout();
        // The printed line is compared as well as the result, so rewording a message breaks these
        // cases.
        const auto bytes = base32Decode(QString::fromUtf8(c.text), alphabet);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST(Base32Decode, EncodingIsItsExactInverse) {
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i) {
        everyByte.append(static_cast<char>(i));
    }
    // Every remainder of bits, so every padding length, is met.
    for (qsizetype length = 0; length <= everyByte.size(); ++length) {
        // Takes the last length bytes of the run 0 to 255. Each slice must decode back exactly and
        // print nothing.
        const QByteArray bytes = everyByte.right(length);
        testing::internal::CaptureStdout();
        EXPECT_EQ(base32Decode(TypeIdentifiers::base32Encode(bytes), alphabet), bytes);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    // Pins the encoder's output for one input, the same text the decoder's first case expects.
    EXPECT_EQ(TypeIdentifiers::base32Encode("abc"), "qfvgg");
}

TEST(DecodeDynamicTypeIdentifier, GivesTheTagsWithAbbreviationsSpeltOut) {
    const struct {
        const char* name;
        QString identifier;
        Tags tags;
        std::string output;
    } cases[] = {
        {"worked example",
         "dyn.ah62d4rv4ge80c2xd",
         {{"UTTypeConformsTo", "public.data"}, {"public.filename-extension", "abc"}},
         ""},
        {"prefix alone", "dyn.a", {}, ""},
        {"upper-case prefix", "dyn.Ah62d4rv4ge80c2xd", {}, ""},
        {"upper-case scheme", "Dyn.ah62d4rv4ge80c2xd", {}, ""},
        {"not dynamic", "public.utf8-plain-text", {}, ""},
        {"another version", "dyn.bh62d4rv4ge80c2xd", {}, ""},
        {"upper-case body", "dyn.aH62d4rv4ge80c2xd", {}, "Found character not in alphabet: H\n"},
        {"pending bits", "dyn.aqfvgh", {}, "1 leftover bits: 1\n"},
        {"not UTF-8", dynamicIdentifier("4=\xff\xfe"), {}, ""},
        {"cut off inside a character", dynamicIdentifier("4=abc\xc3"), {}, ""},
        {"extra pieces are ignored", dynamicIdentifier("name=value=more"), {{"name", "value"}}, ""},
        {"the later of two equal names wins",
         dynamicIdentifier("4=first:1=x:4=second"),
         {{"com.apple.nspboard-type", "second"}, {"public.filename-extension", "x"}},
         ""},
        {"parts without \"=\" are skipped",
         dynamicIdentifier("junk::=:1=abc:"),
         {{"", ""}, {"public.filename-extension", "abc"}},
         ""},
        {"question marks are removed anywhere",
         dynamicIdentifier("?4?=a?b"),
         {{"com.apple.nspboard-type", "ab"}},
         ""},
        {"every abbreviation",
         dynamicIdentifier("0=1:2=3:4=5:6=7:8=9:A=B:C=D:E=F"),
         {{"UTTypeConformsTo", "public.filename-extension"},
          {"com.apple.ostype", "public.mime-type"},
          {"com.apple.nspboard-type", "public.url-scheme"},
          {"public.data", "public.text"},
          {"public.plain-text", "public.utf16-plain-text"},
          {"com.apple.traditional-mac-plain-text", "public.image"},
          {"public.video", "public.audio"},
          {"public.directory", "public.folder"}},
         ""},
        {"only whole one-character names are abbreviations",
         dynamicIdentifier("a=f:10=01:G=b: 4=4 :f=6"),
         {{"a", "f"}, {"10", "01"}, {"G", "b"}, {" 4", "4 "}, {"f", "public.data"}},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        // Only a lower-case "dyn." followed by version "a" is decoded; anything else gives no tags
        // and prints nothing. Invalid UTF-8, even a sequence cut off at the end, also yields no
        // tags silently. The body splits on ":" and each part on "=". Only the first two pieces
        // are used, parts without "=" are skipped, question marks are removed, and a later equal
        // name replaces an earlier one. A whole single character 0 to 9 or upper-case A to F is
        // spelt out, in names and in values.
        const Tags tags = decodeDynamicTypeIdentifier(c.identifier);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(tags, c.tags);
    }
    // The table holds one entry for each of the sixteen characters 0 to 9 and A to F that the case
    // above spells out.
    EXPECT_EQ(dynamicTypeKeyTable().size(), 16);
}

TEST(LegacyTypeName, IsTheLegacyNameTagOfADynamicIdentifier) {
    const struct {
        QString type;
        std::optional<QString> name;
    } cases[] = {
        {"dyn.ah62d4rv4gu81uppxsbw0g4pbru10s5xtrzww425tsby0n3brq3y023px",
         "x-special/gnome-copied-files"},
        {"dyn.ah62d4rv4ge80c2xd", std::nullopt},
        {dynamicIdentifier("4=NSStringPboardType"), "NSStringPboardType"},
        {"dyn.bh62d4rv4gu81uppxsbw0g4pbru10s5xtrzww425tsby0n3brq3y023px", std::nullopt},
        {"dyn.", std::nullopt},
        {"dyn.a", std::nullopt},
        {"x-special/gnome-copied-files", std::nullopt},
        {"public.utf8-plain-text", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        // Only a version "a" identifier that carries the legacy name tag gives a name. The same
        // body under version "b", bare prefixes, and ordinary or legacy names themselves give
        // nothing.
        EXPECT_EQ(legacyTypeName(c.type), c.name);
    }
}

// The identifiers the desktop's targets are listed under decode to the targets again.
TEST(LegacyTypeName, GivesBackTheTargetADynamicIdentifierWasMadeFor) {
    // The targets cover plain ASCII, spaces and slashes, accented and non-Latin text, a character
    // outside the basic plane, one character and the empty string.
    const QString targets[] = {
        "x-special/gnome-copied-files",
        "application/x-qt-image",
        "chromium/x-web-custom-data",
        "text/_moz_htmlcontext",
        "STRING",
        "COMPOUND_TEXT",
        "with spaces and / slashes",
        QString::fromUtf8("application/x-größe"),
        QString::fromUtf8("類型/標籤"),
        QString::fromUtf8("emoji-\xf0\x9f\x93\x8b"),
        "a",
        "",
    };
    for (const auto& target : targets) {
        SCOPED_TRACE(target.toStdString());
        const QString identifier = TypeIdentifiers::identifierForTarget(target);
        EXPECT_TRUE(identifier.startsWith("dyn.a"));
        // Both construction routes must give the same identifier for each target.
        EXPECT_EQ(identifier, TypeIdentifiers::dynamicIdentifierForPasteboardType(target));
        testing::internal::CaptureStdout();
        // Each identifier decodes to exactly two tags: conformance to public.data and the target
        // as its legacy name.
        EXPECT_EQ(decodeDynamicTypeIdentifier(identifier),
                  (Tags{{"UTTypeConformsTo", "public.data"}, {"com.apple.nspboard-type", target}}));
        EXPECT_EQ(legacyTypeName(identifier), target);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}
