/*
 * Counts preview reads under one mutex. take records a path and returns a Place whose destruction
 * calls giveBack, which erases that path again, so a place is freed on whichever thread ends the
 * read.
 */
#include "ui/PreviewReadLimit.h"

#include <algorithm>

// A moved-from place has a null limit and gives nothing back.
PreviewReadLimit::Place::~Place() {
    if (limit_ != nullptr) {
        limit_->giveBack(path_);
    }
}

PreviewReadLimit& PreviewReadLimit::shared() {
    // Never destroyed: a worker blocked past the end of main() gives its place back to it.
    static auto* const limit = new PreviewReadLimit;
    return *limit;
}

std::optional<PreviewReadLimit::Place> PreviewReadLimit::take(const QString& path) {
    const std::lock_guard lock(mutex_);
    // Refused when maxRunning reads are running or this path is already being read.
    if (reading_.size() >= maxRunning ||
        std::find(reading_.begin(), reading_.end(), path) != reading_.end()) {
        return std::nullopt;
    }
    reading_.push_back(path);
    return Place(this, path);
}

size_t PreviewReadLimit::running() const {
    const std::lock_guard lock(mutex_);
    return reading_.size();
}

void PreviewReadLimit::giveBack(const QString& path) {
    const std::lock_guard lock(mutex_);
    if (const auto found = std::find(reading_.begin(), reading_.end(), path);
        found != reading_.end()) {
        reading_.erase(found);
    }
}
