/*
 * Makes a self-signed certificate and key by running the openssl command line, then serves HTTPS
 * on each accepted socket. Every connection gets its own QSslSocket that encrypts with that
 * identity. Once a read holds a whole request header, the server counts the request, answers with
 * the stored page and closes the connection. Identity keeps apart a machine that cannot do TLS at
 * all (unsupported) and an attempt that failed (error).
 */
#include "tlsloopbackserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslSocket>

TlsLoopbackServer::Identity TlsLoopbackServer::makeIdentity(const QString &folder)
{
    Identity identity;
    if (!QSslSocket::supportsSsl()) {
        identity.unsupported = QStringLiteral("Qt has no TLS backend here");
        return identity;
    }
    const QString keyPath = QDir(folder).filePath(QStringLiteral("key.pem"));
    const QString certificatePath = QDir(folder).filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    // -nodes writes the key without a passphrase so that QSslKey can read it, and -days 1 is
    // enough for one test run.
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                   "-keyout", keyPath, "-out", certificatePath});
    if (!openssl.waitForStarted(5000)) {
        identity.unsupported = QStringLiteral("openssl is not available to make a self-signed certificate");
        return identity;
    }
    // A timeout, a crash or a non-zero exit all count as failure and report openssl's error
    // output.
    if (!openssl.waitForFinished(20000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        identity.error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
        return identity;
    }
    QFile certificateFile(certificatePath);
    QFile keyFile(keyPath);
    if (certificateFile.open(QIODevice::ReadOnly))
        identity.certificate = QSslCertificate(&certificateFile, QSsl::Pem);
    if (keyFile.open(QIODevice::ReadOnly))
        identity.key = QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem);
    // A file that opened but did not parse also leaves a null certificate or key, so it is
    // reported the same way.
    if (identity.certificate.isNull() || identity.key.isNull())
        identity.error = QStringLiteral("openssl's certificate or key cannot be read");
    return identity;
}

TlsLoopbackServer::TlsLoopbackServer(const Identity &identity, QObject *parent)
    : QTcpServer(parent)
    , m_certificate(identity.certificate)
    , m_key(identity.key)
{
}

void TlsLoopbackServer::incomingConnection(qintptr socketDescriptor)
{
    auto *socket = new QSslSocket(this);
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
        // A request is answered only when one read holds the blank line that ends the headers.
        if (!data.contains("\r\n\r\n"))
            return;
        ++m_requests;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(m_page.size()) + "\r\n\r\n" + m_page);
        socket->disconnectFromHost();
    });
    // The socket's handlers are all connected before the handshake starts, so none of its signals
    // are missed.
    socket->startServerEncryption();
}
