#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace {

constexpr char showRequest[] = "show\n";
constexpr char shownReply[] = "ok\n";

}  // namespace

QString SingleInstance::defaultFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) {
        return runtime;
    }
    const QString folder = QDir::temp().filePath(QStringLiteral("keepsnap-%1").arg(getuid()));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent),
      folder_(std::move(folder)),
      lock_(QDir(folder_).filePath(QStringLiteral("keepsnap.lock"))) {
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

void SingleInstance::serve() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                return;
            }
            if (socket->readLine() == showRequest) {
                emit activationRequested();
                socket->write(shownReply);
            }
            socket->disconnectFromServer();
        });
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
