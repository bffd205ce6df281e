/*
 * Checks TypeIdentifiers, which turns selection target names (MIME types and X11 atom names) into
 * pasteboard type identifiers and back, and the base32 encoding behind dynamic identifiers.
 * Reading maps several targets onto one identifier, keeps some names as they are, and gives a
 * dynamic identifier to the rest. Writing offers an identifier under the targets that read back to
 * it.
 */
#include "platform/TypeIdentifier.h"

#include <QStringList>

#include <gtest/gtest.h>

// The case of parameter names and of the charset value is ignored, but the type itself is not:
// TEXT/PLAIN in capitals gets a dynamic identifier instead of public.utf8-plain-text.
TEST(TypeIdentifiers, TargetsAreListedUnderTheirIdentifiers) {
    const struct {
        const char* target;
        const char* identifier;
    } cases[] = {
        {"text/plain;charset=utf-8", "public.utf8-plain-text"},
        // MIME parameter names and the charset's value match whatever their case.
        {"text/plain;charset=UTF-8", "public.utf8-plain-text"},
        {"text/plain; Charset=\"Utf-8\"", "public.utf8-plain-text"},
        {"UTF8_STRING", "public.utf8-plain-text"},
        {"text/plain", "public.utf8-plain-text"},
        {"text/rtf", "public.rtf"},
        {"application/rtf", "public.rtf"},
        {"text/richtext", "public.rtf"},
        {"text/html", "public.html"},
        {"image/png", "public.png"},
        {"image/jpeg", "public.jpeg"},
        {"image/tiff", "public.tiff"},
        {"image/gif", "com.compuserve.gif"},
        {"application/pdf", "com.adobe.pdf"},
        // Already identifiers, or legacy names: kept as they are.
        {"org.nspasteboard.source", "org.nspasteboard.source"},
        {"com.example-app.private", "com.example-app.private"},
        {"dyn.ah62d4rv4ge80c2xd", "dyn.ah62d4rv4ge80c2xd"},
        {"public.file-url", "public.file-url"},
        {"NSStringPboardType", "NSStringPboardType"},
        {"Apple URL pasteboard type", "Apple URL pasteboard type"},
        {"CorePasteboardFlavorType 0x75743136", "CorePasteboardFlavorType 0x75743136"},
        // Their dynamic identifier would not decode back to them.
        {"text/html;charset=utf-8", "text/html;charset=utf-8"},
        {"text/plain;charset=iso-8859-1", "text/plain;charset=iso-8859-1"},
        {"text/plain;charset=UTF-16", "text/plain;charset=UTF-16"},
        {"what?", "what?"},
        {"4", "4"},
        {"E", "E"},
        // Named by a dynamic identifier.
        {"x-special/gnome-copied-files",
         "dyn.ah62d4rv4gu81uppxsbw0g4pbru10s5xtrzww425tsby0n3brq3y023px"},
        {"TEXT/PLAIN", "dyn.ah62d4rv4gu8zkvn2nu1zaxcbmfha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(TypeIdentifiers::identifierForTarget(c.target), c.identifier);
    }
}

// Each of these must come out exactly as dynamicIdentifierForPasteboardType makes it. This covers
// names with no dot, underscores, spaces, non-ASCII letters, a slash, a lone G or e, two digits,
// and the empty name.
TEST(TypeIdentifiers, NamesThatOnlyLookLikeIdentifiersGetDynamicOnes) {
    for (const char* target : {"STRING", "COMPOUND_TEXT", "no-dot", "under_score.x", "sp ace.x",
                               "caf\xc3\xa9.x", "a/b.c", "G", "e", "44", ""}) {
        SCOPED_TRACE(target);
        // Converted as UTF-8, so the two bytes of é become one character.
        const QString name = QString::fromUtf8(target);
        EXPECT_EQ(TypeIdentifiers::identifierForTarget(name),
                  TypeIdentifiers::dynamicIdentifierForPasteboardType(name));
    }
}

// Writing is checked as a reverse lookup, with the order of the returned targets checked too.
// Although text/html reads as public.html, it is not among the targets offered for public.html.
TEST(TypeIdentifiers, WrittenStringsAreOfferedUnderTheirTargets) {
    EXPECT_EQ(TypeIdentifiers::targetsForIdentifier("public.rtf"),
              (QStringList{"text/rtf", "application/rtf"}));
    EXPECT_EQ(TypeIdentifiers::targetsForIdentifier("public.utf8-plain-text"),
              (QStringList{"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"}));
    // Any other identifier is its own target and is read back under the same name.
    for (const char* identifier :
         {"org.nspasteboard.source", "public.html", "dyn.ah62d4rv4ge80c2xd"}) {
        SCOPED_TRACE(identifier);
        const QStringList targets = TypeIdentifiers::targetsForIdentifier(identifier);
        EXPECT_EQ(targets, QStringList{identifier});
    }
    // Each offered target must read back to the identifier it was offered for. So adding a target
    // on the writing side needs the matching entry on the reading side.
    for (const char* identifier : {"public.rtf", "public.utf8-plain-text",
                                   "org.nspasteboard.source", "dyn.ah62d4rv4ge80c2xd"}) {
        SCOPED_TRACE(identifier);
        for (const auto& target : TypeIdentifiers::targetsForIdentifier(identifier)) {
            EXPECT_EQ(TypeIdentifiers::identifierForTarget(target), identifier);
        }
    }
}

// Each character holds five bits, most significant first, with no padding characters. 0xff gives
// 11111 and then 111 padded with zeros to 11100, printed as 9 and 6, so 9 stands for 31 and 6 for
// 28. Five 0xff bytes are 40 bits, which is exactly eight 9s.
TEST(TypeIdentifiers, Base32UsesTheDynamicAlphabetHighBitsFirst) {
    const struct {
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"abc", "qfvgg"},
        {QByteArray(1, '\0'), "aa"},
        {QByteArray(1, '\xff'), "96"},
        {QByteArray(5, '\xff'), "99999999"},
        {"?0=6:1=abc", "h62d4rv4ge80c2xd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TypeIdentifiers::base32Encode(c.bytes), c.text);
    }
}
