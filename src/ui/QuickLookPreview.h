#pragma once

#include "ui/FilePreviewView.h"

#include <QUrl>

#include <memory>

// Previews one item. The owner makes the coordinator once, then the view, then calls `updateView`
// right away and at every re-render, and `dismantleView` when the preview leaves the window.
class QuickLookPreview {
public:
    class Coordinator;

    QuickLookPreview(bool shouldCleanUp, QUrl previewItem)
        : shouldCleanUp(shouldCleanUp), previewItem(std::move(previewItem)) {}

    std::unique_ptr<Coordinator> makeCoordinator() const;
    // A preview view that stays open when its window closes; the item is set by the update.
    FilePreviewView* makeView(QWidget* parent = nullptr) const;
    // Sets the item at every update, changed or not.
    void updateView(FilePreviewView* view) const;
    // Closes the view; then, when the preview was made to clean up and its item has a URL, removes
    // that file or folder on a background thread without waiting. A failed removal is ignored.
    static void dismantleView(FilePreviewView* view, const Coordinator& coordinator);

    // When true, the previewed file is removed once the preview is dismantled.
    bool shouldCleanUp;
    QUrl previewItem;
};

// Keeps the values the preview had when it was made: they decide the clean-up.
class QuickLookPreview::Coordinator {
public:
    explicit Coordinator(QuickLookPreview parent) : parent_(std::move(parent)) {}
    const QuickLookPreview& parent() const { return parent_; }

private:
    QuickLookPreview parent_;
};
