#pragma once

#include "platform/DetachedWorkers.h"
#include "platform/MemoryPasteboard.h"
#include "platform/SystemPasteboard.h"
#include "platform/linux/ApplicationMatcher.h"
#include "platform/linux/X11ClipboardOffer.h"
#include "platform/linux/X11ClipboardOwnerReader.h"
#include "platform/linux/X11ClipboardSnapshot.h"
#include "platform/linux/X11SelectionLimits.h"

#include <QObject>

#include <QEventLoop>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

class X11ClipboardWorker;

// The X11 CLIPBOARD selection as the general pasteboard. Another client's copy is read on the
// clipboard thread and handed over complete through the event loop of the thread that made
// the clipboard, which never waits on another client: the change count and the items change
// together. What the clipboard holds when this is made arrives the same way, as one change;
// until then there are no items. The application's writes show at once, and other clients
// see them as soon as clearContents() or setString() returns.
class X11Clipboard : public SystemPasteboard {
public:
    // Owners are identified with what `identify` makes: by default from /proc.
    explicit X11Clipboard(X11SelectionLimits limits = {},
                          X11ClipboardOwnerIdentifier::MakeIdentify identify =
                              X11ClipboardOwnerReader::maker(QStringLiteral("/proc")));
    ~X11Clipboard() override;

    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    qint64 changeCount() const override { return changeCount_; }
    std::vector<SystemPasteboardItemPtr> items() const override { return contents_.items(); }
    qint64 clearContents() override;
    bool setString(const QString& string, const QString& type) override;
    bool initialContentsPending() const override { return initialPending_; }
    bool holdsLateInitialContents() const override { return lateInitialCount_ == changeCount_; }

    // Waits, at most `bound`, for what another client put on the clipboard before this object
    // was made, so that the history can begin with it. Meant for start-up, before any window
    // exists; an owner slower than the bound is read all the same and arrives as a change, the
    // contents still pending until then.
    void waitForInitialContents(std::chrono::milliseconds bound);

    // Ends the clipboard thread, waiting for it until `deadline`; false when it is still busy
    // then (see X11ClipboardWorker::stop). Other clients' copies are no longer read after it.
    bool stop(std::chrono::steady_clock::time_point deadline);

private:
    void accept(X11ClipboardSnapshot snapshot);
    // Adds the source marker for the snapshot's owner to its first item.
    void markSource(X11ClipboardSnapshot& snapshot);
    void offerPlainTextOfRtf(X11ClipboardOffer& offer);
    // Converts a large RTF written alone on a worker, and adds its plain text to the offer of
    // write number `writeSequence` when ready, if that write is still on the clipboard.
    void convertPlainText(quint64 writeSequence, const QByteArray& rtf);
    qint64 wrote();

    qint64 changeCount_ = 0;
    // Whether the owner found at start is still being read, and the change count its contents
    // came in at.
    bool initialPending_ = false;
    std::optional<qint64> lateInitialCount_;
    QPointer<QEventLoop> initialWait_;
    // Names the owners' applications; made for the first owner that needs it.
    std::optional<ApplicationMatcher> matcher_;
    // The source marker given last, which the next snapshot's shares when it names the same.
    QString lastSourceMarker_;
    // Numbers the application's writes, so that a snapshot taken before the latest is dropped.
    quint64 writeSequence_ = 0;
    // Whether the application's latest write is still on the clipboard.
    bool owner_ = false;
    // The items, made anew at every change; while the application owns the clipboard, what
    // it offers.
    MemoryPasteboard contents_;
    // Receives the snapshots on this thread; drops those still queued when it goes.
    QObject receiver_;
    // The conversions of large RTF to plain text; the one of a write replaced is stopped.
    DetachedWorkers converters_{&receiver_};
    std::stop_source conversion_;
    // Last, so that it stops before anything it hands snapshots to goes.
    std::unique_ptr<X11ClipboardWorker> worker_;
};
