/*
 * Tests RichText, which turns RTF or flat RTFD data into a QTextDocument for display, or RTF into
 * plain text for data. It covers documents saved by three editors, and decoding through code
 * pages, font charsets, Unicode escapes and symbol words. It also covers formatting, colours,
 * fonts and links, refusal of input that is not RTF, and survival of hostile input. The display
 * bounds and their marked breaks, whole-or-nothing plain text for data, stop requests, RTFD
 * archive checks, and plain-text conversion on a thread other than the GUI thread are tested too.
 */
#include "platform/RichText.h"

#include "support/FlatRtfdWriter.h"
#include "support/WholeTextCases.h"

#include <gtest/gtest.h>

#include <thread>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QtEndian>

namespace {

// Fixtures are read from a directory under the source tree whose path the build defines. A missing
// fixture fails the test and yields no bytes.
QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(KEEPSNAP_TEST_SOURCE_DIR "/platform/fixtures/rtf/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// The character format of the last character of the first occurrence of `word`.
QTextCharFormat formatOf(const QTextDocument& document, const QString& word) {
    const QTextCursor found = document.find(word);
    EXPECT_FALSE(found.isNull()) << word.toStdString();
    return found.charFormat();
}

QString plainText(const QByteArray& rtf) {
    const auto document = RichText::fromRtf(rtf);
    // The marker text makes a refused input show up as a value that no case expects.
    return document ? document->toPlainText() : QStringLiteral("<none>");
}

struct Picture {
    QImage image;
    QTextImageFormat format;
};

// Walks every fragment of every block and pairs each image format with the image stored under that
// format's resource name.
std::vector<Picture> pictures(const QTextDocument& document) {
    std::vector<Picture> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                const QTextImageFormat image = format.toImageFormat();
                found.push_back(
                    {document.resource(QTextDocument::ImageResource, image.name()).value<QImage>(),
                     image});
            }
        }
    }
    return found;
}

// The checks each editor's fixture supports: one fixture has neither underline, colour, scripts
// nor a picture.
struct EditorFixture {
    const char* file;
    bool hasUnderlineColourAndScripts;
    bool hasPicture;
};

class RichTextEditorFixture : public testing::TestWithParam<EditorFixture> {};

