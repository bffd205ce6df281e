#pragma once

#include "platform/SystemPasteboard.h"

#include <QObject>

#include <memory>
#include <optional>

// Watches one pasteboard by polling its change count five times a second and publishes one
// ContentsInfo per change, naming the application that made it. Known to the rest of the
// system as SystemPasteboard::Observable.
class PasteboardObservable : public QObject {
    Q_OBJECT

public:
    explicit PasteboardObservable(std::shared_ptr<SystemPasteboard> pasteboard,
                                  QObject* parent = nullptr);
    ~PasteboardObservable() override;

    // Starts a new subscription on the current pasteboard; the old one ends after.
    void start();

    const std::shared_ptr<SystemPasteboard>& pasteboard() const { return pasteboard_; }
    // Publishes the new pasteboard, then restarts on it.
    void setPasteboard(std::shared_ptr<SystemPasteboard> pasteboard);

    // The latest change; none until the first publication.
    const std::optional<SystemPasteboard::ContentsInfo>& info() const { return info_; }

signals:
    void pasteboardChanged();
    void infoChanged();

private:
    // One polling pipeline: its timer, the last count it saw and the first-value flag. Holds
    // the pasteboard and the observer weakly; releasing it stops the timer.
    class Subscription;

    void storeInfo(SystemPasteboard::ContentsInfo info);

    std::unique_ptr<Subscription> cancellable_;
    std::shared_ptr<SystemPasteboard> pasteboard_;
    std::optional<SystemPasteboard::ContentsInfo> info_;
};
