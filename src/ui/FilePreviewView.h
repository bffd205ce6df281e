#pragma once

#include "platform/DetachedWorkers.h"
#include "platform/FilePreview.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class ScrollableTextEdit;

// Shows the preview of one item: a picture fitted to the view, the start of a text, or the type's
// icon with the item's name, size and date (a folder's item count). Closing it drops the preview;
// by default it closes along with its window.
//
// The preview is made on a worker thread, once an item, and shown when it is ready: reading the
// file may take long or never end. A preview that comes back after the view has moved on to
// another item, or was closed, is dropped. While the file is being read for another preview, or
// while PreviewReadLimit's every place is taken by reads that have not ended (blocked ones, as
// likely as not), the item is shown at once as what its name tells, without reading it.
class FilePreviewView : public QWidget {
    Q_OBJECT

public:
    // Makes the preview of a file; runs on a worker thread, and is asked to stop when the view
    // goes.
    using Maker = std::function<FilePreview(const QString& path, std::stop_token stop)>;

    explicit FilePreviewView(QWidget* parent = nullptr, Maker maker = {});
    ~FilePreviewView() override;

    // Any URL; only a local file has a preview, other items show nothing.
    void setPreviewItem(const QUrl& item);
    QUrl previewItem() const { return item_; }
    // Set again at every call, even with the same item.
    int previewItemChanges() const { return itemChanges_; }
    // Null until the preview is ready.
    const std::optional<FilePreview>& preview() const { return preview_; }
    bool isPreviewPending() const { return pending_; }
    // The view of a text file's start; hidden for any other preview.
    ScrollableTextEdit& textView() const { return *textView_; }
    // Previews asked of the worker, those that came back too late to be shown, and those shown
    // without reading the file as no read could be started.
    int previewsStarted() const { return previewsStarted_; }
    int previewsDropped() const { return previewsDropped_; }
    int previewsUnread() const { return previewsUnread_; }

    void setShouldCloseWithWindow(bool close) { shouldCloseWithWindow_ = close; }
    bool shouldCloseWithWindow() const { return shouldCloseWithWindow_; }

    // Drops the preview and shows nothing more.
    void closePreview();
    bool isPreviewClosed() const { return closed_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString details() const;
    void showPreview(int generation, FilePreview preview);
    void showText();
    // Drops the preview shown; what a picture held goes back to the system.
    void dropPreview();

    const Maker maker_;
    QUrl item_;
    int itemChanges_ = 0;
    int generation_ = 0;  // of the item shown; a preview made for an earlier one is dropped
    bool pending_ = false;
    int previewsStarted_ = 0;
    int previewsDropped_ = 0;
    int previewsUnread_ = 0;
    std::optional<FilePreview> preview_;
    ScrollableTextEdit* textView_;
    QPointer<QWidget> watchedWindow_;
    bool shouldCloseWithWindow_ = true;
    bool closed_ = false;
    DetachedWorkers workers_{this};
};