TEST_P(RichTextEditorFixture, ReadsTextFormattingLinksAndPictures) {
    const EditorFixture& param = GetParam();
    const auto document = RichText::fromRtf(fixture(param.file));
    ASSERT_TRUE(document);
    const QString text = document->toPlainText();
    EXPECT_TRUE(text.contains("Plain bold italic")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Grüße – €5 “quoted” 日本語")))
        << text.toStdString();
    EXPECT_FALSE(text.contains("Helvetica") || text.contains("Times New Roman") ||
                 text.contains("HYPERLINK") || text.contains("Normal;"))
        << "a table or instruction leaked into the text: " << text.toStdString();

    EXPECT_EQ(formatOf(*document, "bold").fontWeight(), QFont::Bold);
    EXPECT_FALSE(formatOf(*document, "Plain").fontWeight() == QFont::Bold);
    EXPECT_TRUE(formatOf(*document, "italic").fontItalic());
    EXPECT_FALSE(formatOf(*document, "bold").fontItalic());
    EXPECT_TRUE(formatOf(*document, "struck").fontStrikeOut());
    EXPECT_DOUBLE_EQ(formatOf(*document, "Plain").fontPointSize(), 12.0);

    const QTextCharFormat link = formatOf(*document, "link here");
    EXPECT_TRUE(link.isAnchor());
    EXPECT_EQ(link.anchorHref(), "https://example.com/page?q=1");
    EXPECT_FALSE(formatOf(*document, "A ").isAnchor());

    if (param.hasUnderlineColourAndScripts) {
        EXPECT_TRUE(formatOf(*document, "under").fontUnderline());
        EXPECT_EQ(formatOf(*document, "red").foreground().color(), QColor(255, 0, 0));
        EXPECT_EQ(formatOf(*document, "x2").verticalAlignment(), QTextCharFormat::AlignSuperScript);
        EXPECT_EQ(formatOf(*document, "H2").verticalAlignment(), QTextCharFormat::AlignSubScript);
        const QTextBlock centred = document->find(QString::fromUtf8("Grüße")).block();
        // Only the horizontal alignment bits are compared, so vertical alignment flags do not
        // affect the result.
        EXPECT_EQ(centred.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_EQ(
            document->find("Plain").block().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
            Qt::AlignLeft);
    }

    const std::vector<Picture> found = pictures(*document);
    if (param.hasPicture) {
        ASSERT_EQ(found.size(), 1u) << "the PNG is shown once, not its metafile twin as well";
        EXPECT_EQ(found[0].image.size(), QSize(16, 8));
        EXPECT_EQ(found[0].image.pixelColor(3, 3), QColor(255, 0, 0));
        // The picture is laid out twice as wide as it is high, matching the 16×8 image.
        EXPECT_NEAR(found[0].format.width() / found[0].format.height(), 2.0, 0.1);
    } else {
        EXPECT_TRUE(found.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Editors, RichTextEditorFixture,
                         testing::Values(EditorFixture{"pandoc.rtf", false, false},
                                         EditorFixture{"abiword.rtf", true, true},
                                         EditorFixture{"libreoffice.rtf", true, true}),
                         [](const auto& info) {
                             // Each test is named after its fixture file, without the extension.
                             return QFileInfo(info.param.file).baseName().toStdString();
                         });

TEST(RichText, DecodesTextByCodePageUnicodeEscapesAndSymbols) {
    // In the code-page cases, \fcharset128 makes \'93\'fa one double-byte character. A font change
    // between a lead byte and its trail drops the lead, as with \'96 before the \f0 group, while
    // the same bytes with no change between them pair into one character. A \deff font's charset
    // applies without any \f.
    struct Case {
        const char* rtf;
        const char* text;  // UTF-8
    };
    const Case cases[] = {
        {R"({\rtf1\ansi Caf\'e9 \'80})", "Café €"},
        {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})", "Привет"},
        {R"({\rtf1\mac \'8e})", "é"},
        {R"({\rtf1\ansi{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset128 MS Gothic;}}\f1 \'93\'fa\'96{\f0 \'e9}\'7b})",
         "日é{"},
        {R"({\rtf1\ansi{\fonttbl{\f1\fcharset128 MS Gothic;}}\f1 \'93\'fa\'96\'7b})", "日本"},
        {R"({\rtf1\ansi\deff1{\fonttbl{\f1\fcharset204 X;}}\'cf})", "П"},
        {R"({\rtf1 \u8364?x \uc2\u8364\'80\'80y \uc0\u8364 z})", "€x €y €z"},
        {R"({\rtf1 \u-30050? \u55357?\u56832?})", "語 😀"},
        {R"({\rtf1 {\uc3\u8364 ab}cd})", "€cd"},
        {R"({\rtf1 \\ \{ \}})", "\\ { }"},
        {R"({\rtf1 one\par two\par\par three\par})", "one\ntwo\n\nthree"},
        {"{\\rtf1 line\r\nbreaks\\\nare paragraphs}", "linebreaks\nare paragraphs"},
        {R"({\rtf1 a{\*\unknown hidden {nested}}b{\*\bkmkstart x}c})", "abc"},
        {R"({\rtf1 {\info{\title T}}{\stylesheet{\s0 Normal;}}{\header H}{\footer F}x})", "x"},
        {R"({\rtf1 {\pntext 1.\tab}{\*\pn\pnlvlbody{\pntxta .}}item})", "1.\titem"},
        {R"({\rtf1 a\cell b\cell\row c})", "a\tb\t\nc"},
        {R"({\rtf1 tail} ignored})", "tail"},
    };
    // These cases also cover the following. Raw CR and LF are ignored, while a backslash before a
    // newline starts a paragraph. Starred and non-text destinations are skipped with all their
    // nested groups. \cell becomes a tab and \row a newline. Anything after the outermost group
    // closes is ignored.
    for (const Case& c : cases) {
        EXPECT_EQ(plainText(c.rtf), QString::fromUtf8(c.text)) << c.rtf;
    }
}

TEST(RichText, ReadsSpecialCharacters) {
    const auto document = RichText::fromRtf(
        R"({\rtf1 a\tab b\line c\~d\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\_})");
    ASSERT_TRUE(document);
    // toRawText keeps \line as U+2028 and \~ as a non-breaking space, both of which toPlainText
    // would convert. \_ becomes a non-breaking hyphen.
    EXPECT_EQ(document->toRawText(), QString::fromUtf8("a\tb\u2028c\u00a0d—–•‘’“”\u2011"));
}

TEST(RichText, ReadsColoursFontsSizesAndLinkForms) {
    const auto document = RichText::fromRtf(
        R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Helvetica;}{\f1\fmodern Courier New;}})"
        R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;})"
        R"(\cf1 red\cf0  auto {\cb2 back} {\f1\fs40 big} {\highlight1 mark})"
        R"({\field{\*\fldinst{HYPERLINK "https://a.example/x" \\o "tip"}}{\fldrslt one}})"
        R"({\field{\*\fldinst HYPERLINK \\l "sec"}{\fldrslt two}})"
        R"({\field{\*\fldinst PAGE}{\fldrslt 3}}\plain\b plain})");
    ASSERT_TRUE(document);
    // Field instructions leave no text. Each field's result text stays, whether or not it is a
    // link.
    EXPECT_EQ(document->toPlainText(), "red auto back big markonetwo3plain");
    EXPECT_EQ(formatOf(*document, "red").foreground().color(), QColor(Qt::red));
    // \cf0 selects the automatic colour, which sets no foreground brush.
    EXPECT_EQ(formatOf(*document, "auto").foreground().style(), Qt::NoBrush);
    EXPECT_EQ(formatOf(*document, "back").background().color(), QColor(Qt::blue));
    // \highlight takes its colour from the same table as \cf, so index 1 is red.
    EXPECT_EQ(formatOf(*document, "mark").background().color(), QColor(Qt::red));
    EXPECT_EQ(formatOf(*document, "red").fontFamilies().toStringList(), QStringList{"Helvetica"});
    EXPECT_EQ(formatOf(*document, "big").fontFamilies().toStringList(), QStringList{"Courier New"});
    // \fs counts half-points: 40 gives 20 points.
    EXPECT_DOUBLE_EQ(formatOf(*document, "big").fontPointSize(), 20.0);
    EXPECT_EQ(formatOf(*document, "one").anchorHref(), "https://a.example/x");
    // The \l switch makes a link to a bookmark, written as a fragment reference.
    EXPECT_EQ(formatOf(*document, "two").anchorHref(), "#sec");
    // A field other than HYPERLINK gives plain text, not a link.
    EXPECT_FALSE(formatOf(*document, "3").isAnchor());
    const QTextCharFormat plain = formatOf(*document, "plain");
    // \plain resets the colour and the link, but the \b that follows still applies.
    EXPECT_EQ(plain.fontWeight(), QFont::Bold);
    EXPECT_EQ(plain.foreground().style(), Qt::NoBrush);
    EXPECT_FALSE(plain.isAnchor());
}

