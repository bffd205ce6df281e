#include "capture/PasteboardObservable.h"

#include "capture/WindowInfo.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <utility>

namespace {

using ContentsInfo = SystemPasteboard::ContentsInfo;

// Written by applications that name themselves as the source of their copies; an empty string
// means the writer names no source.
const QString& sourceMarkerType() {
    static const QString type = QStringLiteral("org.nspasteboard.source");
    return type;
}

constexpr std::chrono::milliseconds pollInterval{200};
constexpr quint32 userWindowOptions =
    WindowServer::optionOnScreenOnly | WindowServer::optionExcludeDesktopElements;

// The application of the frontmost window that names one, else the frontmost application when
// it names itself fully; never this application, whose own copies carry its marker.
std::optional<WindowInfo::UserApp> applicationInFront() {
    for (const WindowInfo& window : WindowInfo::userWindows(userWindowOptions)) {
        if (auto app = window.userApp()) {
            return app;
        }
    }
    const RunningApplicationPtr front = Workspace::shared()->frontmostApplication();
    if (front && front->processIdentifier() == Workspace::shared()->currentProcessIdentifier()) {
        return std::nullopt;
    }
    return WindowInfo::UserApp::of(front);
}

}  // namespace

class PasteboardObservable::Subscription {
public:
    Subscription(const std::shared_ptr<SystemPasteboard>& pasteboard,
                 PasteboardObservable* observer)
        : pasteboard_(pasteboard), observer_(observer) {
        // Precise: the copy-back pause counts on a change being seen within 0.3 s of the
        // write. Qt's coarse timers would save at most 5 % of the interval (10 ms), nothing
        // like a 0.1 s tolerance, so there is no coalescing worth a later poll.
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(pollInterval);
        timer_.setObjectName(QStringLiteral("PasteboardObservable.poll"));
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { poll(); });
        timer_.start();
    }

    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // One tick. An unchanged count costs one changeCount() read and nothing else. Publishing
    // is the last step: the observer's listeners may end this subscription, or the observer.
    void poll() {
        const std::optional<qint64> count = readChangeCount();
        if (!count || count == previousCount_) {
            return;
        }
        previousCount_ = count;
        if (std::optional<ContentsInfo> info = makeContentsInfo()) {
            storeInfo(std::move(*info));
        }
    }

private:
    std::optional<qint64> readChangeCount() const {
        if (const std::shared_ptr<SystemPasteboard> pasteboard = pasteboard_.lock()) {
            return pasteboard->changeCount();
        }
        return std::nullopt;
    }

    // At start-up the pasteboard's state is published only when it carries the marker, and
    // without a clip: what was there before the observer is nobody's copy to attribute.
    std::optional<ContentsInfo> makeContentsInfo() {
        const bool firstValue = std::exchange(firstValue_, false);
        std::optional<QString> marker;
        if (const std::shared_ptr<SystemPasteboard> pasteboard = pasteboard_.lock()) {
            marker = pasteboard->stringForType(sourceMarkerType());
        }

        ContentsInfo info;
        if (marker) {
            if (!marker->isEmpty()) {
                info.sourceAppURL = Workspace::shared()->urlForApplication(*marker);
                info.sourceAppBundleIdentifier = std::move(*marker);
            }
        } else if (firstValue) {
            return std::nullopt;
        } else if (std::optional<WindowInfo::UserApp> app = applicationInFront()) {
            info.sourceAppBundleIdentifier = std::move(app->bundleIdentifier);
            info.sourceAppURL = std::move(app->url);
        }
        info.id = QUuid::createUuid();
        info.created = QDateTime::currentDateTimeUtc();
        return info;
    }

    void storeInfo(ContentsInfo info) const {
        if (PasteboardObservable* const observer = observer_.data()) {
            observer->storeInfo(std::move(info));
        }
    }

    const std::weak_ptr<SystemPasteboard> pasteboard_;
    const QPointer<PasteboardObservable> observer_;
    bool firstValue_ = true;
    std::optional<qint64> previousCount_;
    QTimer timer_;
};

PasteboardObservable::PasteboardObservable(std::shared_ptr<SystemPasteboard> pasteboard,
                                           QObject* parent)
    : QObject(parent), pasteboard_(std::move(pasteboard)) {
    start();
}

PasteboardObservable::~PasteboardObservable() = default;

void PasteboardObservable::start() {
    // The old subscription lives until the new one is in place and has made its first check.
    const std::unique_ptr<Subscription> previous = std::move(cancellable_);
    cancellable_ = std::make_unique<Subscription>(pasteboard_, this);
    cancellable_->poll();
}

void PasteboardObservable::setPasteboard(std::shared_ptr<SystemPasteboard> pasteboard) {
    pasteboard_ = std::move(pasteboard);
    const QPointer<PasteboardObservable> self(this);
    emit pasteboardChanged();
    if (self) {
        start();
    }
}

void PasteboardObservable::storeInfo(SystemPasteboard::ContentsInfo info) {
    info_ = std::move(info);
    emit infoChanged();
}
