#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

// An HTTPS server on 127.0.0.1 with a given (self-signed) certificate. Every request that gets
// through the handshake is counted and answered with a small page.
class TlsLoopbackServer : public QTcpServer
{
    Q_OBJECT
public:
    TlsLoopbackServer(const QSslCertificate &certificate, const QSslKey &key, QObject *parent = nullptr);

    int requestCount() const { return m_requests; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
    int m_requests = 0;
};