TEST(RichText, RefusesInputThatIsNotRtf) {
    // Only these exact leading bytes are accepted, letter case included: a leading space,
    // uppercase letters or a cut-off "{\rt" all fail, and the bare "{\rtf" below is enough.
    for (const char* input : {"", "{\\rt", " {\\rtf1 x}", "rtf1", "{\\RTF1 x}", "<html>x</html>"}) {
        EXPECT_EQ(RichText::fromRtf(input), nullptr) << input;
    }
    EXPECT_NE(RichText::fromRtf("{\\rtf"), nullptr);
}

// Hostile and broken inputs end in a document (or nothing) without a crash, a hang or a blow-up.
TEST(RichText, SurvivesHostileInput) {
    QByteArray noise("{\\rtf1 ");
    QRandomGenerator random(42);
    // The fixed seed gives the same noise on every run.
    for (int i = 0; i < 200000; ++i) {
        noise.append(static_cast<char>(random.bounded(256)));
    }
    QByteArray controlNoise("{\\rtf1 ");
    const char* pieces[] = {"{",          "}",   "\\",      "\\'",       "\\u", "\\bin",
                            "\\pict",     "\\*", "-",       "9",         "\\f", "\\fonttbl",
                            "\\colortbl", ";",   "\\field", "\\fldrslt", "a"};
    for (int i = 0; i < 100000; ++i) {
        controlNoise.append(pieces[random.bounded(int(std::size(pieces)))]);
    }
    struct Case {
        const char* name;
        QByteArray rtf;
        const char* textStart;  // the document's text begins so; null to check only survival
    };
    // The expected starts show that y, inside the 100000-deep groups, is not kept, while x and the
    // z after the groups close are.
    const QByteArray deepOpen = "{\\rtf1 x" + QByteArray(100000, '{') + "y";
    const QByteArray deepBalanced =
        "{\\rtf1 x" + QByteArray(100000, '{') + "y" + QByteArray(100000, '}') + "z}";
    const QByteArray longDigits = "{\\rtf1 \\fs" + QByteArray(100000, '9') + " a\\u" +
                                  QByteArray(50, '9') + " b\\u-" + QByteArray(50, '9') + " c}";
    // Among these cases, \bin3 takes the next three bytes as data, so the braces among them close
    // no group and "a{\pict\bin3 }}}}b}" reads as ab. Malformed hex escapes are dropped, and the
    // text that follows them is kept.
    const Case cases[] = {
        {"truncated text", "{\\rtf1 {\\b bold", "bold"},
        {"truncated escape", "{\\rtf1 ab\\'4", "ab"},
        {"truncated word", "{\\rtf1 ab\\pa", "ab"},
        {"backslash at end", "{\\rtf1 ab\\", "ab"},
        {"100000 open groups", deepOpen, "x"},
        {"100000 balanced groups", deepBalanced, "xz"},
        {"binary noise", noise, nullptr},
        {"control-word noise", controlNoise, nullptr},
        {"huge \\bin count", "{\\rtf1 a\\bin2147483647 xyz", "a"},
        {"negative \\bin count", "{\\rtf1 a\\bin-5 b}", "ab"},
        {"\\bin skipping braces", "{\\rtf1 a{\\pict\\bin3 }}}}b}", "ab"},
        {"unterminated \\pict", "{\\rtf1 before{\\pict\\pngblip 89504e47", "before"},
        {"\\pict that is no PNG", "{\\rtf1 a{\\pict\\pngblip 0123456789abcdef}b}", "ab"},
        {"numbers overflowing int", longDigits, "a"},
        {"huge font and colour numbers",
         "{\\rtf1{\\fonttbl{\\f2147483647 F;}}{\\colortbl;\\red99999\\green-7;}"
         "\\f-2147483648\\cf2147483647\\cb-1\\fs-5\\uc99999999 x}",
         "x"},
        {"malformed hex escapes", "{\\rtf1 \\'\\'\\'zz\\'4g ok}", "zz"},
        {"field without instruction", "{\\rtf1 {\\fldinst x}{\\fldrslt y}}", "y"},
        {"unclosed field instruction", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"", ""},
    };
    for (const Case& c : cases) {
        const auto document = RichText::fromRtf(c.rtf);
        ASSERT_TRUE(document) << c.name;
        if (c.textStart != nullptr) {
            EXPECT_TRUE(document->toPlainText().startsWith(QString::fromUtf8(c.textStart)))
                << c.name << ": " << document->toPlainText().left(80).toStdString();
        }
    }
    // A run of escapes that are all malformed is dropped in a loop, not by recursion.
    QByteArray escapes = "{\\rtf1 ";
    for (int i = 0; i < 200000; ++i) {
        escapes.append("\\'");
    }
    EXPECT_TRUE(RichText::fromRtf(escapes));
}

