/*
 * Adapts FilePreviewView to a make, update and dismantle cycle. makeView builds a view that stays
 * open when its window closes, and updateView hands it the item. dismantleView closes the view
 * and, when clean-up was asked for, removes the local item on the thread pool.
 */
#include "ui/QuickLookPreview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

namespace {

// A link is removed, never what it points to; a folder goes with everything in it.
void removeItem(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        QDir(path).removeRecursively();
    } else {
        QFile::remove(path);
    }
}

}  // namespace

std::unique_ptr<QuickLookPreview::Coordinator> QuickLookPreview::makeCoordinator() const {
    return std::make_unique<Coordinator>(*this);
}

FilePreviewView* QuickLookPreview::makeView(QWidget* parent) const {
    auto* const view = new FilePreviewView(parent);
    // Its owner closes it through dismantleView, not on window close.
    view->setShouldCloseWithWindow(false);
    return view;
}

void QuickLookPreview::updateView(FilePreviewView* view) const {
    view->setPreviewItem(previewItem);
}

void QuickLookPreview::dismantleView(FilePreviewView* view, const Coordinator& coordinator) {
    view->closePreview();
    const QuickLookPreview& made = coordinator.parent();
    if (!made.shouldCleanUp || made.previewItem.isEmpty() || !made.previewItem.isLocalFile()) {
        return;
    }
    const QString path = made.previewItem.toLocalFile();
    // Deleted off the calling thread, so a large folder does not hold it up.
    QThreadPool::globalInstance()->start([path] { removeItem(path); });
}
