#include "relay/relayserver.h"

#include "relay/relayconnection.h"

#include <QDebug>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

// A WebSocket request is a few hundred bytes; anything longer is not one of the player's.
constexpr int kMaxRequestBytes = 8192;
constexpr int kRequestTimeoutMs = 10000;
const QString kRequestTimerName = QStringLiteral("relayRequestTimer");

struct Request
{
    QByteArray secret;
    QString host;
    quint16 port = 0;
    QString origin;
    bool valid = false;
};

// GET /<secret>/<host>/<port> HTTP/1.1, and its Origin header.
Request parseRequest(const QByteArray &head)
{
    Request request;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine.at(0) != "GET" || !requestLine.at(2).startsWith("HTTP/1."))
        return request;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "origin")
            request.origin = QString::fromLatin1(line.mid(colon + 1).trimmed());
    }
    const QList<QByteArray> parts = requestLine.at(1).split('/');
    if (parts.size() != 4 || !parts.at(0).isEmpty())
        return request;
    request.secret = parts.at(1);
    request.host = QString::fromLatin1(QByteArray::fromPercentEncoding(parts.at(2))).toLower();
    // A host name (or address) and nothing else: what is logged of it stays one plain line.
    static const QRegularExpression hostName(QStringLiteral("^[a-z0-9.:\\[\\]-]{1,253}$"));
    if (!hostName.match(request.host).hasMatch())
        request.host = QStringLiteral("(not a host name)");
    bool ok = false;
    const uint port = parts.at(3).toUInt(&ok);
    request.port = ok && port < 65536 ? quint16(port) : 0;
    request.valid = true;
    return request;
}

// Compares every byte, so that the time taken says nothing about how much of a guess was right.
bool sameSecret(const QByteArray &given, const QByteArray &secret)
{
    if (given.size() != secret.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < secret.size(); ++i)
        difference |= static_cast<unsigned char>(given.at(i) ^ secret.at(i));
    return difference == 0 && !secret.isEmpty();
}

QString describe(const QString &host, quint16 port)
{
    // Host names from the request are logged short and quoted by the caller.
    return host.left(100) + QLatin1Char(':') + QString::number(port);
}

} // namespace

RelayServer::RelayServer(const RelayPolicy &policy, const QByteArray &secret, QObject *parent)
    : QObject(parent)
    , m_policy(policy)
    , m_secret(secret)
    , m_listener(new QTcpServer(this))
    , m_upgrader(new QWebSocketServer(QStringLiteral("launcher"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_listener, &QTcpServer::newConnection, this, &RelayServer::onIncoming);
    connect(m_upgrader, &QWebSocketServer::newConnection, this, &RelayServer::onUpgraded);
}

RelayServer::~RelayServer()
{
    closeAll();
}

quint16 RelayServer::listen()
{
    if (!m_listener->isListening() && !m_listener->listen(QHostAddress::LocalHost, 0)) {
        qWarning().noquote() << "Socket relay: cannot listen on the loopback interface:" << m_listener->errorString();
        return 0;
    }
    return m_listener->serverPort();
}

void RelayServer::closeAll()
{
    for (RelayConnection *connection : findChildren<RelayConnection *>(QString(), Qt::FindDirectChildrenOnly))
        connection->close();
    const QList<QTcpSocket *> clients = m_pending.keys();
    for (QTcpSocket *client : clients) {
        forget(client);
        client->abort();
        client->deleteLater();
    }
}

void RelayServer::onIncoming()
{
    while (QTcpSocket *client = m_listener->nextPendingConnection()) {
        auto *timer = new QTimer(client);
        timer->setObjectName(kRequestTimerName);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, client, &QTcpSocket::abort);
        timer->start(kRequestTimeoutMs);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { readRequest(client); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QObject::destroyed, this, [this, client] { forget(client); });
    }
}

void RelayServer::readRequest(QTcpSocket *client)
{
    const QByteArray head = client->peek(kMaxRequestBytes);
    const int end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() >= kMaxRequestBytes)
            refuse(client, "431 Request Header Fields Too Large", QString(), QStringLiteral("a request too long"));
        return;
    }
    // The request stays in the socket for the WebSocket handshake; this end reads no more of it.
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);
    const Request request = parseRequest(head.left(end));
    if (!request.valid || !sameSecret(request.secret, m_secret)) {
        refuse(client, "403 Forbidden", QString(), QStringLiteral("a request without the relay's key"));
        return;
    }
    const QString what = describe(request.host, request.port);
    if (!m_policy.allowsOrigin(request.origin)) {
        refuse(client, "403 Forbidden", what,
               QStringLiteral("the page %1 is not of the game site").arg(request.origin.isEmpty() ? QStringLiteral("(none)") : request.origin.left(200)));
        return;
    }
    if (!m_policy.allowsDestination(request.host, request.port)) {
        refuse(client, "403 Forbidden", what, QStringLiteral("not a game server the content may reach"));
        return;
    }
    if (m_perOrigin.value(request.origin) >= m_policy.maxConnectionsPerOrigin()) {
        refuse(client, "429 Too Many Requests", what,
               QStringLiteral("%1 already has %2 connections").arg(request.origin).arg(m_policy.maxConnectionsPerOrigin()));
        return;
    }
    connectServer(client, request.origin, request.host, request.port);
}

