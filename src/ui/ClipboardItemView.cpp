#include "ui/ClipboardItemView.h"

#include "platform/RichText.h"
#include "platform/SystemPasteboard.h"
#include "platform/TypeIdentifier.h"
#include "ui/CannotPreviewPane.h"
#include "ui/DetailToolbar.h"
#include "ui/Divider.h"
#include "ui/FilePane.h"
#include "ui/InfoBar.h"
#include "ui/RecordingPause.h"
#include "ui/ShownText.h"

#include <QFontDatabase>
#include <QStringEncoder>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

constexpr int tickInterval = 1000;
constexpr std::chrono::milliseconds resumeDelay{500};

// The text as UTF-8; none when it cannot be encoded without loss (an unpaired surrogate).
std::optional<QByteArray> utf8WithoutLoss(const QString& text) {
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    QByteArray data = encoder.encode(text);
    if (encoder.hasError()) {
        return std::nullopt;
    }
    return data;
}

// What a pane shows of a rich text: half what it shows of a plain text, as a rich text costs
// about twice as much to copy into the view and lay out.
constexpr RichText::Bounds shownRichText{ShownText::maxCharacters / 2, ShownText::maxLines / 2,
                                         4'000, ShownText::maxWordLength};

// The clip's RTF read as RTF, else as flat RTFD; null when it is neither.
std::unique_ptr<QTextDocument> readRichText(const std::optional<QString>& rtf,
                                            const std::stop_token& stop) {
    if (!rtf) {
        return nullptr;
    }
    const std::optional<QByteArray> data = utf8WithoutLoss(*rtf);
    if (!data) {
        return nullptr;
    }
    std::unique_ptr<QTextDocument> document = RichText::fromRtf(*data, shownRichText, stop);
    if (!document) {
        document = RichText::fromRtfd(*data, shownRichText, stop);
    }
    return document;
}

}  // namespace

QWidget* ClipboardItemView::make(const ClipboardItem& item, const Defaults::Key<bool>& watching,
                                 MoveToTop moveToTop) {
    return new ClipboardItemView(makeTimer(), watching, item, std::move(moveToTop));
}

std::unique_ptr<QTimer> ClipboardItemView::makeTimer() {
    auto timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(tickInterval);
    return timer;
}

ClipboardItemView::ClipboardItemView(std::unique_ptr<QTimer> timer, Defaults::Key<bool> watching,
                                     ClipboardItem item, MoveToTop moveToTop, QWidget* parent)
    : QWidget(parent),
      timer_(timer.release()),
      watching_(std::move(watching)),
      item_(std::move(item)),
      moveToTop_(std::move(moveToTop)),
      now_([] { return QDateTime::currentDateTime(); }),
      detailToolbar_(new DetailToolbar(this)),
      contentStack_(new QStackedWidget(this)),
      infoBar_(new InfoBar(item_, this)) {
    timer_->setParent(this);
    connect(timer_, &QTimer::timeout, this, &ClipboardItemView::tickRedraw);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(detailToolbar_);
    layout->addWidget(makeDivider(Qt::Horizontal, this));
    layout->addWidget(contentStack_, 1);
    layout->addWidget(infoBar_);

    detailToolbar_->setNavigationTitle(navigationTitle());
    connect(detailToolbar_, &DetailToolbar::richTextToggled, this, &ClipboardItemView::setShowRtf);
    connect(detailToolbar_, &DetailToolbar::copyBackClicked, this,
            &ClipboardItemView::copyItemBack);
    connect(infoBar_, &InfoBar::infoButtonClicked, this, &ClipboardItemView::toggleInfo);
    connect(infoBar_, &InfoBar::popoverDismissed, this, [this] { setShowInfo(false); });

    evaluate();
}

ClipboardItemView::~ClipboardItemView() = default;

// MARK: - State

void ClipboardItemView::setShowRtf(bool show) {
    if (showRtf_ != show) {
        showRtf_ = show;
        contentDirty_ = true;
        markDirty();
    }
}

void ClipboardItemView::setShowInfo(bool show) {
    if (showInfo_ != show) {
        showInfo_ = show;
        markDirty();
    }
}

void ClipboardItemView::tickRedraw() {
    redraw_ = !redraw_;
    markDirty();
}

void ClipboardItemView::toggleInfo() {
    setShowInfo(!showInfo_);
}

void ClipboardItemView::setClock(std::function<QDateTime()> now) {
    now_ = std::move(now);
    markDirty();
}

bool ClipboardItemView::hasRichText(const ClipboardItem& item) {
    return item.itemType == ClipboardItemType::textItem && item.possibleRtf && item.possibleText;
}

ClipboardItemView::Content ClipboardItemView::content(const ClipboardItem& item, bool showRtf) {
    switch (item.itemType.value()) {
        case ClipboardItemType::fileItem:
            return Content::file;
        case ClipboardItemType::textItem:
            if (item.possibleRtf && (showRtf || !item.possibleText)) {
                return Content::richText;
            }
            return item.possibleText ? Content::plainText : Content::cannotPreview;
        case ClipboardItemType::unassigned:
            break;
    }
    return Content::cannotPreview;
}

