#pragma once

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>

// One running Keepsnap per user. The first process holds a lock file and listens on a local
// socket beside it; a later launch asks it, through the socket, to show its window.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // A request is a few bytes ("show" and a newline): a connection that sends more without
    // ending its line, or sends nothing for this long, is dropped.
    static constexpr qint64 requestBytes = 64;
    static constexpr std::chrono::milliseconds connectionTime{3000};
    // Connections served at once; any more are closed as they are accepted, so a burst costs
    // bounded memory and bounded work per turn of the event loop.
    static constexpr int maxConnections = 16;

    // The user's runtime folder ($XDG_RUNTIME_DIR), else privateFolder() of the temp folder and
    // the user's cache folder.
    static QString defaultFolder();
    // `tempRoot`/keepsnap-UID when this user can have it to himself: made here, or found as a
    // real folder (not a link) owned by this user with mode 0700. Else a private folder under
    // `cacheRoot`. Nothing found in place is ever changed.
    static QString privateFolder(const QString& tempRoot, const QString& cacheRoot);

    explicit SingleInstance(QString folder = defaultFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance; it then listens for later launches.
    // A lock or socket left behind by a process that ended without cleaning up is taken over.
    bool claim();
    // From a later launch: asks the running instance to show its window. False when it did not
    // answer in time.
    bool activateRunningInstance(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    QString socketPath() const;
    // Connections being served now, at most maxConnections.
    int servedConnections() const;

signals:
    // A later launch asked for the window.
    void activationRequested();

private:
    struct Connection {
        QPointer<QLocalSocket> socket;
        QDeadlineTimer deadline;
    };

    void serve();
    // Drops the connections whose time is up and sets the one timer for the next deadline.
    void dropIdle();

    QString folder_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
    // Oldest first: every connection is given the same time, so deadlines come in this order.
    std::deque<Connection> connections_;
    QTimer idle_;
};
