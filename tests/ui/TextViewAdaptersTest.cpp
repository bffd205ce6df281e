/*
 * Tests for two adapters that make and update a ScrollableTextEdit. The plain one shows a string
 * held through a Binding, and its coordinator carries edits back to that string. The rich one
 * shows a shared QTextDocument. Each test makes the view, applies a first update, then changes the
 * adapter's fields and updates again. The checks cover that text is replaced only when it really
 * differs, settings and a given font are reapplied at every update, edits go to the binding the
 * adapter was made with, and the line limit comes only from the environment.
 */
#include "platform/RichText.h"
#include "ui/ScrollableAttributedTextView.h"
#include "ui/ScrollableTextView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

namespace {

// A plain text adapter set up the way its owner does: coordinator, view, first update.
struct PlainTextHarness {
    // Members initialise in declaration order, so adapter is moved in first and the coordinator
    // already exists when makeView and the first update receive a context built from it.
    explicit PlainTextHarness(ScrollableTextView value, ViewEnvironment environment = {})
        : adapter(std::move(value)),
          coordinator(adapter.makeCoordinator()),
          view(adapter.makeView(context(environment))) {
        adapter.updateView(view.get(), context(environment));
    }
    // Pairs the coordinator with the given environment; rebuilt on each call so every update can
    // pass a different environment.
    ScrollableTextView::Context context(ViewEnvironment environment = {}) {
        return {*coordinator, environment};
    }
    void update(ViewEnvironment environment = {}) {
        adapter.updateView(view.get(), context(environment));
    }

