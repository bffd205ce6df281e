/*
 * Lets updater tests run a real HTTP check against a loopback port picked by the system. Each
 * accepted socket collects bytes until the header terminator arrives, then counts as one request.
 * It is answered at once or parked until release(). Every answer carries the current body and
 * status and closes the connection.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A tiny HTTP server on the loopback interface that answers every request with one fixed
// response. While held, requests wait for release(): a check is then still running.
class LocalFeedServer : public QObject {
public:
    LocalFeedServer() {
        // No port is given, so the system picks one and url() reports it.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(server_.serverPort()));
    }

    void respond(QByteArray body, int status = 200) {
        body_ = std::move(body);
        status_ = status;
    }
    void hold() { held_ = true; }
    void release() {
        held_ = false;
        // exchange empties the waiting list before answering, and the QPointer check skips sockets
        // that disconnected and were deleted while held.
        for (const auto& socket : std::exchange(waiting_, {})) {
            if (socket) {
                answer(socket);
            }
        }
    }
    int requestCount() const { return requests_; }

private:
    void read(QTcpSocket* socket) {
        QByteArray& request = buffers_[socket];
        request += socket->readAll();
        // A request counts only once its header block is complete; a partial read just waits for
        // more bytes on the same buffer.
        if (!request.contains("\r\n\r\n")) {
            return;
        }
        ++requests_;
        if (held_) {
            waiting_.append(socket);
        } else {
            answer(socket);
        }
    }

    void answer(QTcpSocket* socket) {
        socket->write("HTTP/1.1 " + QByteArray::number(status_) +
                      " Status\r\nContent-Type: application/rss+xml\r\nContent-Length: " +
                      QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray body_;
    int status_ = 200;
    bool held_ = false;
    int requests_ = 0;
    QList<QPointer<QTcpSocket>> waiting_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};
