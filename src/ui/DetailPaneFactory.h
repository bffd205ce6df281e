#pragma once

#include "model/ClipboardItem.h"
#include "platform/Defaults.h"

#include <QWidget>

#include <functional>

// Moves a clip to the newest end of the window's history.
using MoveToTop = std::function<void(const ClipboardItem&)>;

// Builds the detail pane of one selected clip. The pane keeps its own copy of the clip, reads
// and writes the `watching` key, and calls `moveToTop` after it copied the clip back.
using DetailPaneFactory = std::function<QWidget*(
    const ClipboardItem& item, const Defaults::Key<bool>& watching, MoveToTop moveToTop)>;
