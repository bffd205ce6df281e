#pragma once

#include "ui/QuickLookPreview.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

#include <memory>

// The detail pane's view of a file clip: the file's preview (for a file URL only), its path, and
// a button that reveals it in the file manager.
class FilePane : public QWidget {
    Q_OBJECT

public:
    explicit FilePane(QUrl location, QWidget* parent = nullptr);
    ~FilePane() override;

    // Hands the location to the preview again.
    void update();
    // Asks the workspace to show the file manager with the location selected.
    void showInFinder() const;

    const QUrl& location() const { return location_; }
    // Null when the location is not a file URL.
    FilePreviewView* preview() const { return preview_; }
    const QLabel& pathTitle() const { return *pathTitle_; }
    const QLabel& path() const { return *path_; }
    QPushButton& showInFinderButton() const { return *showInFinderButton_; }

private:
    QUrl location_;
    std::unique_ptr<QuickLookPreview> quickLook_;
    std::unique_ptr<QuickLookPreview::Coordinator> coordinator_;
    FilePreviewView* preview_ = nullptr;
    QLabel* pathTitle_;
    QLabel* path_;
    QPushButton* showInFinderButton_;
};
