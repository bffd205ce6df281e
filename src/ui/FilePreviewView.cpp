/*
 * Shows a file's preview made off the main thread. setPreviewItem takes a place from
 * PreviewReadLimit and has a worker run the maker, or shows an unread preview at once when no
 * place is free. Each new item or close bumps generation_, so showPreview drops results meant for
 * an earlier one. paintEvent draws a picture, or an icon with details, while text goes to the
 * embedded text view. Letting go of a picture sends a heap trim to a worker.
 */
#include "ui/FilePreviewView.h"

#include "platform/FreedMemory.h"
#include "ui/AspectFit.h"
#include "ui/PreviewReadLimit.h"
#include "ui/ScrollableTextEdit.h"

#include <QEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

FilePreview readPreview(const QString& path, std::stop_token stop) {
    // The default maker reads within FilePreview's default bound and stops when asked.
    return FilePreview::read(path, FilePreview::defaultBound, std::move(stop));
}

}  // namespace

FilePreviewView::FilePreviewView(QWidget* parent, Maker maker)
    : QWidget(parent),
      maker_(maker ? std::move(maker) : readPreview),
      textView_(new ScrollableTextEdit(this)) {
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textView_);
    textView_->setEditable(false);
    textView_->setBorderType(QFrame::NoFrame);
    textView_->hide();
}

void FilePreviewView::setPreviewItem(const QUrl& item) {
    // Counted before the early return, so a repeated item still counts.
    ++itemChanges_;
    // The same item after a close is loaded again, since closePreview cleared what was shown.
    if (item == item_ && !closed_) {
        return;  // the preview of this item is shown or on its way
    }
    item_ = item;
    closed_ = false;
    // Bumped before the read starts, so a result from the previous item's read carries an older
    // generation and is dropped.
    ++generation_;
    dropPreview();
    pending_ = item.isLocalFile();
    if (pending_) {
        const QString path = item.toLocalFile();
        if (std::optional<PreviewReadLimit::Place> place = PreviewReadLimit::shared().take(path)) {
            ++previewsStarted_;
            workers_.run(
                [maker = maker_, path, place = std::move(*place)](std::stop_token stop) mutable {
                    FilePreview preview = maker(path, stop);
                    // The place is free as soon as the read is over.
                    { const PreviewReadLimit::Place done = std::move(place); }
                    // A decoder's whole input and working memory (an SVG's tree) is freed by now.
                    FreedMemory::returnHeapToSystem();
                    return preview;
                },
                [this, generation = generation_](FilePreview preview) {
                    showPreview(generation, std::move(preview));
                });
        } else {
            // No place was free: either a read of this path is running or every place is held.
            ++previewsUnread_;
            pending_ = false;
            preview_ = FilePreview::unread(path);
            preview_->resolveIcon();
        }
    }
    showText();
    update();
}

FilePreviewView::~FilePreviewView() {
    dropPreview();
}

void FilePreviewView::dropPreview() {
    // Checked before the reset, since afterwards there is nothing left to ask.
    const bool heldImage = preview_ && !preview_->image.isNull();
    preview_.reset();
    if (heldImage) {
        // Off this thread: a trim walks the whole heap.
        workers_.run(
            [](std::stop_token) {
                FreedMemory::returnHeapToSystem();
                return 0;
            },
            [](int) {});
    }
}

void FilePreviewView::showPreview(int generation, FilePreview preview) {
    // A result for an older item, or one started before a close.
    if (generation != generation_) {
        ++previewsDropped_;
        return;
    }
    pending_ = false;
    preview.resolveIcon();
    preview_ = std::move(preview);
    showText();
    update();
}

void FilePreviewView::showText() {
    const bool showsText = preview_ && preview_->kind == FilePreview::Kind::text;
    // A text file's start may be one long line without spaces, broken to be laid out in time;
    // a copy from the view is of the text, without those breaks.
    textView_->setString(showsText ? preview_->text : QString());
    textView_->setVisible(showsText);
}

void FilePreviewView::closePreview() {
    closed_ = true;
    ++generation_;
    pending_ = false;
    dropPreview();
    textView_->setString({});
    textView_->hide();
    update();
}

void FilePreviewView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (watchedWindow_ != window()) {
        if (watchedWindow_) {
            watchedWindow_->removeEventFilter(this);
        }
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
}

bool FilePreviewView::eventFilter(QObject* watched, QEvent* event) {
    // Only the window found at the last show is watched. A view made through QuickLookPreview
    // turns this off and is closed when it is dismantled.
    if (watched == watchedWindow_ && event->type() == QEvent::Close && shouldCloseWithWindow_) {
        closePreview();
    }
    return QWidget::eventFilter(watched, event);
}

QString FilePreviewView::details() const {
    const QLocale locale;
    QString text = preview_->name;
    if (preview_->kind == FilePreview::Kind::folder) {
        const QString count = QString::number(preview_->itemCount);
        // A folder whose count stopped early shows a plus, as in 250+ items.
        text += '\n' + (preview_->itemCountIsComplete ? count : count + '+') + tr(" items");
    } else if (preview_->size >= 0) {
        text += '\n' + locale.formattedDataSize(preview_->size);
    }
    if (preview_->modified.isValid()) {
        text += '\n' + locale.toString(preview_->modified, QLocale::ShortFormat);
    }
    return text;
}

void FilePreviewView::paintEvent(QPaintEvent*) {
    if (!preview_ || preview_->kind == FilePreview::Kind::text) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = rect().adjusted(8, 8, -8, -8);
    if (!preview_->image.isNull()) {
        // Never enlarged; shrunk to fit when larger than the view.
        const QSize natural = preview_->image.size();
        const QRect frame =
            natural.width() <= area.width() && natural.height() <= area.height()
                ? QRect(area.center() - QPoint(natural.width() / 2, natural.height() / 2), natural)
                : area;
        painter.drawImage(aspectFitRect(natural, frame), preview_->image);
        return;
    }
    // The icon side is at most 128 and at most half the area's height, leaving room for the
    // details below; a 300×200 area gives a side of 100.
    const int side = std::min({128, area.width(), area.height() / 2});
    const QIcon icon = preview_->icon.isNull()
                           ? style()->standardIcon(preview_->kind == FilePreview::Kind::folder
                                                       ? QStyle::SP_DirIcon
                                                       : QStyle::SP_FileIcon)
                           : preview_->icon;
    const QRect iconRect(area.center().x() - side / 2, area.center().y() - side, side, side);
    icon.paint(&painter, iconRect);
    const QRect textRect(area.left(), iconRect.bottom() + 8, area.width(),
                         area.bottom() - iconRect.bottom() - 8);
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, details());
}
