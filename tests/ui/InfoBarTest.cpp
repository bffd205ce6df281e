/*
 * Tests for the info bar of a clipboard item pane. Each test builds a pane from a clip through the
 * fixture's makePane, then reads the bar's source-application label and icon, its age label, its
 * info button and its content-type popover. A clip's source and date are both optional, and each
 * widget must exist only when its own value does. The age and the application name must be
 * recomputed on every timer tick. The popover's open state must stay in step with the pane's
 * showInfo flag, whether it is toggled by the button, by toggleInfo or by Escape.
 */
#include "ClipboardItemViewFixture.h"

#include "ui/InfoBar.h"

#include <QSignalSpy>

namespace {

class InfoBarTest : public ClipboardItemViewFixture {
protected:
    // Starts from a plain text clip and overrides only its source location and date, so each case
    // varies just the two inputs the info bar reads.
    ClipboardItem clipFrom(const std::optional<QUrl>& sourceAppURL,
                           const std::optional<QDateTime>& date) {
        ClipboardItem item = textClip("text", {});
        item.sourceAppURL = sourceAppURL;
        item.date = date;
        return item;
    }
};

TEST_F(InfoBarTest, NamesTheSourceApplicationByItsLocalizedNameElseItsLastPathComponent) {
    struct Case {
        const char* name;
        QUrl location;
        QString shown;
    };
    // The expected names trace one rule: a registered application's localized name is used with a
    // trailing ".app" removed, so ".app" alone leaves an empty string. Without a localized name
    // the last path component is used, a trailing slash is ignored, and ".app" is stripped only in
    // lower case, so "Tool.APP" and "my.application" stay whole.
    const Case cases[] = {
        {"localized name", platform.workspace->installApplication("org.example.Editor", "Editor"),
         "Editor"},
        {"localized name with .app",
         platform.workspace->installApplication("org.example.Safari", "Safari.app"), "Safari"},
        {"localized name .app alone", platform.workspace->installApplication("dotapp", ".app"), ""},
        {"no localized name: the last component",
         QUrl::fromLocalFile("/usr/share/applications/org.gnome.Maps.desktop"),
         "org.gnome.Maps.desktop"},
        {"last component ending in .app", QUrl("file:///Applications/Mail.app/"), "Mail"},
        {".app compared case-sensitively", QUrl("file:///Applications/Tool.APP"), "Tool.APP"},
        {"only the ending", QUrl("file:///opt/my.application"), "my.application"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The date is left empty so only the source widgets are in play; the label and the static
        // sourceAppName must agree on the same text.
        ClipboardItemView& view = makePane(clipFrom(c.location, std::nullopt));
        const QLabel* label = view.infoBar().sourceAppLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.shown);
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(InfoBar::sourceAppName(c.location), c.shown);
        ASSERT_NE(view.infoBar().sourceAppIcon(), nullptr);
        EXPECT_EQ(view.infoBar().sourceAppIcon()->url(), c.location);
        EXPECT_EQ(view.infoBar().sourceAppIcon()->height(), 16);
    }
}

TEST_F(InfoBarTest, ShowsTheApplicationOnlyWithASourceAndTheAgeOnlyWithADate) {
    const QUrl app = platform.workspace->installApplication("org.example.Editor", "Editor");
    const QDateTime date = QDateTime::currentDateTime();
    struct Case {
        std::optional<QUrl> source;
        std::optional<QDateTime> date;
    };
    // All four combinations of present and absent source and date, so each widget's presence is
    // checked against its own input independently of the other.
    for (const Case& c : {Case{{}, {}}, Case{app, {}}, Case{{}, date}, Case{app, date}}) {
        SCOPED_TRACE(
            QString("source %1, date %2").arg(bool(c.source)).arg(bool(c.date)).toStdString());
        ClipboardItemView& view = makePane(clipFrom(c.source, c.date));
        EXPECT_EQ(view.infoBar().sourceAppLabel() != nullptr, bool(c.source));
        EXPECT_EQ(view.infoBar().sourceAppIcon() != nullptr, bool(c.source));
        EXPECT_EQ(view.infoBar().ageLabel() != nullptr, bool(c.date));
    }
}

TEST_F(InfoBarTest, TheAgeAndTheNameAreWorkedOutAfreshAtEveryTick) {
    const QUrl app = platform.workspace->installApplication("org.example.Editor", "Editor");
    // The copy is an hour old by wall time, but the injected clock starts 5 seconds after it, so
    // the label reads "5 sec ago": only the clock decides the age.
    const QDateTime copied = QDateTime::currentDateTime().addSecs(-3600);
    QDateTime now = copied.addSecs(5);
    ClipboardItem item = clipFrom(app, copied);
    auto timer = ClipboardItemView::makeTimer();
    timer->setInterval(tickInterval);
    pane =
        std::make_unique<ClipboardItemView>(std::move(timer), Keys::watching(), item, MoveToTop{});
    // The lambda captures now by reference, so advancing now later is seen at the next reading
    // without touching the pane.
    pane->setClock([&] { return now; });
    pane->show();
    settle();
    const QLabel* age = pane->infoBar().ageLabel();
    ASSERT_NE(age, nullptr);
    EXPECT_EQ(age->text(), "5 sec ago");

    // Clearing the recorded calls before the tick makes the localizedName count below reflect a
    // lookup made during the tick, not the one made when the pane was first shown.
    platform.workspace->resetCalls();
    now = now.addSecs(1);
    // The spy watches the pane's own timer and is attached after now moves, so a count of at least
    // one ties the new text to a timeout.
    QSignalSpy ticks(&pane->timer(), &QTimer::timeout);
    ASSERT_TRUE(eventually([&] { return age->text() == "6 sec ago"; }));
    EXPECT_GE(ticks.count(), 1);
    EXPECT_GE(platform.workspace->calls().localizedName, 1) << "the name is looked up again";
}

TEST_F(InfoBarTest, TheInfoButtonOpensAndClosesThePopoverOfContentTypes) {
    // Three types in clip order; the popover rows must keep that order.
    ClipboardItemView& view = makePane(clip(
        {{"public.utf8-plain-text", "text"}, {"public.rtf", sampleRtf}, {"public.html", "<p>"}}));
    QToolButton& button = view.infoBar().infoButton();
    // No popover exists until the info is first shown.
    EXPECT_EQ(view.infoBar().popover(), nullptr);
    EXPECT_FALSE(button.isChecked());

    button.click();
    settle();
    EXPECT_TRUE(view.showInfo());
    EXPECT_TRUE(button.isChecked());
    ContentTypePopover* popover = view.infoBar().popover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->sectionTitle().text(), "Content Type");
    EXPECT_EQ(popover->rows(), (QStringList{QString::fromUtf8("\u2022 public.utf8-plain-text"),
                                            QString::fromUtf8("\u2022 public.rtf"),
                                            QString::fromUtf8("\u2022 public.html")}));

