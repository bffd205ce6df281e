/*
 * Switches a stacked widget between one placeholder and at most one clip pane. showClip builds a
 * pane through the factory only for a clip other than the one shown, and dropPane takes the old
 * pane out first.
 */
#include "ui/DetailColumn.h"

DetailColumn::DetailColumn(DetailPaneFactory factory, QWidget* parent)
    : QStackedWidget(parent),
      factory_(std::move(factory)),
      placeholder_(new EmptyDetailView(this)) {
    addWidget(placeholder_);
}

void DetailColumn::showPlaceholder() {
    dropPane();
    setCurrentWidget(placeholder_);
}

void DetailColumn::showClip(const ClipboardItem& clip, const Defaults::Key<bool>& watching,
                            const MoveToTop& moveToTop) {
    // The same clip id keeps the pane and its state as they are.
    if (pane_ && paneClipId_ == clip.id()) {
        return;
    }
    dropPane();
    pane_ = factory_(clip, watching, moveToTop);
    paneClipId_ = clip.id();
    addWidget(pane_);
    setCurrentWidget(pane_);
}

void DetailColumn::dropPane() {
    if (pane_) {
        removeWidget(pane_);
        // Later: the pane may be the one asking for the change (its copy-back moves the clip).
        pane_->deleteLater();
    }
    pane_ = nullptr;
    paneClipId_.reset();
}
