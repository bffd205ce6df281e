#pragma once

#include "platform/FilePreview.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class QPlainTextEdit;

// Shows the preview of one item: a picture fitted to the view, the start of a text, or the type's
// icon with the item's name, size and date (a folder's item count). Closing it drops the preview;
// by default it closes along with its window.
class FilePreviewView : public QWidget {
    Q_OBJECT

public:
    explicit FilePreviewView(QWidget* parent = nullptr);

    // Any URL; only a local file has a preview, other items show nothing.
    void setPreviewItem(const QUrl& item);
    QUrl previewItem() const { return item_; }
    // Set again at every call, even with the same item.
    int previewItemChanges() const { return itemChanges_; }
    const std::optional<FilePreview>& preview() const { return preview_; }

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

    QUrl item_;
    int itemChanges_ = 0;
    std::optional<FilePreview> preview_;
    QPlainTextEdit* textView_;
    QPointer<QWidget> watchedWindow_;
    bool shouldCloseWithWindow_ = true;
    bool closed_ = false;
};
