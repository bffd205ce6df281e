/*
 * Checks how a ClipboardItem is built from one pasteboard item and the optional information about
 * the change that produced it. Each test writes contents into a MemoryPasteboard through makeItem,
 * wraps its first item, and compares the clip's title, text, rich text, file location, type list,
 * item type and source fields with a table of expected values. Counting fakes check which types
 * are read and how often. Pointer comparisons check that texts, type lists and sources reuse one
 * buffer rather than only holding equal values. readClipContents is called directly where only the
 * content fields matter.
 */
#include "model/ClipboardItem.h"

#include "fakes/CountingPasteboardItem.h"
#include "platform/MemoryPasteboard.h"

#include <gtest/gtest.h>

namespace {

const QString plainText = QStringLiteral("public.utf8-plain-text");
const QString rtf = QStringLiteral("public.rtf");
const QString fileUrl = QStringLiteral("public.file-url");
// This type is listed in a clip's types but, as the counting test below shows, it is never
// requested.
const QString promisedName = QStringLiteral("com.apple.pasteboard.promised-suggested-file-name");
// Made for x-special/gnome-copied-files.
const QString gnomeCopiedFiles =
    QStringLiteral("dyn.ah62d4rv4gu81uppxsbw0g4pbru10s5xtrzww425tsby0n3brq3y023px");

// Builds a throwaway MemoryPasteboard holding exactly one item and returns that item. The notes
// carry answers the platform gives for the item beyond its listed types, such as a plain text it
// was not listed with.
Pasteboard::Item makeItem(const MemoryPasteboard::ItemContents& contents,
                          const MemoryPasteboard::ItemNotes& notes = {}) {
    MemoryPasteboard pasteboard;
    pasteboard.write({contents}, {notes});
    // items().front() needs the write to produce at least one item. The pasteboard is destroyed on
    // return, and the tests rely on the Item staying readable after that.
    return Pasteboard::Item(pasteboard.items().front());
}

}  // namespace