TEST(RichText, BoundsPictureData) {
    // Hex data past the per-picture bound is dropped, and the text around it kept.
    QByteArray rtf = "{\\rtf1 a{\\pict\\pngblip ";
    // Two hex digits per byte: these digits make 17 MiB of picture data.
    rtf.append(QByteArray(2 * 17 * 1024 * 1024, '0'));
    rtf.append("}b}");
    const auto document = RichText::fromRtf(rtf);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->toPlainText(), "ab");
    EXPECT_TRUE(pictures(*document).empty());
}

TEST(RichText, StopsAtItsBoundsWithTheDocumentReadSoFar) {
    // The cases below read these bounds as 100 characters, 10 paragraphs, 20 runs and a word of 30
    // characters.
    const RichText::DisplayBounds small{100, 10, 20, 30};
    QByteArray manyParagraphs = "{\\rtf1 ";
    QByteArray manyRuns = "{\\rtf1 ";
    for (int i = 0; i < 1000; ++i) {
        manyParagraphs += "p\\par ";
        manyRuns += i % 2 == 0 ? "{\\b r}" : "{\\i r}";
    }
    const QByteArray word = "{\\rtf1 " + QByteArray(70, 'w') + " short words}";
    const QByteArray longText = "{\\rtf1 " + QByteArray(1000, ' ') + "}";
    struct Case {
        const char* name;
        QByteArray rtf;
        int blocks;
        qsizetype characters;  // of the document's plain text
    };
    // For the paragraphs, 10 letters plus 9 newlines make 19. The 70 w's break into 30, 30 and 10
    // across three paragraphs, adding two newlines, and then " short words" adds 12. The 1000
    // spaces stop at 100.
    const Case cases[] = {
        {"paragraphs", manyParagraphs, 10, 10 + 9},
        {"runs (and the one begun as the bound was reached)", manyRuns, 1, 21},
        {"a long word goes on in new paragraphs", word, 3, 70 + 2 + 12},
        {"characters", longText, 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = RichText::fromRtf(c.rtf, small);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->blockCount(), c.blocks);
        EXPECT_EQ(document->toPlainText().size(), c.characters);
    }
    // The default bounds leave a real document whole.
    EXPECT_EQ(RichText::fromRtf(manyParagraphs)->blockCount(), 1000);

    // Font and colour tables keep their first entries.
    QByteArray tables = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < 5000; ++i) {
        tables += "{\\f" + QByteArray::number(i) + " Font" + QByteArray::number(i) + ";}";
    }
    tables += "}{\\colortbl;";
    for (int i = 0; i < 5000; ++i) {
        tables += "\\red1\\green2\\blue3;";
    }
    // Entry 4000 falls within the part of each table that is kept, and 4999 falls beyond it. The
    // colour table begins with an empty automatic entry, so \cf4000 still names one of the added
    // entries.
    tables += "}\\f4000\\cf4000 kept \\f4999\\cf4999 dropped}";
    const auto document = RichText::fromRtf(tables);
    ASSERT_TRUE(document);
    EXPECT_EQ(formatOf(*document, "kept").fontFamilies().toStringList(), QStringList{"Font4000"});
    EXPECT_EQ(formatOf(*document, "kept").foreground().color(), QColor(1, 2, 3));
    EXPECT_FALSE(formatOf(*document, "dropped").hasProperty(QTextFormat::FontFamilies));
    EXPECT_FALSE(formatOf(*document, "dropped").hasProperty(QTextFormat::ForegroundBrush));
}

