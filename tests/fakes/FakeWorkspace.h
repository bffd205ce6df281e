#pragma once

#include "platform/Workspace.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

// A workspace over a temporary folder: installed applications are desktop entries written
// there, running applications and the frontmost one are whatever the test sets. Counts calls.
class FakeWorkspace : public Workspace {
public:
    struct Calls {
        int frontmostApplication = 0;
        int runningApplication = 0;
        int urlForApplication = 0;
        int localizedName = 0;
        int icon = 0;
        int activateFileViewerSelecting = 0;

        int total() const {
            return frontmostApplication + runningApplication + urlForApplication + localizedName +
                   icon + activateFileViewerSelecting;
        }
    };

    FakeWorkspace();

    // Writes a desktop entry for the application and returns its location; from then on the
    // workspace finds it by bundle identifier and knows its name (the identifier when empty).
    QUrl installApplication(const QString& bundleIdentifier, const QString& name = {});
    // Makes the process known; it is found by the application's process identifier.
    void addRunningApplication(RunningApplicationPtr app);
    void setFrontmostApplication(RunningApplicationPtr app) { frontmost_ = std::move(app); }

    RunningApplicationPtr frontmostApplication() const override;
    RunningApplicationPtr runningApplication(qint64 processIdentifier) const override;
    std::optional<QUrl> urlForApplication(const QString& bundleIdentifier) const override;
    std::optional<QString> localizedName(const QUrl& location) const override;
    QIcon icon(const QString& path) const override;
    void activateFileViewerSelecting(const QList<QUrl>& urls) override;

    const Calls& calls() const { return calls_; }
    void resetCalls() { calls_ = {}; }
    // Every request to reveal files, in order.
    const QList<QList<QUrl>>& revealed() const { return revealed_; }

private:
    QTemporaryDir folder_;
    QHash<QString, QUrl> installed_;
    QHash<QUrl, QString> names_;
    QHash<qint64, RunningApplicationPtr> running_;
    RunningApplicationPtr frontmost_;
    QList<QList<QUrl>> revealed_;
    mutable Calls calls_;
};
