/*
 * Each accepted connection is wrapped in a QSslSocket that serves with the given certificate and
 * key, asks nothing of the peer and ignores certificate errors. The socket answers a complete
 * request with a fixed HTML page, then closes and deletes itself once disconnected.
 */
#include "tlsloopbackserver.h"

#include <QSslSocket>

TlsLoopbackServer::TlsLoopbackServer(const QSslCertificate &certificate, const QSslKey &key, QObject *parent)
    : QTcpServer(parent)
    , m_certificate(certificate)
    , m_key(key)
{
}

void TlsLoopbackServer::incomingConnection(qintptr socketDescriptor)
{
    auto *socket = new QSslSocket(this);
    // If the descriptor cannot be adopted, the connection is dropped without being counted.
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), socket,
            [socket](const QList<QSslError> &) { socket->ignoreSslErrors(); });
    connect(socket, &QSslSocket::readyRead, this, [this, socket] {
        const QByteArray data = socket->readAll();
        // Only a read that contains the blank line ending the headers is counted and answered.
        if (!data.contains("\r\n\r\n"))
            return;
        ++m_requests;
        const QByteArray body = "<html><head><title>secure</title></head><body>secure</body></html>";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Connection: close and the disconnect mark the end of the reply; the disconnected signal
        // then deletes the socket.
        socket->disconnectFromHost();
    });
    socket->startServerEncryption();
}
