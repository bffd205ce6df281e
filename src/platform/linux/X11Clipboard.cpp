#include "platform/linux/X11Clipboard.h"

#include "platform/TypeIdentifier.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/X11ClipboardWorker.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>

X11Clipboard::X11Clipboard(X11SelectionLimits limits)
    : worker_(std::make_unique<X11ClipboardWorker>(limits, [this](X11ClipboardSnapshot snapshot) {
          QMetaObject::invokeMethod(
              &receiver_,
              [this, snapshot = std::move(snapshot)]() mutable { accept(std::move(snapshot)); },
              Qt::QueuedConnection);
      })) {
    initialPending_ = worker_->hasInitialOwner();
}

X11Clipboard::~X11Clipboard() {
    worker_.reset();
}

qint64 X11Clipboard::clearContents() {
    contents_.clearContents();
    return wrote();
}

bool X11Clipboard::setString(const QString& string, const QString& type) {
    // Never refused: every type has a target to be offered under (the type itself at least).
    // Another client's copy is replaced, not added to: only its owner can offer it.
    if (!owner_) {
        contents_.clearContents();
    }
    contents_.setString(string, type);
    wrote();
    return true;
}

qint64 X11Clipboard::wrote() {
    ++changeCount_;
    ++writeSequence_;
    owner_ = true;
    initialPending_ = false;
    X11ClipboardOffer offer{writeSequence_, {}};
    for (const auto& item : contents_.items()) {
        for (const QString& type : item->types()) {
            const QByteArray bytes = item->stringForType(type).value_or(QString()).toUtf8();
            for (const QString& target : TypeIdentifiers::targetsForIdentifier(type)) {
                const bool offered =
                    std::any_of(offer.targets.begin(), offer.targets.end(),
                                [&](const auto& entry) { return entry.first == target; });
                if (!offered) {
                    offer.targets.append({target, bytes});
                }
            }
        }
    }
    worker_->offer(std::move(offer));
    return changeCount_;
}

void X11Clipboard::accept(X11ClipboardSnapshot snapshot) {
    // Read before the application's latest write, which has replaced it.
    if (snapshot.writeSequence != writeSequence_) {
        return;
    }
    // The owner found at start, with no change of owner since: what the clipboard held at start.
    const bool initial = initialPending_ && snapshot.ownerChanges == 1;
    initialPending_ = false;
    changeCount_ += snapshot.ownerChanges;
    if (initial) {
        lateInitialCount_ = changeCount_;
    }
    contents_.write(snapshot.items);
    owner_ = false;
    if (initialWait_) {
        initialWait_->quit();
    }
}

void X11Clipboard::waitForInitialContents(std::chrono::milliseconds bound) {
    if (!initialPending_) {
        return;
    }
    QEventLoop loop;
    initialWait_ = &loop;
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

std::shared_ptr<SystemPasteboard> LinuxPlatform::makeClipboard() {
    auto clipboard = std::make_shared<X11Clipboard>();
    // The history starts with what is on the clipboard; a well-behaved owner answers in a few
    // milliseconds, and start-up must stay quick when one does not.
    clipboard->waitForInitialContents(std::chrono::milliseconds(250));
    return clipboard;
}