// A long word is broken for display where a character ends, never between the halves of a
// surrogate pair, however the pair is written; the paragraph a break begins is marked as one.
TEST(RichText, DisplayBreaksKeepCharactersWholeAndAreMarked) {
    // With a 4-character word bound, "abc" followed by a surrogate pair would split the pair at 4
    // code units, so the break moves to after the pair. Likewise, e and its combining acute stay
    // together.
    const RichText::DisplayBounds bounds{1000, 100, 100, 4};
    const QString pair = QString::fromUtf8("\U0001F600");
    const QString acute = QString::fromUtf8("e\u0301");
    const struct {
        const char* name;
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"a pair as \\u words", "{\\rtf1 abc\\u-10179?\\u-8704?de}", "abc" + pair + "\nde"},
        {"a pair as UTF-8 in a UTF-8 code page",
         "{\\rtf1\\ansicpg65001 abc\xF0\x9F\x98\x80"
         "de}",
         "abc" + pair + "\nde"},
        {"a combining mark after the bound", "{\\rtf1 abce\\u769?de}", "abc" + acute + "\nde"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = RichText::fromRtf(c.rtf, bounds);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->toPlainText(), c.text);
        ASSERT_EQ(document->blockCount(), 2);
        // Only the paragraph that a display break begins carries the property, and the first
        // paragraph is the text's own.
        EXPECT_FALSE(
            document->firstBlock().blockFormat().hasProperty(RichText::displayBreakProperty));
        EXPECT_TRUE(
            document->lastBlock().blockFormat().hasProperty(RichText::displayBreakProperty));
    }
    // A paragraph of the text itself is not marked, aligned or not.
    const auto paragraphs = RichText::fromRtf("{\\rtf1 ab\\par\\qc cd\\par ef}", bounds);
    for (QTextBlock block = paragraphs->begin(); block.isValid(); block = block.next()) {
        EXPECT_FALSE(block.blockFormat().hasProperty(RichText::displayBreakProperty));
    }
}

