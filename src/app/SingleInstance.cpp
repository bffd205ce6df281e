#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr char showRequest[] = "show\n";
constexpr char shownReply[] = "ok\n";

// Makes `path` as a folder only this user can enter, or checks that the one found there is
// such a folder. lstat: a link is never followed, whatever it points at.
bool ownPrivateFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const bool made = mkdir(name.constData(), S_IRWXU) == 0;
    if (!made && errno != EEXIST) {
        return false;
    }
    struct stat found {};
    if (lstat(name.constData(), &found) != 0 || !S_ISDIR(found.st_mode) ||
        found.st_uid != getuid()) {
        return false;
    }
    // The umask may have taken bits from a folder made here; one found is taken as it is.
    if (made && (found.st_mode & 07777) != S_IRWXU) {
        return chmod(name.constData(), S_IRWXU) == 0;
    }
    return (found.st_mode & 07777) == S_IRWXU;
}

}  // namespace

QString SingleInstance::defaultFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) {
        return runtime;
    }
    return privateFolder(QDir::tempPath(),
                         QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
}

QString SingleInstance::privateFolder(const QString& tempRoot, const QString& cacheRoot) {
    const QString shared = QDir(tempRoot).filePath(QStringLiteral("keepsnap-%1").arg(getuid()));
    if (ownPrivateFolder(shared)) {
        return shared;
    }
    // The user's own folder, which no one else can put anything in.
    const QString cache = QDir(cacheRoot).filePath(QStringLiteral("keepsnap"));
    QDir().mkpath(cache);
    const QString folder = QDir(cache).filePath(QStringLiteral("instance"));
    if (!ownPrivateFolder(folder)) {
        qWarning("Keepsnap found %s and %s unfit for its lock and socket.", qPrintable(shared),
                 qPrintable(folder));
    }
    return folder;
}

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent),
      folder_(std::move(folder)),
      lock_(QDir(folder_).filePath(QStringLiteral("keepsnap.lock"))) {
    idle_.setSingleShot(true);
    idle_.setTimerType(Qt::PreciseTimer);
    connect(&idle_, &QTimer::timeout, this, &SingleInstance::dropIdle);
    // Only a lock whose process has ended is stale, however old it is.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (server_) {
        server_->close();
    }
}

QString SingleInstance::socketPath() const {
    return QDir(folder_).filePath(QStringLiteral("keepsnap.socket"));
}

bool SingleInstance::claim() {
    if (server_) {
        return true;
    }
    if (!lock_.tryLock(0)) {
        return false;
    }
    // Holding the lock, any socket file is a leftover of a process that crashed.
    QLocalServer::removeServer(socketPath());
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath())) {
        qWarning("Keepsnap cannot listen on %s: %s", qPrintable(socketPath()),
                 qPrintable(server_->errorString()));
        // Still the one instance: the lock keeps later launches from starting a second one.
        return true;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::serve);
    return true;
}

int SingleInstance::servedConnections() const {
    return static_cast<int>(std::count_if(connections_.begin(), connections_.end(),
                                          [](const Connection& c) { return !c.socket.isNull(); }));
}

void SingleInstance::serve() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        std::erase_if(connections_, [](const Connection& c) { return c.socket.isNull(); });
        if (std::ssize(connections_) >= maxConnections) {
            socket->abort();
            delete socket;  // the server gave it up at nextPendingConnection
            continue;
        }
        // Anyone of this user can connect: what a connection may cost is bounded.
        socket->setReadBufferSize(requestBytes);
        connections_.push_back({socket, QDeadlineTimer(connectionTime, Qt::PreciseTimer)});
        const auto drop = [socket] {
            socket->abort();
            socket->deleteLater();
        };
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, drop] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() >= requestBytes) {
                    drop();
                }
                return;
            }
            if (socket->readLine() == showRequest) {
                emit activationRequested();
                socket->write(shownReply);
            }
            socket->disconnectFromServer();
        });
    }
    if (!idle_.isActive()) {
        dropIdle();
    }
}

void SingleInstance::dropIdle() {
    while (!connections_.empty() &&
           (connections_.front().socket.isNull() || connections_.front().deadline.hasExpired())) {
        if (QLocalSocket* socket = connections_.front().socket) {
            socket->abort();
            socket->deleteLater();
        }
        connections_.pop_front();
    }
    if (!connections_.empty()) {
        idle_.start(std::chrono::ceil<std::chrono::milliseconds>(
            connections_.front().deadline.remainingTimeAsDuration()));
    }
}

bool SingleInstance::activateRunningInstance(std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    // The running instance may hold the lock and not listen yet: it is still starting.
    while (true) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(50);
    }
    socket.write(showRequest);
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
        return false;
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            return false;
        }
    }
    return socket.readLine() == shownReply;
}