QString ClipboardItemView::navigationTitle(const ClipboardItem& item) {
    switch (item.itemType.value()) {
        case ClipboardItemType::fileItem:
            return tr("File");
        case ClipboardItemType::textItem:
            return tr("Text");
        case ClipboardItemType::unassigned:
            break;
    }
    return {};
}

// MARK: - Evaluation

void ClipboardItemView::evaluate() {
    evaluation_.settle();
    if (contentDirty_) {
        evaluateContent();
    }
    detailToolbar_->setRichTextToggle(hasRichText(), showRtf_);
    detailToolbar_->setCopyBackEnabled(item_.itemType != ClipboardItemType::fileItem);
    // Every evaluation, each tick of the timer among them, brings the bar up to date.
    infoBar_->refresh(showInfo_, now_);
}

void ClipboardItemView::evaluateContent() {
    contentDirty_ = false;
    Content shown = content(item_, showRtf_);
    if (shown == Content::richText) {
        if (!richDocument_) {
            readRichDocument();
            shown = Content::loading;
        } else if (!*richDocument_) {
            shown = Content::cannotPreview;
        }
    }
    QWidget* const shownPage = page(shown);
    switch (shown) {
        case Content::plainText:
            plainTextView_->updateView(static_cast<ScrollableTextEdit*>(shownPage),
                                       {*plainTextCoordinator_, {}});
            break;
        case Content::richText:
            richTextView_.updateView(static_cast<ScrollableTextEdit*>(shownPage));
            break;
        case Content::file:
            static_cast<FilePane*>(shownPage)->update();
            break;
        case Content::cannotPreview:
        case Content::loading:
            break;
    }
    contentStack_->setCurrentWidget(shownPage);
    shownContent_ = shown;
}

QWidget* ClipboardItemView::page(Content content) {
    auto found = pages_.find(content);
    if (found == pages_.end()) {
        QWidget* const made = makePage(content);
        // The text views are named after what they show, as the pane's title is.
        made->setAccessibleName(navigationTitle());
        contentStack_->addWidget(made);
        found = pages_.emplace(content, made).first;
    }
    return found->second;
}

QWidget* ClipboardItemView::makePage(Content content) {
    switch (content) {
        case Content::plainText: {
            plainTextView_ = std::make_unique<ScrollableTextView>(
                Binding<QString>::constant(item_.possibleText.value_or(QString())),
                QFontDatabase::systemFont(QFontDatabase::GeneralFont), QFrame::NoFrame, true,
                false);
            plainTextCoordinator_ = plainTextView_->makeCoordinator();
            return plainTextView_->makeView({*plainTextCoordinator_, {}}, contentStack_);
        }
        case Content::richText:
            richTextView_.attributedText = *richDocument_;
            return richTextView_.makeView(contentStack_);
        case Content::file:
            return new FilePane(item_.possibleFileUrl.value_or(QUrl()), contentStack_);
        case Content::loading:
            return new QWidget(contentStack_);
        case Content::cannotPreview:
            break;
    }
    return new CannotPreviewPane(contentStack_);
}

void ClipboardItemView::readRichDocument() {
    if (std::exchange(richDocumentRequested_, true)) {
        return;
    }
    workers_.run(
        [rtf = item_.possibleRtf, thread = thread()](const std::stop_token& stop) {
            std::shared_ptr<QTextDocument> document = readRichText(rtf, stop);
            if (document) {
                document->moveToThread(thread);  // a document belongs to the thread that uses it
            }
            return document;
        },
        [this](std::shared_ptr<QTextDocument> document) {
            richDocument_ = std::move(document);
            contentDirty_ = true;
            markDirty();
        });
}

ScrollableTextEdit* ClipboardItemView::textView() const {
    return qobject_cast<ScrollableTextEdit*>(contentWidget());
}

FilePane* ClipboardItemView::filePane() const {
    return qobject_cast<FilePane*>(contentWidget());
}

// MARK: - Timer

void ClipboardItemView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!timer_->isActive()) {
        timer_->start();
        markDirty();  // the age may have moved on while the pane was hidden
    }
}

void ClipboardItemView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_->stop();
}

// MARK: - Copy back

void ClipboardItemView::copyItemBack() {
    const bool wasWatching = watching_.get();
    if (wasWatching) {
        watching_.hold(false);
    }
    if (item_.itemType == ClipboardItemType::textItem) {
        const bool rich = item_.possibleRtf && showRtf_;
        const std::optional<QString>& value = rich ? item_.possibleRtf : item_.possibleText;
        if (value) {
            const std::shared_ptr<SystemPasteboard> pasteboard = SystemPasteboard::general();
            pasteboard->clearContents();
            pasteboard->setString(*value,
                                  rich ? TypeIdentifiers::rtf() : TypeIdentifiers::plainText());
        }
    }
    if (moveToTop_) {
        moveToTop_(item_);
    }
    if (wasWatching) {
        RecordingPause::resumeAfter(watching_, resumeDelay,
                                    [watching = watching_] { resumeWatching(watching); });
    }
}

void ClipboardItemView::resumeWatching(const Defaults::Key<bool>& watching) {
    watching.release();
    // A pause ends with recording on, also where the switch was turned during it.
    if (!watching.get()) {
        watching.set(true);
    }
}