// The plain text made for data is the whole text, as it stands, whatever its shape: the display
// bounds and breaks never apply to it.
TEST(RichText, PlainTextForDataIsWholeAndUnbroken) {
    // Besides the shared cases, \~ stays a non-breaking space and \line becomes a newline, unlike
    // the display document's raw text.
    std::vector<WholeTextCase> cases = wholeTextCases();
    cases.push_back({"a non-breaking space and a line break stay characters",
                     "{\\rtf1 a\\~b\\line c}", QString::fromUtf8("a\u00a0b\nc")});
    cases.push_back(
        {"runs of many formats", "{\\rtf1 {\\b a}{\\i b}{\\ul c}\\par\\par d}", "abc\n\nd"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> text = RichText::plainTextFromRtf(c.rtf);
        ASSERT_TRUE(text);
        // Comparing sizes gives a short failure message, and EXPECT_TRUE on the equality avoids
        // printing whole texts.
        EXPECT_EQ(text->size(), c.text.size());
        EXPECT_TRUE(*text == c.text);
    }
}

// A conversion for data is the whole text or nothing: cut short by its bound or a stop, it gives
// nothing rather than a part.
TEST(RichText, PlainTextForDataIsNeverAPart) {
    const QByteArray rtf = "{\\rtf1 0123456789}";
    // DataBounds{10} admits exactly the ten characters, and a bound of 9 cuts them short, giving
    // nothing.
    EXPECT_EQ(RichText::plainTextFromRtf(rtf, RichText::DataBounds{10}), QString("0123456789"));
    EXPECT_EQ(RichText::plainTextFromRtf(rtf, RichText::DataBounds{9}), std::nullopt);

    QByteArray many = "{\\rtf1 ";
    for (int i = 0; i < 100'000; ++i) {
        many += "{word}";
    }
    many += "}";
    std::stop_source stop;
    stop.request_stop();
    // Stopped before it starts, the conversion gives nothing. Unstopped, 100000 four-letter words
    // give 400000 characters.
    EXPECT_EQ(RichText::plainTextFromRtf(many, {}, stop.get_token()), std::nullopt);
    EXPECT_EQ(RichText::plainTextFromRtf(many)->size(), 4 * 100'000);
}

TEST(RichText, AStopRequestEndsTheReading) {
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 100'000; ++i) {
        rtf += "{word}";
    }
    std::stop_source stop;
    stop.request_stop();
    const auto stopped = RichText::fromRtf(rtf + "}", RichText::DisplayBounds{}, stop.get_token());
    const auto whole = RichText::fromRtf(rtf + "}");
    ASSERT_TRUE(whole);
    // A stop may give no document or a shorter one, but never one as long as the whole.
    EXPECT_TRUE(!stopped || stopped->characterCount() < whole->characterCount());
}

TEST(RichText, ReadsFlatRtfdAndNothingElse) {
    const QByteArray text =
        "{\\rtf1 {\\b rich} {{\\NeXTGraphic pic.png \\width20 \\height20}\\'ac}"
        "after}";
    const QByteArray valid =
        flatRtfd({{".", "\x04\x0bstreamtyped"}, {"pic.png", "\x89PNG"}, {"TXT.rtf", text}});
    const auto document = RichText::fromRtfd(valid);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->toPlainText(), "rich after") << "the attachment leaves no text behind";
    EXPECT_EQ(formatOf(*document, "rich").fontWeight(), QFont::Bold);

    QByteArray countTooLarge = valid;
    // Overwrites little-endian four-byte fields with a count or a length far beyond the archive's
    // size.
    qToLittleEndian<quint32>(0xFFFFFFFFu, countTooLarge.data() + 8);
    QByteArray lengthPastEnd = valid;
    qToLittleEndian<quint32>(0xFFFFFFF0u, lengthPastEnd.data() + 12 + 4 * 3 + 4 * 2);
    // Each input fails a different check: empty, too short, plain RTF, first four bytes changed,
    // one byte short, count too large, length past the end, text entry under another name, and a
    // text entry that is not RTF.
    const QByteArray broken[] = {
        QByteArray(),
        QByteArray("rtfd"),
        text,  // plain RTF is not RTFD
        "xtfd" + valid.mid(4),
        valid.left(valid.size() - 1),
        countTooLarge,
        lengthPastEnd,
        flatRtfd({{"TXT.rtfx", text}}),
        flatRtfd({{"TXT.rtf", "not rtf"}}),
    };
    for (const QByteArray& bytes : broken) {
        EXPECT_EQ(RichText::fromRtfd(bytes), nullptr) << bytes.left(40).toHex().toStdString();
    }
    // Any prefix of a valid archive is read safely.
    for (qsizetype cut = 0; cut < valid.size(); ++cut) {
        // Every strict prefix, the empty one included, is refused.
        EXPECT_EQ(RichText::fromRtfd(valid.left(cut)), nullptr) << cut;
    }
}

}  // namespace

