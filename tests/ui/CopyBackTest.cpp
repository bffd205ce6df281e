#include "ClipboardItemViewFixture.h"
#include "ContentViewFixture.h"

#include "ui/BottomBar.h"
#include "ui/DetailColumn.h"
#include "ui/DetailToolbar.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr char plainType[] = "public.utf8-plain-text";
constexpr char rtfType[] = "public.rtf";

// The general pasteboard's contents: each item's types with their strings.
QList<MemoryPasteboard::ItemContents> contentsOf(const SystemPasteboard& pasteboard) {
    QList<MemoryPasteboard::ItemContents> items;
    for (const auto& item : pasteboard.items()) {
        MemoryPasteboard::ItemContents contents;
        for (const QString& type : item->types()) {
            contents.append({type, item->stringForType(type)});
        }
        items.append(contents);
    }
    return items;
}

// What the preferences file holds for `watching`, as the next launch would read it.
bool storedWatching() {
    const QSettings file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                             "/keepsnap/keepsnap.conf",
                         QSettings::IniFormat);
    return file.value("watching", true).toBool();
}

class CopyBackTest : public ClipboardItemViewFixture {
protected:
    // The pane, with every move it asks for recorded.
    template <class Clip>
    ClipboardItemView& makeRecordingPane(const Clip& clip) {
        return makePane(clip, [this](const ClipboardItem& moved) { moves.append(moved); });
    }

    QList<ClipboardItem> moves;
};

TEST_F(CopyBackTest, WritesOneFormOfTheClipMovesItAndPausesRecordingForHalfASecond) {
    const QString rtf = sampleRtf;
    const MemoryPasteboard::ItemContents before{{plainType, "what was there"}};
    const ClipboardItemType text = ClipboardItemType::textItem;
    struct Case {
        ClipForms forms;
        // What the pasteboard holds afterwards; none: what it held before.
        std::optional<MemoryPasteboard::ItemContents> written;
    };
    const MemoryPasteboard::ItemContents plainWritten{{plainType, "plain"}};
    const MemoryPasteboard::ItemContents rtfWritten{{rtfType, rtf}};
    // The rich form goes with the clip's own plain text, for applications that read no RTF.
    const MemoryPasteboard::ItemContents bothWritten{{rtfType, rtf}, {plainType, "plain"}};
    const Case cases[] = {
        {{"plain only", text, "plain", {}, true}, plainWritten},
        {{"both, toggle on", text, "plain", rtf, true}, bothWritten},
        {{"both, toggle off", text, "plain", rtf, false}, plainWritten},
        {{"rich only", text, {}, rtf, true}, rtfWritten},
        {{"neither", text, {}, {}, true}, std::nullopt},
        {{"no kind", ClipboardItemType::unassigned, "plain", rtf, true}, std::nullopt},
    };
    for (const bool watching : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.forms.name) +
                         (watching ? ", recording" : ", not recording"));
            Keys::watching().set(watching);
            pasteboard->write({before});
            const qint64 changeCount = pasteboard->changeCount();
            moves.clear();
            ClipboardItemView& view = makeRecordingPane(c.forms);
            const ClipboardItem& item = view.item();
            EXPECT_TRUE(view.detailToolbar().copyBackButton().isEnabled());

            QElapsedTimer clock;
            clock.start();
            view.detailToolbar().copyBackButton().click();
            EXPECT_FALSE(Keys::watching().get()) << "paused while the write settles";
            EXPECT_EQ(storedWatching(), watching) << "the pause reached the file";
            EXPECT_EQ(contentsOf(*pasteboard),
                      QList<MemoryPasteboard::ItemContents>{c.written.value_or(before)});
            EXPECT_EQ(pasteboard->changeCount() == changeCount, !c.written)
                << "left as it was when there is nothing to write";
            ASSERT_EQ(moves.size(), 1);
            EXPECT_EQ(moves.front(), item);
            EXPECT_EQ(moves.front().id(), item.id());

            if (watching) {
                ASSERT_TRUE(eventually([] { return Keys::watching().get(); }));
                EXPECT_GE(clock.elapsed(), 450) << "recording resumes half a second later";
            } else {
                QTest::qWait(600);
                EXPECT_FALSE(Keys::watching().get()) << "off before: nothing resumes it";
            }
        }
    }
}

TEST_F(CopyBackTest, RecordingResumesAlsoAfterThePaneIsGoneAndASecondCopyBackWaitsForTheFirst) {
    ClipboardItemView& view = makeRecordingPane(textClip("plain", {}));
    view.copyItemBack();
    EXPECT_FALSE(Keys::watching().get());
    QTest::qWait(200);
    view.copyItemBack();  // during the pause: recording is off, nothing more is scheduled
    pane.reset();
    EXPECT_EQ(moves.size(), 2);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(eventually([] { return Keys::watching().get(); }));
    EXPECT_LT(clock.elapsed(), 450) << "the first copy back's resume, not a later one";

    // The user switched recording off and on again during a pause: it resumes all the same.
    ClipboardItemView& other = makeRecordingPane(textClip("plain", {}));
    other.copyItemBack();
    Keys::watching().set(true);
    Keys::watching().set(false);
    EXPECT_TRUE(eventually([] { return Keys::watching().get(); }));
}

