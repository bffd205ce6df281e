#pragma once

#include <QString>

#include <mutex>
#include <optional>
#include <vector>

// The file reads of previews running now, in the whole process: at most one per file, and at most
// `maxRunning` in all. A read may block for ever (a hung network mount): it keeps its place, so
// workers blocked that way never pile up past the cap, and what comes past it is shown without a
// preview at once.
//
// Immortal: places are given back by worker threads that may outlive everything else.
class PreviewReadLimit {
public:
    static constexpr size_t maxRunning = 4;

    // A place taken for the read of one file, given back when destroyed, on any thread.
    class Place {
    public:
        Place(Place&& other) noexcept : limit_(other.limit_), path_(std::move(other.path_)) {
            other.limit_ = nullptr;
        }
        Place& operator=(Place&&) = delete;
        Place(const Place&) = delete;
        ~Place();

    private:
        friend class PreviewReadLimit;
        Place(PreviewReadLimit* limit, QString path) : limit_(limit), path_(std::move(path)) {}
        PreviewReadLimit* limit_;
        QString path_;
    };

    static PreviewReadLimit& shared();

    // A place for a read of `path`; nothing while one of it runs or every place is taken.
    std::optional<Place> take(const QString& path);
    size_t running() const;

private:
    PreviewReadLimit() = default;
    void giveBack(const QString& path);

    mutable std::mutex mutex_;
    std::vector<QString> reading_;
};
