/*
 * Owns the relay's worker thread and its RelayServer, and builds the WebSocket addresses the
 * player is given. start creates the server, moves it to the thread and has it listen there,
 * waiting for the port; a port of 0 means not running. The secret is made once per instance and
 * goes into every address's path. Other calls reach the server either by blocking invocation on
 * its thread or through its atomic figures.
 */
#include "relay/socketrelay.h"

#include "relay/relayserver.h"

#include <QJsonObject>
#include <QRandomGenerator>

namespace {

// Eight 32-bit words from the system generator make 32 bytes, which base64url without padding
// turns into 43 characters that stand in a URL path unescaped.
QByteArray freshSecret()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), sizeof(words))
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

SocketRelay::SocketRelay(const RelayPolicy &policy, QObject *parent)
    : QObject(parent)
    , m_policy(policy)
    , m_secret(freshSecret())
{
    m_thread.setObjectName(QStringLiteral("socket relay"));
}

SocketRelay::~SocketRelay()
{
    if (m_server) {
        RelayServer *server = m_server;
        m_server = nullptr;
        // The server and its sockets live on m_thread, so it is deleted there, with this thread
        // waiting, before the thread is stopped.
        QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    }
    m_thread.quit();
    m_thread.wait();
}

bool SocketRelay::start()
{
    // A second call returns the first call's outcome without retrying.
    if (m_server)
        return isRunning();
    // The thread must run before the blocking invocation below, or listen would have no event loop
    // to run in and the call would never return.
    m_thread.start();
    m_server = new RelayServer(m_policy, m_secret);
    m_server->moveToThread(&m_thread);
    quint16 port = 0;
    // Blocks until listen has run on the relay thread and handed back its port.
    QMetaObject::invokeMethod(m_server, &RelayServer::listen, Qt::BlockingQueuedConnection, &port);
    m_port = port;
    return isRunning();
}

QUrl SocketRelay::address(const QString &host, quint16 port) const
{
    if (!isRunning())
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    url.setPath(QLatin1Char('/') + QString::fromLatin1(m_secret) + QLatin1Char('/') + host + QLatin1Char('/')
                + QString::number(port));
    return url;
}

QJsonArray SocketRelay::proxyEntries() const
{
    QJsonArray entries;
    if (!isRunning())
        return entries;
    // One entry per host and port pair: two hosts and three ports give six entries.
    for (const QString &host : m_policy.hosts()) {
        for (quint16 port : m_policy.ports()) {
            entries.append(QJsonObject{{QStringLiteral("host"), host},
                                       {QStringLiteral("port"), int(port)},
                                       {QStringLiteral("proxyUrl"), address(host, port).toString(QUrl::FullyEncoded)}});
        }
    }
    return entries;
}

void SocketRelay::closeAll()
{
    if (m_server)
        QMetaObject::invokeMethod(m_server, &RelayServer::closeAll, Qt::BlockingQueuedConnection);
}

int SocketRelay::openConnections() const
{
    // Read straight from the server's atomics on this thread; 0 before start.
    return m_server ? m_server->openConnections() : 0;
}

int SocketRelay::serverConnects() const
{
    return m_server ? m_server->serverConnects() : 0;
}

int SocketRelay::refusals() const
{
    return m_server ? m_server->refusals() : 0;
}

qint64 SocketRelay::peakBufferedBytes() const
{
    return m_server ? m_server->peakBufferedBytes() : 0;
}

int SocketRelay::acceptedConnections() const
{
    return m_server ? m_server->acceptedConnections() : 0;
}

int SocketRelay::peakWaitingConnections() const
{
    return m_server ? m_server->peakWaitingConnections() : 0;
}