void RelayServer::refuse(QTcpSocket *client, const QByteArray &status, const QString &what, const QString &why)
{
    ++m_refusals;
    qWarning().noquote() << "Socket relay: refused" << (what.isEmpty() ? QStringLiteral("a connection") : what) << "-" << why;
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);
    client->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    client->disconnectFromHost();
}

void RelayServer::connectServer(QTcpSocket *client, const QString &origin, const QString &host, quint16 port)
{
    ++m_perOrigin[origin];
    ++m_serverConnects;
    Pending pending;
    pending.origin = origin;
    pending.destination = describe(host, port);
    auto *server = new QTcpSocket(this);
    // What the game server says before the page's WebSocket is open waits here, bounded.
    server->setReadBufferSize(16 * 1024);
    pending.server = server;
    // The client's request timer now waits for the game server.
    pending.timer = client->findChild<QTimer *>(kRequestTimerName, Qt::FindDirectChildrenOnly);
    if (pending.timer) {
        pending.timer->disconnect();
        connect(pending.timer, &QTimer::timeout, this,
                [this, client] { onServerFailed(client, QStringLiteral("no answer in time")); });
        pending.timer->start(m_policy.connectTimeoutMs());
    }
    m_pending.insert(client, pending);
    connect(server, &QTcpSocket::connected, this, [this, client] { onServerConnected(client); });
    connect(server, &QTcpSocket::errorOccurred, this, [this, client, server] {
        if (server->state() != QAbstractSocket::ConnectedState)
            onServerFailed(client, server->errorString());
    });
    server->connectToHost(host, port);
}

void RelayServer::onServerConnected(QTcpSocket *client)
{
    auto it = m_pending.find(client);
    if (it == m_pending.end())
        return;
    Pending pending = it.value();
    m_pending.erase(it);
    if (pending.timer)
        pending.timer->stop();
    disconnect(pending.server, nullptr, this, nullptr);
    // The socket belongs to the WebSocket from here on; a handshake that does not complete in
    // time lets the game server go.
    disconnect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    if (pending.timer) {
        pending.timer->disconnect();
        connect(pending.timer, &QTimer::timeout, this, [this, client] { forget(client); });
        pending.timer->start(kRequestTimeoutMs);
    }
    // Until the game server is there, the content's WebSocket is not open: a connection that
    // fails is a failed connect for the movie, as it was in Flash.
    m_upgrading.insert(client->peerPort(), qMakePair(client, pending));
    m_upgrader->handleConnection(client);
}

void RelayServer::onServerFailed(QTcpSocket *client, const QString &why)
{
    auto it = m_pending.find(client);
    if (it == m_pending.end())
        return;
    const Pending pending = it.value();
    m_pending.erase(it);
    qWarning().noquote() << "Socket relay: cannot reach" << pending.destination << "-" << why;
    if (pending.server) {
        pending.server->abort();
        pending.server->deleteLater();
    }
    release(pending.origin);
    client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    client->disconnectFromHost();
}

void RelayServer::onUpgraded()
{
    while (QWebSocket *page = m_upgrader->nextPendingConnection()) {
        auto it = m_upgrading.find(page->peerPort());
        if (it == m_upgrading.end() || !it.value().second.server) {
            page->abort();
            page->deleteLater();
            continue;
        }
        const Pending pending = it.value().second;
        m_upgrading.erase(it);
        auto *connection = new RelayConnection(page, pending.server, m_policy.bufferCap(), pending.destination, this);
        connection->setBufferReport([this](qint64 bytes) {
            qint64 peak = m_peakBuffered.load();
            while (bytes > peak && !m_peakBuffered.compare_exchange_weak(peak, bytes)) {
            }
        });
        ++m_open;
        const QString origin = pending.origin;
        connect(connection, &RelayConnection::finished, this, [this, origin] {
            --m_open;
            release(origin);
        });
    }
}

void RelayServer::forget(QTcpSocket *client)
{
    // A client that went away while its game server was being reached, or whose WebSocket
    // handshake failed.
    auto it = m_pending.find(client);
    if (it != m_pending.end()) {
        const Pending pending = it.value();
        m_pending.erase(it);
        if (pending.server) {
            pending.server->abort();
            pending.server->deleteLater();
        }
        release(pending.origin);
        return;
    }
    for (auto upgrading = m_upgrading.begin(); upgrading != m_upgrading.end(); ++upgrading) {
        if (upgrading.value().first != client)
            continue;
        const Pending pending = upgrading.value().second;
        m_upgrading.erase(upgrading);
        if (pending.server) {
            pending.server->abort();
            pending.server->deleteLater();
        }
        release(pending.origin);
        return;
    }
}

void RelayServer::release(const QString &origin)
{
    auto it = m_perOrigin.find(origin);
    if (it != m_perOrigin.end() && --it.value() <= 0)
        m_perOrigin.erase(it);
}