TEST(ClipboardItemBuilder, ReadsTextRichTextAndFileLocation) {
    // Each row pairs item contents with the expected title, text, rich text, file location and
    // listed types. The contents are ordered type and value pairs, where nullopt means the type is
    // listed but yields no string.
    const struct {
        const char* name;
        MemoryPasteboard::ItemContents contents;
        QString title;
        std::optional<QString> text;
        std::optional<QString> rtf;
        std::optional<QUrl> file;
        QStringList types;
    } cases[] = {
        {"plain text", {{plainText, "abc"}}, "abc", "abc", {}, {}, {plainText}},
        {"empty plain text", {{plainText, ""}}, "", "", {}, {}, {plainText}},
        {"plain text that is not text",
         {{plainText, std::nullopt}},
         "Unknown",
         {},
         {},
         {},
         {plainText}},
        {"images only",
         {{"public.png", std::nullopt}, {"public.tiff", std::nullopt}},
         "Unknown",
         {},
         {},
         {},
         {"public.png", "public.tiff"}},
        {"file with its name",
         {{fileUrl, "file:///home/me/report.pdf"}, {plainText, "report.pdf"}},
         "report.pdf",
         "report.pdf",
         {},
         QUrl("file:///home/me/report.pdf"),
         {fileUrl, plainText}},
        {"rich and plain text",
         {{rtf, "{\\rtf1 abc}"}, {plainText, "abc"}},
         "abc",
         "abc",
         "{\\rtf1 abc}",
         {},
         {rtf, plainText}},
        {"rich text alone", {{rtf, "{\\rtf1 abc}"}}, "Unknown", {}, "{\\rtf1 abc}", {}, {rtf}},
        {"legacy duplicate dropped",
         {{"NSStringPboardType", "abc"}, {plainText, "abc"}},
         "abc",
         "abc",
         {},
         {},
         {plainText}},
        {"legacy name alone is not read as text",
         {{"NSStringPboardType", "abc"}},
         "Unknown",
         {},
         {},
         {},
         {"NSStringPboardType"}},
        {"promised file name listed but not read",
         {{promisedName, "report.pdf"}, {plainText, "x"}},
         "x",
         "x",
         {},
         {},
         {promisedName, plainText}},
        {"dynamic identifier listed under its legacy name",
         {{gnomeCopiedFiles, "copy\nfile:///tmp/a"}, {plainText, "a"}},
         "a",
         "a",
         {},
         {},
         {"x-special/gnome-copied-files", plainText}},
        {"dynamic identifiers without a legacy name keep their own",
         {{"dyn.ah62d4rv4ge80c2xd", "x"}, {"dyn.aQ", "y"}, {"dyn.", "z"}, {"dyn.b", "w"}},
         "Unknown",
         {},
         {},
         {},
         {"dyn.ah62d4rv4ge80c2xd", "dyn.aQ", "dyn.", "dyn.b"}},
        {"no types", {}, "Unknown", {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No contents information is passed, so only the item itself decides the fields checked
        // here.
        const ClipboardItem clip(makeItem(c.contents), std::nullopt);
        // The title falls back to "Unknown" whenever no plain text string is read, as with rich
        // text alone, images, a listed plain text with no string, a legacy name alone and no types
        // at all. An empty plain text gives an empty title instead.
        EXPECT_EQ(clip.title, c.title);
        EXPECT_EQ(clip.possibleText, c.text);
        EXPECT_EQ(clip.possibleRtf, c.rtf);
        EXPECT_EQ(clip.possibleFileUrl, c.file);
        // Types keep the item's order. A legacy NSStringPboardType next to plain text is dropped,
        // and a dynamic identifier with a legacy name is listed under that name. Dynamic
        // identifiers that decode to no legacy name, including malformed ones such as "dyn.", are
        // listed as written.
        EXPECT_EQ(clip.types, c.types);
        // A recognised file location makes the clip a file item whose possibleUT is the file URL
        // type. Every other row, including rich text and images only, is expected to be a text
        // item with no type.
        if (c.file) {
            EXPECT_EQ(clip.itemType, ClipboardItemType::fileItem);
            EXPECT_EQ(clip.possibleUT, TypeIdentifier(fileUrl));
        } else {
            EXPECT_EQ(clip.itemType, ClipboardItemType::textItem);
            EXPECT_EQ(clip.possibleUT, std::nullopt);
        }
    }
}

// Only a file URL of this machine with an absolute path makes a file clip: everything that shows
// one takes its location as a local path. Any other string leaves a text clip with no location and
// no type.
TEST(ClipboardItemBuilder, OnlyAFileUrlMakesAFileClip) {
    // Percent escapes are kept as written, a raw space is accepted as part of a local path, and a
    // trailing CRLF is stripped. A localhost host in any letter case is dropped, while any other
    // host, a relative form, a non-file scheme or an unparsable string gives no location.
    const struct {
        const char* string;
        std::optional<QUrl> file;
    } cases[] = {
        {"file:///tmp/a%20b.txt", QUrl("file:///tmp/a%20b.txt")},
        {"file:///tmp/a b.txt", QUrl::fromLocalFile("/tmp/a b.txt")},
        {"file:///tmp/list.txt\r\n", QUrl("file:///tmp/list.txt")},
        {"file://localhost/etc/hosts", QUrl("file:///etc/hosts")},
        {"file://LocalHost/etc/hosts", QUrl("file:///etc/hosts")},
        {"file://server/share/a.txt", std::nullopt},
        {"", std::nullopt},
        {"not a url", std::nullopt},
        {"/tmp/a.txt", std::nullopt},
        {"https://example.com/a.txt", std::nullopt},
        {"file:", std::nullopt},
        {"file:relative/a.txt", std::nullopt},
        {"http://[::1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.string);
        // Each string is offered under the file URL type alone, so no plain text exists and the
        // title stays "Unknown" in every row.
        const auto contents = readClipContents(makeItem({{fileUrl, QString::fromUtf8(c.string)}}));
        EXPECT_EQ(contents.possibleFileUrl, c.file);
        // possibleUT is present exactly when a location is, row by row.
        EXPECT_EQ(contents.possibleUT.has_value(), c.file.has_value());
        EXPECT_EQ(contents.itemType,
                  c.file ? ClipboardItemType::fileItem : ClipboardItemType::textItem);
        EXPECT_EQ(contents.title, "Unknown");
    }
}

// A file manager's copy on Linux often lists no plain text; the platform answers the files'
// names for it, and the clip takes them as its title without listing a type it was not offered.
TEST(ClipboardItemBuilder, APlainTextAnsweredButNotListedIsTheTitleAndNotAType) {
    const struct {
        const char* name;
        MemoryPasteboard::ItemContents contents;
        std::optional<QString> implied;
        QString title;
        std::optional<QString> text;
    } cases[] = {
        {"files only",
         {{fileUrl, "file:///tmp/a.txt"}},
         "a.txt\nb c.txt",
         "a.txt\nb c.txt",
         "a.txt\nb c.txt"},
        {"files and a listed text",
         {{fileUrl, "file:///tmp/a.txt"}, {plainText, "/tmp/a.txt"}},
         "a.txt",
         "/tmp/a.txt",
         "/tmp/a.txt"},
        {"a listed text that is not text",
         {{fileUrl, "file:///tmp/a.txt"}, {plainText, std::nullopt}},
         "a.txt",
         "Unknown",
         std::nullopt},
        {"nothing implied",
         {{fileUrl, "file:///tmp/a.txt"}},
         std::nullopt,
         "Unknown",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The notes' first field is the answered plain text; the second is left as nullopt.
        const ClipboardItem clip(makeItem(c.contents, {c.implied, std::nullopt}), std::nullopt);
        EXPECT_EQ(clip.title, c.title);
        // A listed plain text wins over the answered one even when the listed type yields no
        // string. In that case the title is "Unknown", no text is kept, and the answered names are
        // not used.
        EXPECT_EQ(clip.possibleText, c.text);
        EXPECT_EQ(clip.itemType, ClipboardItemType::fileItem);
        EXPECT_EQ(clip.possibleFileUrl, QUrl("file:///tmp/a.txt"));
        QStringList listed;
        for (const auto& type : c.contents) {
            listed.append(type.first);
        }
        // types must equal exactly the written types in their order, so an answered text never
        // adds plain text to the list.
        EXPECT_EQ(clip.types, listed);
    }
}

TEST(ClipboardItemBuilder, AsksThreeTimesForEveryTypeButTheIgnoredOne) {
    // CountingPasteboardItem records each type it is asked for, so the counts below show which
    // listed types the builder reads.
    const auto raw = std::make_shared<const CountingPasteboardItem>(MemoryPasteboard::ItemContents{
        {plainText, "abc"},
        {promisedName, "report.pdf"},
        {"public.png", std::nullopt},
        {gnomeCopiedFiles, "copy"},
        {"NSStringPboardType", "abc"},
    });
    const ClipboardItem clip(Pasteboard::Item(raw), std::nullopt);

    // Each type that is read at all is asked for three times, whether or not it yields a string,
    // as public.png shows.
    EXPECT_EQ(raw->requests(plainText), 3);
    EXPECT_EQ(raw->requests("public.png"), 3);
    // Read under its own name, though listed under its legacy name.
    EXPECT_EQ(raw->requests(gnomeCopiedFiles), 3);
    EXPECT_EQ(raw->requests("x-special/gnome-copied-files"), 0);
    // The promised file name is listed in types but never requested.
    EXPECT_EQ(raw->requests(promisedName), 0);
    // A dropped legacy duplicate is not looked at.
    EXPECT_EQ(raw->requests("NSStringPboardType"), 0);
    // The legacy duplicate is gone from types, and the dynamic identifier appears under its legacy
    // name at its original position.
    EXPECT_EQ(clip.types,
              (QStringList{plainText, promisedName, "public.png", "x-special/gnome-copied-files"}));
}

TEST(ClipboardItemBuilder, TakesTimeAndSourceFromTheContentsInformation) {
    const auto item = makeItem({{plainText, "abc"}});
    // A fixed time lets the copied date be compared exactly.
    const QDateTime created = QDateTime::fromSecsSinceEpoch(1700000000);
    const QUrl editor = QUrl::fromLocalFile("/usr/share/applications/org.gnome.TextEditor.desktop");

    // Without information, the date and both source fields stay empty, and content is the very
    // item passed in.
    const ClipboardItem seed(item, std::nullopt);
    EXPECT_EQ(seed.date, std::nullopt);
    EXPECT_EQ(seed.sourceAppId, std::nullopt);
    EXPECT_EQ(seed.sourceAppURL, std::nullopt);
    EXPECT_EQ(seed.content, item);

    // This information has an id and a creation time but no source. The clip copies the time but
    // not the id.
    const SystemPasteboard::ContentsInfo unknownSource{QUuid::createUuid(), created, {}, {}};
    const ClipboardItem anonymous(item, unknownSource);
    EXPECT_EQ(anonymous.date, created);
    EXPECT_EQ(anonymous.sourceAppId, std::nullopt);
    EXPECT_EQ(anonymous.sourceAppURL, std::nullopt);
    // The clip does not take the information's id, and two clips built from one item have
    // different ids.
    EXPECT_NE(anonymous.id(), unknownSource.id);

    const SystemPasteboard::ContentsInfo known{QUuid::createUuid(), created,
                                               QStringLiteral("org.gnome.TextEditor"), editor};
    const ClipboardItem attributed(item, known);
    EXPECT_EQ(attributed.date, created);
    EXPECT_EQ(attributed.sourceAppId, "org.gnome.TextEditor");
    EXPECT_EQ(attributed.sourceAppURL, editor);
    EXPECT_NE(attributed.id(), known.id);
    EXPECT_NE(attributed.id(), anonymous.id());
}

TEST(ClipboardItemBuilder, KeepsEachTextOnceSharedWithTheItemItWasReadFrom) {
    const QString text = QStringLiteral("the same characters everywhere");
    const QString rich = QStringLiteral("{\\rtf1 the same characters everywhere}");
    const Pasteboard::Item item = makeItem({{rtf, rich}, {plainText, text}});
    const ClipboardItem clip(item, std::nullopt);

    ASSERT_TRUE(clip.possibleText && clip.possibleRtf);
    // constData comparisons check the buffer, not the value. The title and the text both point at
    // the characters the pasteboard was given.
    EXPECT_EQ(clip.title.constData(), text.constData());
    EXPECT_EQ(clip.possibleText->constData(), text.constData());
    EXPECT_EQ(clip.possibleRtf->constData(), rich.constData());
    // rawValue reaches the underlying pasteboard item, and asking it again for plain text must
    // give back the same buffer the clip holds.
    EXPECT_EQ(clip.content->rawValue()->stringForType(plainText)->constData(), text.constData());

    // Successive clips that offer the same types, from the same application, share one list of
    // types and one source, however the changes' information was made.
    const auto infoFrom = [](const char* app) {
        // Each call makes a fresh id and time, so any sharing checked below comes from equal types
        // and source, not from equal information.
        return SystemPasteboard::ContentsInfo{QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                              QString::fromUtf8(app),
                                              QUrl::fromLocalFile(QString("/apps/%1").arg(app))};
    };
    const ClipboardItem first(item, infoFrom("org.example.Editor"));
    const ClipboardItem next(makeItem({{rtf, "{\\rtf1 b}"}, {plainText, "b"}}),
                             infoFrom("org.example.Editor"));
    EXPECT_EQ(next.types, first.types);
    // Equal type lists built from different items must share one buffer.
    EXPECT_EQ(next.types.constData(), first.types.constData());
    ASSERT_EQ(next.sourceAppId, first.sourceAppId);
    // The source identifier buffer is shared as well, while the URL is only compared for equality.
    EXPECT_EQ(next.sourceAppId->constData(), first.sourceAppId->constData());
    EXPECT_EQ(next.sourceAppURL, first.sourceAppURL);
    // Another application's copy keeps its own source.
    const ClipboardItem other(item, infoFrom("org.example.Terminal"));
    EXPECT_EQ(other.sourceAppId, "org.example.Terminal");
    EXPECT_EQ(other.sourceAppURL, QUrl::fromLocalFile("/apps/org.example.Terminal"));
}