TEST_F(CopyBackTest, ALongSingleLineIsWrittenWholeAndCopiedWholeFromItsView) {
    QString line;
    for (int i = 0; line.size() < 3 * 1024 * 1024; ++i) {
        line += QString::number(i, 36);  // one line, no spaces, each part different
    }
    ClipboardItemView& view = makeRecordingPane(textClip(line, {}));
    ScrollableTextEdit* const shown = view.textView();
    ASSERT_NE(shown, nullptr);
    EXPECT_LT(shown->document()->characterCount(), line.size()) << "a bounded part is laid out";
    EXPECT_EQ(shown->string(), line);

    // Selecting all in the view and copying gives the whole line.
    shown->selectAll();
    shown->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), line);
    // So does a selection from inside the text to the end of what is shown.
    QTextCursor fromInside(shown->document());
    fromInside.setPosition(5000);
    fromInside.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    shown->setTextCursor(fromInside);
    shown->copy();
    const QString tail = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(line.endsWith(tail));
    EXPECT_GT(tail.size(), line.size() - 5000) << "the breaks shown stand for nothing";

    view.detailToolbar().copyBackButton().click();
    ASSERT_EQ(contentsOf(*pasteboard).size(), 1);
    EXPECT_EQ(contentsOf(*pasteboard).front(), (MemoryPasteboard::ItemContents{{plainType, line}}));
}

// A rich copy back carries the clip's own plain text whole, whatever its shape: no line bound,
// no break inserted, no surrogate pair split.
TEST_F(CopyBackTest, ARichCopyBackCarriesTheClipsWholePlainText) {
    QString lines;
    for (int i = 0; i < 150'000; ++i) {
        lines += "l" + QString::number(i) + "\n";
    }
    const QString pair = QString::fromUtf8("\U0001F600");
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"150,000 short lines", lines},
        {"a 70,000-character word", QString(70'000, QChar('w'))},
        {"a surrogate pair at 64 Ki", QString(65'535, QChar('a')) + pair + "z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardItemView& view = makeRecordingPane(textClip(c.text, QString(sampleRtf)));
        ASSERT_TRUE(view.showRtf());
        view.copyItemBack();
        const std::optional<QString> pasted = pasteboard->stringForType(plainType);
        ASSERT_TRUE(pasted);
        EXPECT_EQ(pasted->size(), c.text.size());
        EXPECT_TRUE(*pasted == c.text);
        EXPECT_EQ(pasteboard->stringForType(rtfType), QString(sampleRtf));
        pane.reset();
        Keys::watching().set(true);
    }
}

// A quit during the pause ends it: recording is stored as it was before the copy back.
TEST_F(CopyBackTest, QuittingDuringThePausePutsRecordingBackAsItWas) {
    for (const bool watching : {true, false}) {
        SCOPED_TRACE(watching ? "recording" : "not recording");
        Keys::watching().set(watching);
        ClipboardItemView& view = makeRecordingPane(textClip("plain", {}));
        view.copyItemBack();
        EXPECT_FALSE(Keys::watching().get());
        pane.reset();
        // The application's event loop ends as the Quit command ends it.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        EXPECT_EQ(Keys::watching().get(), watching);
        // The pause is over: switching recording off now is not undone later.
        Keys::watching().set(false);
        QTest::qWait(700);
        EXPECT_FALSE(Keys::watching().get());
    }
}

TEST_F(CopyBackTest, TheToggleIsOfferedOnlyForAClipWithBothForms) {
    struct Case {
        std::optional<QString> text;
        std::optional<QString> rtf;
        bool offered;
    };
    const Case cases[] = {
        {"plain", {}, false}, {"plain", sampleRtf, true}, {{}, sampleRtf, false}, {{}, {}, false}};
    for (const Case& c : cases) {
        ClipboardItemView& view = makePane(textClip(c.text, c.rtf));
        const QToolButton& toggle = view.detailToolbar().richTextToggle();
        EXPECT_EQ(!toggle.isHidden(), c.offered);
        EXPECT_EQ(toggle.text(), "Rich Text");
        EXPECT_TRUE(toggle.isChecked());
        const QToolButton& copyBack = view.detailToolbar().copyBackButton();
        EXPECT_TRUE(copyBack.isEnabled());
        EXPECT_EQ(copyBack.toolTip(), "Copy item back to the main clipboard");
    }
}

// The whole road through the window: the copy back is written, the clip moves to the top, the
// "Active" switch shows off meanwhile, and the window records nothing of the write.
class CopyBackThroughTheWindow : public ContentViewFixture {
protected:
    FakePlatform platform;
};

TEST_F(CopyBackThroughTheWindow, IsNotRecordedAgainAndTheNextCopyIs) {
    makeView();
    copy("older");
    copy("newer");
    QListView& list = view->sidebar().list();
    list.selectionModel()->setCurrentIndex(list.model()->index(1, 0),
                                           QItemSelectionModel::ClearAndSelect);
    settle();
    auto* pane = qobject_cast<ClipboardItemView*>(view->detailColumn().pane());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->item().title, "older");

    const auto infoBefore = view->pasteboardObservable().info();
    pane->detailToolbar().copyBackButton().click();
    EXPECT_EQ(pasteboard->stringForType(plainType), "older");
    settle();
    EXPECT_FALSE(view->sidebar().bottomBar().activeSwitch().isChecked());
    EXPECT_EQ(rows(), (QStringList{"older", "newer"}));
    EXPECT_EQ(view->detailColumn().pane(), pane) << "the same clip keeps its pane";

    waitForPoll(infoBefore);  // the observer has seen the write
    EXPECT_NE(view->pasteboardObservable().info(), infoBefore);
    EXPECT_TRUE(eventually([&] { return view->sidebar().bottomBar().activeSwitch().isChecked(); }));
    EXPECT_EQ(view->clipboard().size(), 2u);
    EXPECT_EQ(rows(), (QStringList{"older", "newer"}));

    copy("next");
    EXPECT_EQ(rows(), (QStringList{"next", "older", "newer"}));
}

}  // namespace