// The plain text another application pastes from our RTF; read on the clipboard thread, so it
// may touch nothing that belongs to the GUI thread (Qt warns when pixmaps or fonts are used
// elsewhere).
TEST(RichText, GivesPlainTextOnAnyThread) {
    const struct {
        const char* name;
        QByteArray rtf;
        std::optional<QString> text;
    } cases[] = {
        {"paragraphs, line breaks and tabs",
         R"({\rtf1\ansi\deff0{\fonttbl{\f0 Helvetica;}}\f0\b Caf\'e9\b0\par second\line third\tab x\par})",
         QString::fromUtf8("Caf\u00e9\nsecond\nthird\tx")},
        {"unicode and a link",
         R"({\rtf1\ansi \u8364?{\field{\*\fldinst HYPERLINK "https://example.org"}{\fldrslt here}}})",
         QString::fromUtf8("\u20achere")},
        {"a picture is left out", R"({\rtf1 a{\pict\pngblip\picw10\pich10 89504e470d0a1a0a}b})",
         QString("ab")},
        {"empty document", "{\\rtf1}", QString()},
        {"not RTF", "plain words", std::nullopt},
    };
    // QtMessageHandler is a plain function pointer, so the lambda cannot capture anything and
    // records messages in a static list instead.
    static QStringList warnings;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& message) {
            // Debug messages are ignored, and any warning or worse fails the test.
            if (type != QtDebugMsg) {
                warnings.append(message);
            }
        });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QString> text;
        // Each conversion runs on a new thread, never the GUI thread.
        std::thread reader([&] { text = RichText::plainTextFromRtf(c.rtf); });
        reader.join();
        EXPECT_EQ(text, c.text);
    }
    // The previous handler is restored before the check, so that later tests log as usual.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}
