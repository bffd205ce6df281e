/*
 * Tests the pane that shows one clip in detail, built by the fixture over an in-memory pasteboard
 * and run by the event loop. It checks which content the pane picks from the clip's plain and rich
 * forms and the Rich Text toggle, the notices for a text not kept or shown only in part, that
 * copies from the rich view leave out its display breaks, and the timer whose ticks flip redraw
 * without setting the texts again. The file pane tests check the preview, the shown path, the
 * reveal button and that a preview is started only once.
 */
#include "ClipboardItemViewFixture.h"

#include "ui/CannotPreviewPane.h"
#include "ui/DetailToolbar.h"
#include "ui/FilePane.h"
#include "ui/InfoBar.h"

#include "platform/RichText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>

#include <sys/stat.h>
#include <QTextDocument>

namespace {

using Content = ClipboardItemView::Content;

// An empty subclass so these tests are reported under their own suite name.
class ClipboardItemViewTest : public ClipboardItemViewFixture {};

TEST_F(ClipboardItemViewTest, ShowsTheContentTheClipsFormsAndTheToggleCallFor) {
    const QString text = "Hello bold world";
    const QString notRtf = "neither RTF nor RTFD";
    const ClipboardItemType text_ = ClipboardItemType::textItem;
    struct Case {
        ClipForms forms;
        Content shown;
        bool hasRichText;
        QString title;
    };
    // Readable rich text wins while the toggle is on; with the toggle off plain text is shown if
    // there is any; rich text that cannot be read gives cannotPreview even beside plain text; a
    // clip of no kind gives cannotPreview and an empty title. hasRichText is expected only where
    // both a plain and an RTF form are given.
    const Case cases[] = {
        {{"plain only", text_, text, {}, true}, Content::plainText, false, "Text"},
        {{"plain only, toggle off", text_, text, {}, false}, Content::plainText, false, "Text"},
        {{"both", text_, text, sampleRtf, true}, Content::richText, true, "Text"},
        {{"both, toggle off", text_, text, sampleRtf, false}, Content::plainText, true, "Text"},
        {{"rich only", text_, {}, sampleRtf, true}, Content::richText, false, "Text"},
        {{"rich only, toggle off", text_, {}, sampleRtf, false}, Content::richText, false, "Text"},
        {{"neither", text_, {}, {}, true}, Content::cannotPreview, false, "Text"},
        {{"unreadable rich text", text_, {}, notRtf, true}, Content::cannotPreview, false, "Text"},
        {{"unreadable rich text beside plain", text_, text, notRtf, true},
         Content::cannotPreview,
         true,
         "Text"},
        {{"no kind", ClipboardItemType::unassigned, text, sampleRtf, true},
         Content::cannotPreview,
         false,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forms.name);
        ClipboardItemView& view = makePane(c.forms);
        EXPECT_EQ(view.hasRichText(), c.hasRichText);
        EXPECT_EQ(view.shownContent(), c.shown);
        EXPECT_EQ(view.navigationTitle(), c.title);
        EXPECT_EQ(view.detailToolbar().navigationTitle().text(), c.title);
        // Each content is checked on its own widget; these clips must never settle on a file or on
        // loading, so those cases fail the test.
        switch (c.shown) {
            case Content::plainText:
                ASSERT_NE(view.textView(), nullptr);
                EXPECT_EQ(view.textView()->string(), *c.forms.text);
                EXPECT_TRUE(view.textView()->isReadOnly());
                break;
            case Content::richText:
                ASSERT_NE(view.textView(), nullptr);
                // The plain text of sampleRtf, so the rich view holds the parsed document rather
                // than the RTF source.
                EXPECT_EQ(view.textView()->document()->toPlainText(), text);
                EXPECT_TRUE(view.textView()->isReadOnly());
                break;
            case Content::cannotPreview: {
                const auto* fallback = qobject_cast<CannotPreviewPane*>(view.contentWidget());
                ASSERT_NE(fallback, nullptr);
                EXPECT_EQ(fallback->message().text(), "Cannot preview content");
                EXPECT_FALSE(fallback->symbol().pixmap().isNull());
                break;
            }
            case Content::file:
            case Content::loading:
                ADD_FAILURE();
                break;
        }
    }
}

// The platform tells, through the clip's item, of a text it did not keep for its size.
TEST_F(ClipboardItemViewTest, AClipWhoseTextWasTooLargeToKeepSaysSo) {
    const QString plainText = "public.utf8-plain-text";
    const qint64 size = 100'000'000;
    // Built with the default locale's data size format, so it matches whatever locale the test
    // runs under: 100,000,000 bytes.
    const QString notice =
        "This text is too large to keep: " + QLocale().formattedDataSize(size) + ".";
    // The notice is expected only when nothing else can be shown; a readable plain or rich form
    // beside the text not kept is shown instead.
    const struct {
        const char* name;
        MemoryPasteboard::ItemContents contents;
        std::optional<qint64> notKept;
        Content shown;
        QString message;
    } cases[] = {
        {"the text not kept", {{plainText, std::nullopt}}, size, Content::cannotPreview, notice},
        {"nothing to show, nothing left out",
         {{plainText, std::nullopt}},
         std::nullopt,
         Content::cannotPreview,
         "Cannot preview content"},
        {"the text not kept beside rich text",
         {{plainText, std::nullopt}, {"public.rtf", sampleRtf}},
         size,
         Content::richText,
         {}},
        {"another text not kept beside the plain one",
         {{plainText, "kept"}, {"public.html", std::nullopt}},
         size,
         Content::plainText,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPasteboard source;
        // The second list has one entry per pasteboard item; its second field gives the size of
        // the text not kept.
        source.write({c.contents}, {{std::nullopt, c.notKept}});
        ClipboardItemView& view =
            makePane(ClipboardItem(Pasteboard::Item(source.items().front()), std::nullopt));
        settle();
        EXPECT_EQ(view.shownContent(), c.shown);
        if (c.shown == Content::cannotPreview) {
            const auto* pane = qobject_cast<CannotPreviewPane*>(view.contentWidget());
            ASSERT_NE(pane, nullptr);
            EXPECT_EQ(pane->message().text(), c.message);
            // The symbol carries the message as its accessible name, so the notice reaches
            // assistive tools too.
            EXPECT_EQ(pane->symbol().accessibleName(), c.message);
        }
    }
}

TEST_F(ClipboardItemViewTest, RichTextThatCannotBeEncodedWithoutLossIsNotShown) {
    ClipboardItem item = textClip({}, {});
    // A lone high surrogate at position 12 has no lossless encoding, so the rich text is refused;
    // the full surrogate pair below encodes and is shown.
    item.possibleRtf = QString(sampleRtf).insert(12, QChar(0xD800));  // an unpaired surrogate
    EXPECT_EQ(makePane(item).shownContent(), Content::cannotPreview);

    item.possibleRtf = QString(sampleRtf).insert(12, QString::fromUtf8("\U0001F600"));
    EXPECT_EQ(makePane(item).shownContent(), Content::richText);
}

// A text shown in part says so under it, with the counts; a text shown whole, breaks of the
// view's own or not, has no such line.
TEST_F(ClipboardItemViewTest, ATextShownInPartSaysHowMuchIsShown) {
    // 5,000 lines of 76 digits and a line break are 5,000 × 77 = 385,000 characters; the 14 extra
    // make 385,014.
    QString lines;
    for (int i = 0; i < 5000; ++i) {
        lines += QString("%1").arg(i, 76, 10, QChar('0')) + "\n";
    }
    lines += QString(14, QChar('e'));
    ASSERT_EQ(lines.size(), 385'014);
    QByteArray longRtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 5000; ++i) {
        longRtf += "line " + QByteArray::number(i) + "\\par ";
    }
    longRtf += "}";
    // The whole rich text's length as the same converter reads it, to compare with what the view
    // shows.
    const qsizetype longRtfText = RichText::plainTextFromRtf(longRtf)->size();
    // One 3,000 character word that the view breaks for display but shows whole, so no notice.
    const QString wordRtf = "{\\rtf1 " + QString(3000, QChar('w')) + "}";
    struct Case {
        const char* name;
        std::optional<QString> text;
        std::optional<QString> rtf;
        QString notice;  // empty: none
    };
    const Case cases[] = {
        {"a short text", "short", {}, {}},
        {"a long line broken for display, shown whole", QString(3000, QChar('x')), {}, {}},
        {"385,014 characters in 5,000 lines",
         lines,
         {},
         "Showing the first 65,536 of 385,014 characters. Copy the clip back to get all of it."},
        {"a short rich text", {}, sampleRtf, {}},
        {"a long word in rich text, shown whole", {}, wordRtf, {}},
        // The count shown depends on the bound: checked against the view below.
        {"5,000 paragraphs of rich text", {}, QString::fromLatin1(longRtf), "in part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardItemView& view = makePane(textClip(c.text, c.rtf));
        QLabel& notice = view.partNotice();
        EXPECT_EQ(notice.isVisibleTo(&view), !c.notice.isEmpty());
        if (c.rtf && !c.notice.isEmpty()) {
            // The paragraphs shown, each with its break, and the whole text's length.
            const qsizetype shown = view.textView()->document()->characterCount() - 1;
            EXPECT_EQ(notice.text(), ClipboardItemView::partNoticeText(shown, longRtfText));
            EXPECT_LT(shown, longRtfText);
        } else {
            EXPECT_EQ(notice.text(), c.notice);
        }
    }
}

// Breaks the rich view made in a long run without spaces never reach a copy of its text.
TEST_F(ClipboardItemViewTest, CopyingFromTheRichViewLeavesOutItsBreaks) {
    const QString word(3000, QChar('w'));
    ClipboardItemView& view = makePane(textClip({}, "{\\rtf1 " + word + "\\par {\\b next} line}"));
    ASSERT_EQ(view.shownContent(), Content::richText);
    ScrollableTextEdit* const shown = view.textView();
    // More than two blocks means the view broke the 3,000 character word into blocks of its own.
    EXPECT_GT(shown->document()->blockCount(), 2) << "the long word is broken to be shown";
    shown->selectAll();
    shown->copy();
    // Only the one real paragraph break survives in the copied plain text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), word + "\nnext line");
    const QMimeData* const copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied->hasHtml());
    QTextDocument fromHtml;
    // The HTML form is parsed back to check its text leaves out the display breaks too.
    fromHtml.setHtml(copied->html());
    EXPECT_EQ(fromHtml.toPlainText(), word + "\nnext line") << "the rich copy too";
}

TEST_F(ClipboardItemViewTest, TheToggleSwitchesBetweenTheFormsAndTheTicksSetNothingAgain) {
    ClipboardItemView& view = makePane(textClip("plain form", sampleRtf));
    ScrollableTextEdit* rich = view.textView();
    ASSERT_NE(rich, nullptr);
    const QTextDocument* richDocument = rich->document();

    // Turning the toggle off must replace the rich view with a separate view holding the plain
    // form.
    view.detailToolbar().richTextToggle().click();
    settle();
    EXPECT_FALSE(view.showRtf());
    ScrollableTextEdit* plain = view.textView();
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain, rich);
    EXPECT_EQ(plain->string(), "plain form");

    // Every tick evaluates the pane; the texts shown are not set again.
    QSignalSpy plainSets(plain->document(), &QTextDocument::contentsChanged);
    // Read before the ticks are counted, so the parity of the ticks that follow tells the expected
    // value at the end.
    const bool redraw = view.redraw();
    QSignalSpy ticks(&view.timer(), &QTimer::timeout);
    ASSERT_TRUE(eventually([&] { return ticks.count() >= 3; }));
    settle();
    EXPECT_EQ(plainSets.count(), 0);

    view.detailToolbar().richTextToggle().click();
    settle();
    EXPECT_TRUE(view.showRtf());
    EXPECT_EQ(view.textView(), rich);
    QSignalSpy richSets(rich->document(), &QTextDocument::contentsChanged);
    const int ticksBefore = ticks.count();
    ASSERT_TRUE(eventually([&] { return ticks.count() >= ticksBefore + 3; }));
    settle();
    // Turning the toggle back on must bring back the same rich view and document, not parse the
    // RTF again.
    EXPECT_EQ(rich->document(), richDocument) << "the rich text is not replaced";
    EXPECT_EQ(richSets.count(), 0);
    // Each tick flips redraw: after an odd count, say 7 ticks, it differs from the value read
    // before; after an even count it is the same.
    EXPECT_EQ(view.redraw(), redraw != (ticks.count() % 2 == 1));
}

TEST_F(ClipboardItemViewTest, EveryTickFlipsRedrawWhileThePaneIsShown) {
    ClipboardItemView& view = makePane(textClip("text", {}));
    EXPECT_TRUE(view.timer().isActive());
    QSignalSpy ticks(&view.timer(), &QTimer::timeout);
    // redraw starts false, so the first tick turns it on and the second turns it off.
    ASSERT_TRUE(eventually([&] { return ticks.count() == 1; }));
    EXPECT_TRUE(view.redraw());
    ASSERT_TRUE(eventually([&] { return ticks.count() == 2; }));
    EXPECT_FALSE(view.redraw());

    // The timer runs only while the pane is shown: hiding stops it and showing starts it again.
    view.hide();
    EXPECT_FALSE(view.timer().isActive());
    view.show();
    EXPECT_TRUE(view.timer().isActive());
}

TEST_F(ClipboardItemViewTest, TheWindowsPaneHasAPreciseOneSecondTimerStartedWhenShown) {
    // The factory returns a plain widget; the cast checks it is a ClipboardItemView and the
    // unique_ptr owns it.
    std::unique_ptr<QWidget> made(
        ClipboardItemView::make(textClip("text", {}), Keys::watching(), {}));
    auto* view = qobject_cast<ClipboardItemView*>(made.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->timer().interval(), 1000);
    EXPECT_EQ(view->timer().timerType(), Qt::PreciseTimer);
    // Not started until shown; redraw starts false, rich text is preferred and the info popover is
    // closed.
    EXPECT_FALSE(view->timer().isActive());
    EXPECT_FALSE(view->redraw());
    EXPECT_TRUE(view->showRtf());
    EXPECT_FALSE(view->showInfo());
    made->show();
    EXPECT_TRUE(view->timer().isActive());
}

class FilePaneTest : public ClipboardItemViewFixture {
protected:
    // A temporary folder for the files the pane shows, removed with the fixture.
    QTemporaryDir folder;
};

TEST_F(FilePaneTest, ShowsThePreviewThePathAndRevealsTheFile) {
    // The space, "#" and "ü" are escaped in the URL's text, so the path shown can be told apart
    // from it.
    const QString path = folder.filePath("My notes #1 ü.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("some notes\n");
    file.close();
    const QUrl location = QUrl::fromLocalFile(path);

    ClipboardItemView& view = makePane(clip({{"public.file-url", location.toString()}}));
    EXPECT_EQ(view.shownContent(), Content::file);
    EXPECT_EQ(view.navigationTitle(), "File");
    FilePane* filePane = view.filePane();
    ASSERT_NE(filePane, nullptr);
    ASSERT_NE(filePane->preview(), nullptr);
    EXPECT_EQ(filePane->preview()->previewItem(), location);
    EXPECT_EQ(filePane->pathTitle().text(), "File path:");
    EXPECT_TRUE(filePane->pathTitle().font().bold());
    EXPECT_EQ(filePane->path().text(), path) << "the path, not the URL's text";
    EXPECT_EQ(filePane->path().textFormat(), Qt::PlainText);
    EXPECT_EQ(filePane->showInFinderButton().text(), "Show in File Manager");

    // A file clip offers no copy back and no toggle.
    EXPECT_FALSE(view.detailToolbar().copyBackButton().isEnabled());
    EXPECT_TRUE(view.detailToolbar().richTextToggle().isHidden());

    filePane->showInFinderButton().click();
    // The fake workspace records each reveal request as a list of URLs.
    ASSERT_EQ(platform.workspace->revealed().size(), 1);
    EXPECT_EQ(platform.workspace->revealed().front(), QList<QUrl>{location});

    // The preview is made once, however often the pane is evaluated.
    ASSERT_TRUE(eventually([&] { return filePane->preview()->preview().has_value(); }));
    EXPECT_EQ(filePane->preview()->preview()->text, "some notes\n");
    QSignalSpy ticks(&view.timer(), &QTimer::timeout);
    ASSERT_TRUE(eventually([&] { return ticks.count() >= 2; }));
    // Showing the info popover evaluates the pane again; together with the ticks, the preview must
    // still have been started only once.
    view.setShowInfo(true);
    settle();
    EXPECT_EQ(filePane->preview()->previewsStarted(), 1);
}

TEST_F(FilePaneTest, APaneOverAFifoNobodyWritesStaysUsable) {
    const QString fifo = folder.filePath("pipe");
    // A FIFO that nobody writes: a blocking read of it would wait for a writer, so the preview
    // must still finish, as kind other, and leave the pane working.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ClipboardItemView& view =
        makePane(clip({{"public.file-url", QUrl::fromLocalFile(fifo).toString()}}));
    FilePane* filePane = view.filePane();
    ASSERT_NE(filePane, nullptr);
    EXPECT_EQ(filePane->path().text(), fifo);
    ASSERT_TRUE(eventually([&] { return filePane->preview()->preview().has_value(); }));
    EXPECT_EQ(filePane->preview()->preview()->kind, FilePreview::Kind::other);
    // The pane goes on: its timer ticks and its popover opens.
    QSignalSpy ticks(&view.timer(), &QTimer::timeout);
    ASSERT_TRUE(eventually([&] { return ticks.count() >= 2; }));
    // Clicking the info button must open the popover even with the FIFO's preview having been
    // made.
    view.infoBar().infoButton().click();
    settle();
    EXPECT_TRUE(view.showInfo());
}

TEST_F(FilePaneTest, ALocationThatIsNotAFileHasNoPreviewButItsPathAndButton) {
    ClipboardItem item = clip({{"public.utf8-plain-text", "x"}});
    item.itemType = ClipboardItemType::fileItem;
    // A web URL, not a local file: the path shown is the URL's path with %20 decoded and the
    // markup kept as text.
    item.possibleFileUrl = QUrl("https://example.com/a%20b/<b>c</b>");
    ClipboardItemView& view = makePane(item);
    FilePane* filePane = view.filePane();
    ASSERT_NE(filePane, nullptr);
    // A location that is not a local file gets no preview at all.
    EXPECT_EQ(filePane->preview(), nullptr);
    EXPECT_EQ(filePane->path().text(), "/a b/<b>c</b>");
    filePane->showInFinderButton().click();
    ASSERT_EQ(platform.workspace->revealed().size(), 1);
    // The reveal gets the URL unchanged.
    EXPECT_EQ(platform.workspace->revealed().front(), QList<QUrl>{*item.possibleFileUrl});
}

}  // namespace
