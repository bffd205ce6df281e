#pragma once

#include "platform/MemoryPasteboard.h"

#include <optional>

// A clipboard whose contents at start-up come from an owner slow to answer: empty and pending
// when made, until they arrive or another copy replaces them first.
class LateStartPasteboard : public MemoryPasteboard {
public:
    bool initialContentsPending() const override { return pending_; }
    bool holdsLateInitialContents() const override { return arrivedAt_ == changeCount(); }

    // The contents at start-up arrive, as one change.
    void arrive(const QList<ItemContents>& items) {
        write(items);
        pending_ = false;
        arrivedAt_ = changeCount();
    }
    // Another application's copy replaces them before they arrived.
    void replace(const QList<ItemContents>& items) {
        write(items);
        pending_ = false;
    }

private:
    bool pending_ = true;
    std::optional<qint64> arrivedAt_;
};
