#include "platform/linux/X11Clipboard.h"

#include "platform/RichText.h"
#include "platform/TypeIdentifier.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/X11ClipboardWorker.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>

namespace {

// The clipboard thread serves no one while it converts: a larger RTF is converted on a worker.
constexpr qsizetype largestRtfConvertedInPlace = 256 * 1024;

}  // namespace

X11Clipboard::X11Clipboard(X11SelectionLimits limits,
                           X11ClipboardOwnerIdentifier::MakeIdentify identify)
    : worker_(std::make_unique<X11ClipboardWorker>(
          limits,
          [this](X11ClipboardSnapshot snapshot) {
              QMetaObject::invokeMethod(
                  &receiver_,
                  [this, snapshot = std::move(snapshot)]() mutable { accept(std::move(snapshot)); },
                  Qt::QueuedConnection);
          },
          std::move(identify))) {
    initialPending_ = worker_->hasInitialOwner();
}

X11Clipboard::~X11Clipboard() {
    worker_.reset();
}

bool X11Clipboard::stop(std::chrono::steady_clock::time_point deadline) {
    return worker_->stop(deadline);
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
    conversion_.request_stop();  // for a write now replaced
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
    offerPlainTextOfRtf(offer);
    worker_->offer(std::move(offer));
    return changeCount_;
}

void X11Clipboard::offerPlainTextOfRtf(X11ClipboardOffer& offer) {
    // Few Linux applications read RTF: text written as RTF alone is offered as plain text too,
    // converted by the platform as desktop clipboards do. What the application wrote stays one
    // representation.
    const auto items = contents_.items();
    if (items.empty()) {
        return;
    }
    const QStringList types = items.front()->types();
    if (!types.contains(TypeIdentifiers::rtf()) || types.contains(TypeIdentifiers::plainText())) {
        return;
    }
    // The RTF's bytes are those already offered under its own targets.
    const QStringList rtfTargets = TypeIdentifiers::targetsForIdentifier(TypeIdentifiers::rtf());
    const auto rtf =
        std::find_if(offer.targets.cbegin(), offer.targets.cend(),
                     [&](const auto& entry) { return rtfTargets.contains(entry.first); });
    if (rtf == offer.targets.cend()) {
        return;
    }
    if (rtf->second.size() <= largestRtfConvertedInPlace) {
        offer.plainTextTargets =
            TypeIdentifiers::targetsForIdentifier(TypeIdentifiers::plainText());
        offer.rtf = rtf->second;
        return;
    }
    // The RTF is offered at once and the plain text when ready. Started on the next turn, so
    // that a write of the plain text right after this one saves the work.
    QMetaObject::invokeMethod(
        &receiver_,
        [this, sequence = offer.writeSequence, bytes = rtf->second] {
            convertPlainText(sequence, bytes);
        },
        Qt::QueuedConnection);
}

void X11Clipboard::convertPlainText(quint64 writeSequence, const QByteArray& rtf) {
    if (writeSequence != writeSequence_ || !owner_) {
        return;
    }
    conversion_.request_stop();
    conversion_ = std::stop_source();
    converters_.run(
        [rtf, replaced = conversion_.get_token()](const std::stop_token& ownerGone) {
            std::stop_source stop;
            const std::stop_callback onReplaced(replaced, [&stop] { stop.request_stop(); });
            const std::stop_callback onOwnerGone(ownerGone, [&stop] { stop.request_stop(); });
            const std::optional<QString> text =
                RichText::plainTextFromRtf(rtf, RichText::DataBounds{}, stop.get_token());
            return text ? std::optional<QByteArray>(text->toUtf8()) : std::nullopt;
        },
        [this, writeSequence](const std::optional<QByteArray>& text) {
            if (!text || writeSequence != writeSequence_ || !owner_) {
                return;
            }
            X11ClipboardAddition addition{writeSequence, {}};
            for (const QString& target :
                 TypeIdentifiers::targetsForIdentifier(TypeIdentifiers::plainText())) {
                addition.targets.append({target, *text});
            }
            worker_->add(std::move(addition));
        });
}

void X11Clipboard::accept(X11ClipboardSnapshot snapshot) {
    // Read before the application's latest write, which has replaced it.
    if (snapshot.writeSequence != writeSequence_) {
        return;
    }
    markSource(snapshot);
    // The owner found at start, with no change of owner since: what the clipboard held at start.
    const bool initial = initialPending_ && snapshot.ownerChanges == 1;
    initialPending_ = false;
    changeCount_ += snapshot.ownerChanges;
    if (initial) {
        lateInitialCount_ = changeCount_;
    }
    contents_.write(snapshot.items, snapshot.notes);
    owner_ = false;
    if (initialWait_) {
        initialWait_->quit();
    }
}

void X11Clipboard::markSource(X11ClipboardSnapshot& snapshot) {
    static const QString markerType = QStringLiteral("org.nspasteboard.source");
    if (snapshot.items.isEmpty() || snapshot.owner.kind == X11ClipboardOwner::Kind::unnamed) {
        return;
    }
    MemoryPasteboard::ItemContents& first = snapshot.items.front();
    // An owner that names its source itself knows best.
    if (std::any_of(first.begin(), first.end(),
                    [](const auto& type) { return type.first == markerType; })) {
        return;
    }
    // Matched here, where the workspace keeps the desktop entries current; what it reads of the
    // owner's processes was read on the clipboard thread.
    if (!matcher_) {
        matcher_.emplace(DesktopEntries::shared());
    }
    if (const std::optional<QString> source = snapshot.owner.sourceMarker(*matcher_)) {
        // Successive copies mostly come from one application: their clips share its name.
        if (*source != lastSourceMarker_ || source->isNull() != lastSourceMarker_.isNull()) {
            lastSourceMarker_ = *source;
        }
        first.append({markerType, lastSourceMarker_});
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