    view.toggleInfo();
    settle();
    EXPECT_FALSE(view.showInfo());
    EXPECT_FALSE(button.isChecked());
    // Either outcome is accepted after closing: the popover may be destroyed or only hidden.
    EXPECT_TRUE(view.infoBar().popover() == nullptr || !view.infoBar().popover()->isVisible());

    // Closed by the platform (a click elsewhere, Escape): the pane's state follows.
    view.toggleInfo();
    settle();
    popover = view.infoBar().popover();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(popover->isVisible());
    // Escape goes to the popover itself, not through the pane, so the checks below show the pane
    // taking its state back from the popover.
    QTest::keyClick(popover, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(view.showInfo());
    EXPECT_FALSE(button.isChecked());
}

TEST_F(InfoBarTest, AClipWithNoTypesShowsTheSectionWithNoRows) {
    ClipboardItem item = textClip("text", {});
    // Clearing the types after building the clip leaves an empty list; the section title is still
    // expected, with no rows under it.
    item.types.clear();
    ClipboardItemView& view = makePane(item);
    view.toggleInfo();
    settle();
    ASSERT_NE(view.infoBar().popover(), nullptr);
    EXPECT_EQ(view.infoBar().popover()->sectionTitle().text(), "Content Type");
    EXPECT_TRUE(view.infoBar().popover()->rows().isEmpty());
}

}  // namespace
