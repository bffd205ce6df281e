#pragma once

#include "ui/DetailPaneFactory.h"
#include "ui/EmptyDetailView.h"

#include <QPointer>
#include <QStackedWidget>
#include <QUuid>

#include <optional>

// The window's second column: the placeholder, or the detail pane of the selected clip. A pane
// is built when its clip is first shown and lives while that clip stays shown.
class DetailColumn : public QStackedWidget {
    Q_OBJECT

public:
    explicit DetailColumn(DetailPaneFactory factory, QWidget* parent = nullptr);

    void showPlaceholder();
    void showClip(const ClipboardItem& clip, const Defaults::Key<bool>& watching,
                  const MoveToTop& moveToTop);

    const EmptyDetailView& placeholder() const { return *placeholder_; }
    // The pane shown now; null while the placeholder is.
    QWidget* pane() const { return pane_; }

private:
    void dropPane();

    DetailPaneFactory factory_;
    EmptyDetailView* placeholder_;
    QPointer<QWidget> pane_;
    std::optional<QUuid> paneClipId_;
};
