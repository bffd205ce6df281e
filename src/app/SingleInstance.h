#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

// One running Keepsnap per user. The first process holds a lock file and listens on a local
// socket beside it; a later launch asks it, through the socket, to show its window.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The user's runtime folder ($XDG_RUNTIME_DIR), else a private folder in the temp folder.
    static QString defaultFolder();

    explicit SingleInstance(QString folder = defaultFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance; it then listens for later launches.
    // A lock or socket left behind by a process that ended without cleaning up is taken over.
    bool claim();
    // From a later launch: asks the running instance to show its window. False when it did not
    // answer in time.
    bool activateRunningInstance(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    QString socketPath() const;

signals:
    // A later launch asked for the window.
    void activationRequested();

private:
    void serve();

    QString folder_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
};
