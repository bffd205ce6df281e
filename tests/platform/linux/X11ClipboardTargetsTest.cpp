/*
 * Tests the pure helpers that turn an X selection owner's answers into pasteboard data: decoding
 * answers as text, classing targets as binary, grouping targets for fetching, building items and
 * their notes, naming files from their URIs and keeping text without spare room. Every test walks
 * a table of cases and streams the case's input or name, so a failure points at its row.
 */
#include "QtPrinters.h"

#include "platform/linux/X11ClipboardTargets.h"

#include <gtest/gtest.h>

namespace {

using namespace X11ClipboardTargets;
using Contents = MemoryPasteboard::ItemContents;

TEST(X11ClipboardTargets, AnswersLoseTheirNulTerminatorsAndMustBeUtf8) {
    const struct {
        // Lengths are passed explicitly because QByteArray built from a bare C string stops at the
        // first NUL; ("word\0\0", 6) keeps both NULs, so the stripping can be checked.
        QByteArray bytes;
        std::optional<QString> text;
    } cases[] = {
        {"plain", QString("plain")},
        {QByteArray("file:///tmp/report.txt\r\n\0", 25), QString("file:///tmp/report.txt\r\n")},
        {QByteArray("word\0\0", 6), QString("word")},
        {QByteArray("\0", 1), QString("")},
        {QByteArray("a\0b", 3), QString(QChar('a')) + QChar(0) + QChar('b')},  // only at the end
        {QByteArray("ab\xc3\0", 4), std::nullopt},
    };
    for (const auto& [bytes, text] : cases) {
        // Printed as hex because the bytes may hold NULs or invalid UTF-8.
        EXPECT_EQ(answerText(bytes), text) << bytes.toHex().constData();
    }
}

// The type is compared without regard to case and without its parameters after ";", so "Image/PNG;
// x=1" counts as image/png; an unknown application/x- type is still treated as text.
TEST(X11ClipboardTargets, BinaryTargetsAreKnownByTheirMimeTypeWhateverItsCaseOrParameters) {
    for (const char* binary :
         {"image/png", "Image/PNG; x=1", "audio/ogg", "video/mp4", "application/pdf",
          "application/octet-stream", "application/x-qt-image", "application/zip", "PIXMAP"}) {
        EXPECT_TRUE(isBinaryTarget(binary)) << binary;
    }
    for (const char* text : {"text/plain", "UTF8_STRING", "text/uri-list", "text/html",
                             "application/x-keepsnap-test", "x-special/gnome-copied-files"}) {
        EXPECT_FALSE(isBinaryTarget(text)) << text;
    }
}

TEST(X11ClipboardTargets, TargetsOfOneTypeAreFetchedTogetherThePreferredFirst) {
    // All three plain-text forms share one group with UTF8_STRING first, although it was offered
    // fourth, and the groups appear here in the order their first member was offered.
    EXPECT_EQ(fetchGroups({"text/plain", "text/rtf", "text/plain;charset=utf-8", "UTF8_STRING",
                           "text/uri-list", "application/rtf"}),
              (QList<QStringList>{{"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"},
                                  {"text/rtf", "application/rtf"},
                                  {"text/uri-list"}}));
}

// Each expected item is a list of (type, text) pairs; a std::nullopt text means the type is listed
// without a string.
struct ItemsCase {
    const char* name;
    QList<Target> targets;
    QList<Contents> expected;
};

TEST(X11ClipboardTargets, TargetsBecomeItems) {
    // The file case shows comment and blank lines dropped, a scheme in capitals still read as a
    // file, and the other types attached to the first item only; a list holding any non-file
    // address turns every entry into public.url.
    const ItemsCase cases[] = {
        {"nothing", {}, {}},
        {"one type offered three ways, the text from whichever had it",
         {{"UTF8_STRING", std::nullopt},
          {"text/plain", QString("x")},
          {"text/html", QString("<p>")}},
         {{{"public.utf8-plain-text", QString("x")}, {"public.html", QString("<p>")}}}},
        {"files: one item each, the other types on the first",
         {{"text/uri-list", QString("# copied\r\nfile:///a\r\n\r\nFILE:///b\r\n")},
          {"UTF8_STRING", QString("/a\n/b")}},
         {{{"public.file-url", QString("file:///a")},
           {"public.utf8-plain-text", QString("/a\n/b")}},
          {{"public.file-url", QString("FILE:///b")}}}},
        {"a list that is not all files",
         {{"text/uri-list", QString("file:///a\nhttps://example.org/")}},
         {{{"public.url", QString("file:///a")}},
          {{"public.url", QString("https://example.org/")}}}},
        {"a list that could not be read",
         {{"text/uri-list", std::nullopt}},
         {{{"public.url", std::nullopt}}}},
    };
    for (const ItemsCase& items : cases) {
        EXPECT_EQ(X11ClipboardTargets::items(items.targets), items.expected) << items.name;
    }
}

// ItemNotes pairs the files' display names, joined by newlines, with the size of a text not kept.
struct NotesCase {
    const char* name;
    QList<Target> targets;
    QList<MemoryPasteboard::ItemNotes> expected;
};

TEST(X11ClipboardTargets, ItemsTellTheirFilesNamesAndTheSizeOfATextNotKept) {
    const QString copiedFiles = "x-special/gnome-copied-files";
    // Names come only when files are offered without a text of the owner's, and an unread text
    // also suppresses them; the first item carries every name, and the copied-files list's first
    // line ("copy" or "cut") is not a file; of two texts too large to keep, the note gives
    // 60'000'000, the larger.
    const NotesCase cases[] = {
        {"files in a URI list and nothing else: each item its own, the first all",
         {{"text/uri-list", QString("file:///tmp/a%20b.txt\r\nfile:///home/me/Docs/\r\n")},
          {copiedFiles, QString("copy\nfile:///tmp/a%20b.txt\nfile:///home/me/Docs/")}},
         {{QString("a b.txt\nDocs"), std::nullopt}, {QString("Docs"), std::nullopt}}},
        {"files in a file manager's own list only",
         {{copiedFiles, QString("cut\nfile:///tmp/x.txt\nfile:///tmp/y")}},
         {{QString("x.txt\ny"), std::nullopt}}},
        {"files beside a text of the owner's",
         {{"text/uri-list", QString("file:///tmp/a.txt")}, {"UTF8_STRING", QString("/tmp/a.txt")}},
         {{}}},
        {"files beside a text that could not be read",
         {{"text/uri-list", QString("file:///tmp/a.txt")}, {"text/plain", std::nullopt}},
         {{}}},
        {"web addresses", {{"text/uri-list", QString("https://example.org/")}}, {{}}},
        {"a list that could not be read", {{"text/uri-list", std::nullopt}}, {{}}},
        {"texts too large to keep: the largest",
         {{"UTF8_STRING", std::nullopt, 50'000'000},
          {"text/html", std::nullopt, 60'000'000},
          {"text/rtf", QString("{\\rtf1 x}")}},
         {{std::nullopt, 60'000'000}}},
    };
    for (const NotesCase& c : cases) {
        EXPECT_EQ(notes(c.targets), c.expected) << c.name;
    }
}

// Trailing slashes are dropped, the host is ignored, percent escapes decode as UTF-8 (%25 gives
// "%"), the bare root stays "/", and surrounding whitespace is trimmed.
TEST(X11ClipboardTargets, AFilesNameIsItsLastPathComponentDecoded) {
    const struct {
        const char* uri;
        const char* name;
    } cases[] = {
        {"file:///tmp/a%20b.txt", "a b.txt"},
        {"file:///home/me/Docs/", "Docs"},
        {"file:///home/me/Docs//", "Docs"},
        {"file://localhost/etc/hosts", "hosts"},
        {"file:///tmp/%E6%96%87%E5%AD%97.txt", "\xe6\x96\x87\xe5\xad\x97.txt"},
        {"file:///tmp/50%25%3F.txt", "50%?.txt"},
        {"file:///", "/"},
        {" file:///tmp/padded.txt\r\n", "padded.txt"},
    };
    for (const auto& c : cases) {
        // The expected bytes are decoded as UTF-8 so that the multibyte name compares as
        // characters.
        EXPECT_EQ(fileDisplayName(c.uri), QString::fromUtf8(c.name)) << c.uri;
    }
}

// The item must hold its text with capacity equal to size; the ASCII case decodes tight (11 bytes,
// 11 characters), while the other decodes 6 bytes into 2 characters and must be shrunk.
TEST(X11ClipboardTargets, AnItemKeepsItsTextWithoutCopiesOrRoomToSpare) {
    // Decoding reserves one character for each UTF-8 byte: three for each of these.
    const struct {
        const char* name;
        QByteArray utf8;
    } cases[] = {{"ASCII", "plain words"}, {"not ASCII", "\xe6\x96\x87\xe5\xad\x97"}};
    for (const auto& text : cases) {
        const std::optional<QString> decoded = X11ClipboardTargets::answerText(text.utf8);
        ASSERT_TRUE(decoded) << text.name;
        const auto items = X11ClipboardTargets::items({{"UTF8_STRING", decoded}});
        ASSERT_EQ(items.size(), 1) << text.name;
        // The first item's first (type, text) pair.
        const std::optional<QString>& kept = items.front().front().second;
        ASSERT_EQ(kept, decoded) << text.name;
        EXPECT_EQ(kept->capacity(), kept->size()) << text.name;
        // Sharing the buffer is checked only when the decoded text had no spare room, since
        // shrinking a text with spare room needs a copy.
        if (decoded->capacity() == decoded->size()) {
            EXPECT_EQ(kept->constData(), decoded->constData()) << text.name << ": copied";
        }
    }
}

}  // namespace
