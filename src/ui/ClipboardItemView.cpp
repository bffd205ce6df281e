#include "ui/ClipboardItemView.h"

#include "platform/FlatRtfd.h"
#include "platform/RichText.h"
#include "platform/SystemPasteboard.h"
#include "platform/TypeIdentifier.h"
#include "ui/CannotPreviewPane.h"
#include "ui/DetailToolbar.h"
#include "ui/Divider.h"
#include "ui/FilePane.h"
#include "ui/InfoBar.h"
#include "ui/RecordingPause.h"
#include "ui/SecondaryText.h"
#include "ui/ShownText.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QStringEncoder>
#include <QTextBlock>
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
// about twice as much to copy into the view and lay out. Each run costs its own font lookup and
// shaping in the view's first layout, which is done in one turn: some 12-25 us a run.
constexpr RichText::DisplayBounds shownRichText{
    ShownText::maxCharacters / 2, ShownText::maxLines / 2, 1'000, ShownText::maxWordLength};

// A rich text as read for the pane: the document, and when it holds only the start of the text,
// how many characters it shows of how many.
struct ReadRichText {
    std::shared_ptr<QTextDocument> document;
    std::optional<std::pair<qsizetype, qsizetype>> part;
};

// The characters of a document read for display, as its plain text counts them: without the
// paragraphs it began for display only.
qsizetype shownCharacters(const QTextDocument& document) {
    qsizetype characters = document.characterCount() - 1;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().hasProperty(RichText::displayBreakProperty)) {
            --characters;
        }
    }
    return characters;
}

// The clip's RTF read as RTF, else as flat RTFD; no document when it is neither.
ReadRichText readRichText(const std::optional<QString>& rtf, const std::stop_token& stop) {
    if (!rtf) {
        return {};
    }
    const std::optional<QByteArray> data = utf8WithoutLoss(*rtf);
    if (!data) {
        return {};
    }
    std::unique_ptr<QTextDocument> document = RichText::fromRtf(*data, shownRichText, stop);
    std::optional<QByteArray> rtfOfRtfd;
    if (!document) {
        document = RichText::fromRtfd(*data, shownRichText, stop);
        rtfOfRtfd = FlatRtfd::entry(*data, "TXT.rtf");
    }
    if (!document) {
        return {};
    }
    ReadRichText read{std::move(document), std::nullopt};
    if (RichText::isPart(*read.document)) {
        // Counted here, on the worker: the whole text takes time in proportion to its length.
        const std::optional<QString> whole =
            RichText::plainTextFromRtf(rtfOfRtfd.value_or(*data), RichText::DataBounds{}, stop);
        const qsizetype shown = shownCharacters(*read.document);
        if (whole && shown < whole->size()) {
            read.part = std::pair(shown, whole->size());
        }
    }
    return read;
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
      partNotice_(new QLabel(this)),
      infoBar_(new InfoBar(item_, this)) {
    timer_->setParent(this);
    connect(timer_, &QTimer::timeout, this, &ClipboardItemView::tickRedraw);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(detailToolbar_);
    layout->addWidget(makeDivider(Qt::Horizontal, this));
    layout->addWidget(contentStack_, 1);
    layout->addWidget(partNotice_);
    layout->addWidget(infoBar_);
    partNotice_->setWordWrap(true);
    partNotice_->setContentsMargins(ScrollableTextEdit::insetWidth, 4,
                                    ScrollableTextEdit::insetWidth, 4);
    useSecondaryTextColor(*partNotice_);
    partNotice_->hide();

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

    std::optional<std::pair<qsizetype, qsizetype>> part;
    if (shown == Content::plainText) {
        const ShownText& text = static_cast<ScrollableTextEdit*>(shownPage)->shownText();
        if (text.shownLength() < text.length()) {
            part = std::pair(text.shownLength(), text.length());
        }
    } else if (shown == Content::richText) {
        part = richPart_;
    }
    partNotice_->setText(part ? partNoticeText(part->first, part->second) : QString());
    partNotice_->setVisible(part.has_value());
}

QString ClipboardItemView::partNoticeText(qsizetype shown, qsizetype total) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return tr("Showing the first %1 of %2 characters. Copy the clip back to get all of it.")
        .arg(locale.toString(shown), locale.toString(total));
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
    // A text left out for its size says so, rather than that it cannot be shown.
    if (item_.content && !item_.possibleText) {
        if (const std::optional<qint64> size = item_.content->rawValue()->sizeOfTextNotKept()) {
            return new CannotPreviewPane(*size, contentStack_);
        }
    }
    return new CannotPreviewPane(contentStack_);
}

void ClipboardItemView::readRichDocument() {
    if (std::exchange(richDocumentRequested_, true)) {
        return;
    }
    workers_.run(
        [rtf = item_.possibleRtf, thread = thread()](const std::stop_token& stop) {
            ReadRichText read = readRichText(rtf, stop);
            if (read.document) {
                // A document belongs to the thread that uses it.
                read.document->moveToThread(thread);
            }
            return read;
        },
        [this](ReadRichText read) {
            richDocument_ = std::move(read.document);
            richPart_ = read.part;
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
            // Beside the RTF, the copy's own plain text, for applications that read no RTF:
            // whole and as it was, where a conversion would be neither.
            if (rich && item_.possibleText) {
                pasteboard->setString(*item_.possibleText, TypeIdentifiers::plainText());
            }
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