    ScrollableTextView adapter;
    std::unique_ptr<ScrollableTextView::Coordinator> coordinator;
    std::unique_ptr<ScrollableTextEdit> view;
};

// Fixed font, no frame and a drawn background; editable defaults to false, so views are read-only
// unless asked otherwise.
ScrollableTextView plainView(Binding<QString> text, bool editable = false) {
    return ScrollableTextView(std::move(text), QFont("Monospace", 11), QFrame::NoFrame, true,
                              editable);
}

// Moves RichText's unique_ptr into a shared_ptr to const, the form the rich adapter's
// attributedText holds.
std::shared_ptr<const QTextDocument> rich(const char* rtf) {
    return std::shared_ptr<const QTextDocument>(RichText::fromRtf(rtf).release());
}

TEST(ScrollableTextView, SetsTheTextOnlyWhenItDiffersCanonically) {
    QString owned = QString::fromUtf8("Cafe\u0301 au lait");  // decomposed é
    PlainTextHarness harness(plainView(Binding<QString>::to(owned)));
    EXPECT_EQ(harness.view->string(), owned);
    QSignalSpy sets(harness.view->document(), &QTextDocument::contentsChanged);

    // The first repeat update sets nothing. The precomposed spelling that follows is canonically
    // equal, so contentsChanged stays at zero and the view keeps the decomposed form.
    harness.update();
    owned = QString::fromUtf8("Caf\u00e9 au lait");  // precomposed: the same text
    harness.update();
    EXPECT_EQ(sets.count(), 0);
    EXPECT_EQ(harness.view->string(), QString::fromUtf8("Cafe\u0301 au lait"));

    owned = QString::fromUtf8("Tea\u00a0for two\nlines");
    // This text differs canonically, so it is set once; the repeat update below with equal text
    // adds no second change.
    harness.update();
    EXPECT_EQ(sets.count(), 1);
    EXPECT_EQ(harness.view->string(), owned) << "non-breaking spaces and line ends are kept";
    harness.update();
    EXPECT_EQ(sets.count(), 1);
}

TEST(ScrollableTextView, AppliesItsSettingsAtEveryUpdate) {
    PlainTextHarness harness(plainView(Binding<QString>::constant("text")));
    ScrollableTextEdit& view = *harness.view;
    EXPECT_EQ(view.font(), QFont("Monospace", 11));
    EXPECT_EQ(view.frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(view.drawsBackground());
    // Not editable means read-only, while undo and redo remain enabled.
    EXPECT_TRUE(view.isReadOnly());
    EXPECT_TRUE(view.isUndoRedoEnabled());

    // The fields are changed after the view was made, so these checks show the settings are
    // applied by updateView itself.
    harness.adapter.font = QFont("Serif", 20);
    harness.adapter.borderType = QFrame::Box;
    harness.adapter.drawsBackground = false;
    harness.adapter.isEditable = true;
    harness.update();
    EXPECT_EQ(view.font(), QFont("Serif", 20));
    EXPECT_EQ(view.frameShape(), QFrame::Box);
    EXPECT_FALSE(view.drawsBackground());
    EXPECT_FALSE(view.isReadOnly());
}

TEST(ScrollableTextView, WritesEditsIntoTheBindingItWasMadeWith) {
    QString first = "start";
    QString second = "other";
    PlainTextHarness harness(plainView(Binding<QString>::to(first), true));
    harness.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(harness.view.get()));
    harness.view->moveCursor(QTextCursor::End);
    // Keystrokes go to the viewport, where the text edit takes input; the coordinator writes the
    // result through the binding into first.
    QTest::keyClicks(harness.view->viewport(), " typed");
    EXPECT_EQ(first, "start typed");

    // A later value with another binding does not redirect the edits.
    harness.adapter.text = Binding<QString>::to(second);
    // The view shows the new binding's text, but the edits below still land in first.
    harness.update();
    EXPECT_EQ(harness.view->string(), "other");
    harness.view->moveCursor(QTextCursor::End);
    QTest::keyClicks(harness.view->viewport(), "!");
    EXPECT_EQ(first, "other!");
    EXPECT_EQ(second, "other");

    // Text set by an update is not an edit.
    first = "unchanged";
    second = "set by update";
    harness.update();
    // first stays unchanged, so text set by updateView is not written back through the
    // coordinator.
    EXPECT_EQ(first, "unchanged");
}

TEST(ScrollableTextView, CoordinatorIgnoresChangesOfOtherObjects) {
    QString owned = "kept";
    const ScrollableTextView adapter = plainView(Binding<QString>::to(owned), true);
    const auto coordinator = adapter.makeCoordinator();
    QObject notATextView;
    // Neither a non-text object nor null reaches the bound string; only a real ScrollableTextEdit
    // has its plain text written through.
    coordinator->textDidChange(&notATextView);
    coordinator->textDidChange(nullptr);
    EXPECT_EQ(owned, "kept");
    ScrollableTextEdit textView;
    textView.setPlainText("written");
    coordinator->textDidChange(&textView);
    EXPECT_EQ(owned, "written");
}

// Read-only text can still be selected and copied, in both adapters.
TEST(TextViewAdapters, ReadOnlyTextIsSelectable) {
    PlainTextHarness plain(plainView(Binding<QString>::constant("plain words")));
    ScrollableAttributedTextView richValue;
    richValue.attributedText = rich(R"({\rtf1 {\b rich} words})");
    const std::unique_ptr<ScrollableTextEdit> richView(richValue.makeView());
    richValue.updateView(richView.get());

    // Ctrl+A and Ctrl+C select all and copy to the clipboard; the typed "x" then checks that
    // read-only text rejects input.
    for (const auto& [view, expected] :
         {std::pair{plain.view.get(), "plain words"}, std::pair{richView.get(), "rich words"}}) {
        EXPECT_TRUE(view->isReadOnly());
        EXPECT_TRUE(view->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_TRUE(view->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        view->setFocus();
        QTest::keyClick(view->viewport(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view->viewport(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), expected);
        QTest::keyClicks(view->viewport(), "x");
        EXPECT_EQ(view->string(), expected) << "typing changes nothing";
    }
}

// "bold plain" and a 1 × 1 PNG.
constexpr const char* withPicture =
    R"({\rtf1 {\b bold} plain{\pict\pngblip 89504e470d0a1a0a0000000d494844520000000100000001080600)"
    R"(00001f15c4890000000d49444154789c63f8cfc0f01f00050001ff89993d1d0000000049454e44ae426082}})";

TEST(ScrollableAttributedTextView, ReplacesTheTextOnlyWhenItIsNotEqual) {
    ScrollableAttributedTextView value;
    const std::unique_ptr<ScrollableTextEdit> view(value.makeView());
    value.updateView(view.get());
    EXPECT_TRUE(view->document()->isEmpty()) << "nothing shown without a text";

    value.attributedText = rich(withPicture);
    value.updateView(view.get());
    // The document pointer is kept, so a replaced document can be told from the same one.
    QTextDocument* const shown = view->document();
    // The picture appears in the string as one object replacement character after the words.
    EXPECT_EQ(view->string(), QString::fromUtf8("bold plain\uFFFC"));
    EXPECT_EQ(view->document()->find("bold").charFormat().fontWeight(), QFont::Bold);

    // The same text read again (a new, equal document) leaves the view alone.
    value.attributedText = rich(withPicture);
    value.updateView(view.get());
    EXPECT_EQ(view->document(), shown);

    // Another format is another text.
    value.attributedText = rich(R"({\rtf1 {\i bold} plain})");
    value.updateView(view.get());
    EXPECT_NE(view->document(), shown);
    EXPECT_TRUE(view->document()->find("bold").charFormat().fontItalic());

    // No text keeps what is shown.
    QTextDocument* const italic = view->document();
    // Resetting to no text is not treated as an empty text; the italic document stays.
    value.attributedText.reset();
    value.updateView(view.get());
    EXPECT_EQ(view->document(), italic);
    EXPECT_EQ(view->string(), "bold plain");
}

TEST(ScrollableAttributedTextView, GivenFontCoversTheWholeTextAtEveryUpdate) {
    ScrollableAttributedTextView value;
    // The RTF size is in half-points, so 40 reads back as 20 pt; one word is bold.
    value.attributedText = rich(R"({\rtf1{\fonttbl{\f0 Courier New;}}\f0\fs40 {\b big} small})");
    const std::unique_ptr<ScrollableTextEdit> view(value.makeView());
    value.updateView(view.get());
    EXPECT_EQ(view->document()->find("big").charFormat().fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(view->document()->find("small").charFormat().fontPointSize(), 20.0);

    const QFont given("Serif", 9);
    value.font = given;
    // Two passes show the given font is reapplied to the whole text at each update, replacing
    // size, family and bold weight alike.
    for (int update = 0; update < 2; ++update) {
        value.updateView(view.get());
        for (const char* word : {"big", "small"}) {
            const QTextCharFormat format = view->document()->find(word).charFormat();
            EXPECT_DOUBLE_EQ(format.fontPointSize(), 9.0) << word;
            EXPECT_EQ(format.fontFamilies().toStringList(), QStringList{"Serif"}) << word;
            EXPECT_NE(format.fontWeight(), QFont::Bold) << word;
        }
    }
}

TEST(ScrollableAttributedTextView, BackgroundDefaultsToATextViewsOwn) {
    // Reference colour from the Base role of a fresh view's palette.
    const QColor standard = ScrollableTextEdit().palette().color(QPalette::Base);
    ScrollableAttributedTextView value;
    value.backgroundColor = QColor(Qt::darkCyan);
    const std::unique_ptr<ScrollableTextEdit> view(value.makeView());
    value.updateView(view.get());
    EXPECT_EQ(view->backgroundColor(), QColor(Qt::darkCyan));
    // With no colour the view falls back to that palette colour and still draws its background.
    value.backgroundColor.reset();
    value.updateView(view.get());
    EXPECT_EQ(view->backgroundColor(), standard);
    EXPECT_TRUE(view->drawsBackground());
}

TEST(TextViewAdapters, LineLimitComesFromTheEnvironmentOnly) {
    PlainTextHarness plain(plainView(Binding<QString>::constant("one\ntwo\nthree")));
    ScrollableAttributedTextView richValue;
    const std::unique_ptr<ScrollableTextEdit> richView(richValue.makeView());
    const auto updateRich = [&](ViewEnvironment environment) {
        richValue.updateView(richView.get(), environment);
    };
    const auto updatePlain = [&](ViewEnvironment environment) { plain.update(environment); };

    // Both views run the same checks, each through its own update function.
    for (const auto& [view, update] :
         {std::pair<ScrollableTextEdit*, std::function<void(ViewEnvironment)>>{plain.view.get(),
                                                                               updatePlain},
          {richView.get(), updateRich}}) {
        // A limit set directly on the view survives an update without lineLimit; the environment's
        // limit replaces it when present.
        view->setMaximumNumberOfLines(7);
        update({});
        EXPECT_EQ(view->maximumNumberOfLines(), 7) << "left alone without a limit";
        update({.lineLimit = 2});
        EXPECT_EQ(view->maximumNumberOfLines(), 2);
        const int twoLines = view->maximumHeight();
        update({.lineLimit = 4});
        // From two lines to four, the maximum height grows by exactly two line spacings of the
        // view's font.
        EXPECT_EQ(view->maximumHeight() - twoLines, 2 * view->fontMetrics().lineSpacing());
    }
}

}  // namespace
