#pragma once

#include <QObject>

// Whether the "Check for Updates…" command may be used now; false until the updater says so.
class CheckForUpdatesViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates WRITE setCanCheckForUpdates NOTIFY
                   canCheckForUpdatesChanged)

public:
    using QObject::QObject;

    bool canCheckForUpdates() const { return canCheckForUpdates_; }
    void setCanCheckForUpdates(bool value);

signals:
    void canCheckForUpdatesChanged(bool canCheckForUpdates);

private:
    bool canCheckForUpdates_ = false;
};
