#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

// An HTTPS server on 127.0.0.1 with a given (self-signed) certificate. Every request that gets
// through the handshake is counted and answered with the same page.
class TlsLoopbackServer : public QTcpServer
{
    Q_OBJECT
public:
    struct Identity
    {
        QSslCertificate certificate;
        QSslKey key;
        QString unsupported;  // why this machine cannot serve https at all (a reason to skip)
        QString error;        // why making one failed
    };
    // A fresh certificate for 127.0.0.1 and its key, made by openssl in the given folder.
    static Identity makeIdentity(const QString &folder);

    explicit TlsLoopbackServer(const Identity &identity, QObject *parent = nullptr);

    void setPage(const QByteArray &html) { m_page = html; }
    int requestCount() const { return m_requests; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
    QByteArray m_page = "<html><head><title>secure</title></head><body>secure</body></html>";
    int m_requests = 0;
};
