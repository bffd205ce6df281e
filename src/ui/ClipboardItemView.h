#pragma once

#include "model/ClipboardItem.h"
#include "platform/Defaults.h"
#include "platform/DetachedWorkers.h"
#include "ui/DeferredEvaluation.h"
#include "ui/DetailPaneFactory.h"
#include "ui/ScrollableAttributedTextView.h"
#include "ui/ScrollableTextView.h"

#include <QDateTime>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class DetailToolbar;
class FilePane;
class InfoBar;
class QLabel;
class QTextDocument;

// The detail pane of one clip: its content (plain text, rich text, a file, or a note that it
// cannot be shown) above the information bar, under a toolbar with the "Rich Text" toggle and the
// button that copies the clip back to the clipboard.
//
// The pane's state lives in the members below; every setter marks the pane dirty, and a dirty pane
// is evaluated once, on the next turn of the event loop. The pane's timer flips `redraw` every
// second while the pane is shown, so the information bar (the clip's age above all) is brought up
// to date every second. The content depends only on the clip, which never changes, and on
// `showRtf`: it is evaluated again only when `showRtf` changes, and a rich text is read once, on a
// worker thread: the pane shows its title, toolbar and information bar at once, and the rich text
// when it is read. Of a long text the pane shows a bounded part (`ShownText`), and says so.
class ClipboardItemView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString navigationTitle READ navigationTitle CONSTANT)

public:
    // What the content part shows; `loading` while the rich text is being read.
    enum class Content { plainText, richText, file, cannotPreview, loading };

    // Makes the pane of a clip with a timer of its own: the main window's detail pane factory.
    static QWidget* make(const ClipboardItem& item, const Defaults::Key<bool>& watching,
                         MoveToTop moveToTop);
    // A precise timer that fires every second.
    static std::unique_ptr<QTimer> makeTimer();

    // The pane takes `timer` and starts it when it is shown; it keeps its own copy of `item`.
    ClipboardItemView(std::unique_ptr<QTimer> timer, Defaults::Key<bool> watching,
                      ClipboardItem item, MoveToTop moveToTop, QWidget* parent = nullptr);
    ~ClipboardItemView() override;

    const ClipboardItem& item() const { return item_; }
    bool redraw() const { return redraw_; }
    bool showRtf() const { return showRtf_; }
    void setShowRtf(bool show);
    bool showInfo() const { return showInfo_; }
    void setShowInfo(bool show);

    // A text clip that carries both the plain and the rich form.
    static bool hasRichText(const ClipboardItem& item);
    bool hasRichText() const { return hasRichText(item_); }
    // What a clip's content part shows, before any rich text is read.
    static Content content(const ClipboardItem& item, bool showRtf);
    // "Text" for a text clip, "File" for a file clip, nothing for any other.
    static QString navigationTitle(const ClipboardItem& item);
    QString navigationTitle() const { return navigationTitle(item_); }

    // The timer's action: flips `redraw`.
    void tickRedraw();
    // The info button's action: opens or closes the content-type popover.
    void toggleInfo();
    // The copy button's action: pauses recording, puts one form of the clip on the general
    // pasteboard (with the rich form, the clip's plain text too), moves the clip to the newest end
    // of the history, and resumes recording half a second later when it was on.
    void copyItemBack();
    // Turns recording on; runs whether or not the pane still exists.
    static void resumeWatching(const Defaults::Key<bool>& watching);

    // The clock the age is measured against; the system's by default.
    void setClock(std::function<QDateTime()> now);

    // What was last evaluated, for the window and for tests.
    Content shownContent() const { return shownContent_; }
    QWidget* contentWidget() const { return contentStack_->currentWidget(); }
    ScrollableTextEdit* textView() const;
    FilePane* filePane() const;
    InfoBar& infoBar() const { return *infoBar_; }
    // The line under a text shown in part, saying how much is shown; hidden otherwise.
    QLabel& partNotice() const { return *partNotice_; }
    // "Showing the first 65,536 of 385,014 characters. …"
    static QString partNoticeText(qsizetype shown, qsizetype total);
    DetailToolbar& detailToolbar() const { return *detailToolbar_; }
    QTimer& timer() const { return *timer_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void markDirty() { evaluation_.request(); }
    void evaluate();
    void evaluateContent();
    // The page for a content, made when first needed and kept.
    QWidget* page(Content content);
    QWidget* makePage(Content content);
    // Starts reading the clip's rich text, once.
    void readRichDocument();

    // The pane's state.
    QTimer* timer_;
    Defaults::Key<bool> watching_;
    const ClipboardItem item_;
    MoveToTop moveToTop_;
    bool redraw_ = false;
    bool showRtf_ = true;
    bool showInfo_ = false;

    // The evaluation.
    DeferredEvaluation evaluation_{this, [this] { evaluate(); }};
    bool contentDirty_ = true;
    Content shownContent_ = Content::cannotPreview;
    std::function<QDateTime()> now_;
    // The clip's rich text once read; null when it cannot be read.
    std::optional<std::shared_ptr<const QTextDocument>> richDocument_;
    // Of a rich text shown in part: how many of its characters are shown, and of how many.
    std::optional<std::pair<qsizetype, qsizetype>> richPart_;
    bool richDocumentRequested_ = false;

    DetailToolbar* detailToolbar_;
    QStackedWidget* contentStack_;
    QLabel* partNotice_;
    InfoBar* infoBar_;
    std::map<Content, QWidget*> pages_;
    std::unique_ptr<ScrollableTextView> plainTextView_;
    std::unique_ptr<ScrollableTextView::Coordinator> plainTextCoordinator_;
    ScrollableAttributedTextView richTextView_;
    DetachedWorkers workers_{this};
};
