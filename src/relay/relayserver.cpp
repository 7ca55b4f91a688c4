/*
 * Accepts loopback connections, reads each one's HTTP request head without consuming it, and turns
 * away any request that lacks the secret, a whole WebSocket handshake, an allowed origin or
 * destination, or room under the per-origin limit. An accepted request moves through three stages.
 * First it sits in m_waiting while its request has not arrived, then in m_pending while its game
 * server is looked up and connected, then in m_upgrading while m_upgrader finishes the handshake.
 * At the end it becomes a RelayConnection. One timer, a child of the client socket, bounds each of
 * those stages in turn. m_perOrigin is raised once in lookUpServer and lowered by release on every
 * path that ends the attempt or the connection.
 */
#include "relay/relayserver.h"

#include "relay/relayconnection.h"

#include <QDebug>
#include <QHostAddress>
#include <QHostInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

// A WebSocket request is a few hundred bytes; anything longer is not one of the player's.
constexpr int kMaxRequestBytes = 8192;
// The player sends its whole request at once; a connection that has not within this time is not
// the player's.
constexpr int kRequestTimeoutMs = 2000;
// Connections whose request is not complete yet: any local program can open them, so they are
// held at this many at most, the oldest let go for a new one.
constexpr int kMaxWaitingConnections = 32;
// From the game server's connection to the completed WebSocket handshake.
constexpr int kHandshakeTimeoutMs = 10000;
// Names the per-client timer so lookUpServer can find the one onIncoming created and reuse it for
// the later stages.
const QString kRequestTimerName = QStringLiteral("relayRequestTimer");

// valid only means the request line and path had the expected shape; a host that fails the name
// check or an out-of-range port still leaves it true, for the later checks to deal with.
struct Request
{
    QByteArray secret;
    QString host;
    quint16 port = 0;
    QString origin;
    bool valid = false;
    bool webSocketHandshake = false;
};

// Matches a comma-separated header value token by token, trimmed and case-blind: "keep-alive,
// Upgrade" contains "upgrade".
bool hasToken(const QByteArray &value, const QByteArray &token)
{
    for (const QByteArray &part : value.split(',')) {
        if (part.trimmed().toLower() == token)
            return true;
    }
    return false;
}

// GET /<secret>/<host>/<port> HTTP/1.1, its Origin header and whether it is a whole WebSocket
// handshake (RFC 6455, 4.2.1).
Request parseRequest(const QByteArray &head)
{
    Request request;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // Anything but a three-part GET line comes back with valid and webSocketHandshake both false.
    if (requestLine.size() != 3 || requestLine.at(0) != "GET" || !requestLine.at(2).startsWith("HTTP/1."))
        return request;
    QByteArray upgrade, connection, key, version;
    bool hasHost = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "origin")
            request.origin = QString::fromLatin1(value);
        else if (name == "upgrade")
            upgrade = value;
        else if (name == "connection")
            connection = value;
        else if (name == "sec-websocket-key")
            key = value;
        else if (name == "sec-websocket-version")
            version = value;
        else if (name == "host")
            hasHost = true;
    }
    // Needs HTTP/1.1 with a Host header, Upgrade holding websocket, Connection holding upgrade,
    // version 13 and a key that decodes to exactly 16 bytes; it is judged before the path, so a
    // request with a bad path still reports it.
    request.webSocketHandshake = requestLine.at(2) == "HTTP/1.1" && hasHost && hasToken(upgrade, "websocket")
        && hasToken(connection, "upgrade") && version == "13"
        && QByteArray::fromBase64(key, QByteArray::AbortOnBase64DecodingErrors).size() == 16;
    // For "/k/example.org/443" the split gives "", "k", "example.org", "443": four parts with an
    // empty first one; any other count, such as a missing port, leaves valid false.
    const QList<QByteArray> parts = requestLine.at(1).split('/');
    if (parts.size() != 4 || !parts.at(0).isEmpty())
        return request;
    request.secret = parts.at(1);
    // Percent-decoded and lower-cased, so "Example%2Eorg" becomes "example.org".
    request.host = QString::fromLatin1(QByteArray::fromPercentEncoding(parts.at(2))).toLower();
    // A host name (or address) and nothing else: what is logged of it stays one plain line.
    static const QRegularExpression hostName(QStringLiteral("^[a-z0-9.:\\[\\]-]{1,253}$"));
    if (!hostName.match(request.host).hasMatch())
        request.host = QStringLiteral("(not a host name)");
    bool ok = false;
    const uint port = parts.at(3).toUInt(&ok);
    // A non-number, or anything from 65536 up such as "70000", becomes port 0.
    request.port = ok && port < 65536 ? quint16(port) : 0;
    request.valid = true;
    return request;
}

// Compares every byte, so that the time taken says nothing about how much of a guess was right.
bool sameSecret(const QByteArray &given, const QByteArray &secret)
{
    if (given.size() != secret.size())
        return false;
    // Differences are ORed together: "ab" against "ac" leaves 'b'^'c' = 1, so the result is false
    // after as many steps as a full match takes.
    unsigned char difference = 0;
    for (int i = 0; i < secret.size(); ++i)
        difference |= static_cast<unsigned char>(given.at(i) ^ secret.at(i));
    // An empty secret never matches, even an empty given value.
    return difference == 0 && !secret.isEmpty();
}

// Gives "host:port" with the host cut to 100 characters, e.g. "example.org:443".
QString describe(const QString &host, quint16 port)
{
    // Host names from the request are logged short and quoted by the caller.
    return host.left(100) + QLatin1Char(':') + QString::number(port);
}

} // namespace

// m_listener accepts the raw TCP connections; m_upgrader completes handshakes on sockets handed to
// it in onServerConnected and reports them to onUpgraded.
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
    // Aborts waiting and pending clients and their game server sockets before the server goes.
    closeAll();
}

quint16 RelayServer::listen()
{
    // Port 0 lets the system pick a free port; a second call while listening returns the same
    // port.
    if (!m_listener->isListening() && !m_listener->listen(QHostAddress::LocalHost, 0)) {
        qWarning().noquote() << "Socket relay: cannot listen on the loopback interface:" << m_listener->errorString();
        return 0;
    }
    return m_listener->serverPort();
}

void RelayServer::closeAll()
{
    // Open relays are closed first; then every client still waiting for its request or its game
    // server is forgotten, which releases its origin count and drops any server socket, before it
    // is aborted.
    for (RelayConnection *connection : findChildren<RelayConnection *>(QString(), Qt::FindDirectChildrenOnly))
        connection->close();
    const QList<QTcpSocket *> clients = m_pending.keys() + m_waiting;
    // Emptied up front so the destroyed handlers of these sockets find nothing left to remove.
    m_waiting.clear();
    for (QTcpSocket *client : clients) {
        forget(client);
        client->abort();
        client->deleteLater();
    }
}

void RelayServer::onIncoming()
{
    while (QTcpSocket *client = m_listener->nextPendingConnection()) {
        // A 33rd waiting connection pushes out the oldest, so the list holds at most 32; the
        // warning is logged once until the list empties again and stopWaiting clears
        // m_waitingFull.
        if (m_waiting.size() >= kMaxWaitingConnections) {
            if (!m_waitingFull)
                qWarning().noquote() << "Socket relay: more than" << kMaxWaitingConnections
                                     << "connections without a request; letting the oldest go";
            m_waitingFull = true;
            QTcpSocket *oldest = m_waiting.takeFirst();
            oldest->abort();
            oldest->deleteLater();
        }
        m_waiting.append(client);
        ++m_accepted;
        if (m_waiting.size() > m_peakWaiting.load())
            m_peakWaiting = int(m_waiting.size());
        // A child of the client, so it dies with it; in this stage it aborts a client that has not
        // sent a whole request within 2 seconds.
        auto *timer = new QTimer(client);
        timer->setObjectName(kRequestTimerName);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, client, &QTcpSocket::abort);
        timer->start(kRequestTimeoutMs);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { readRequest(client); });
        // Any end of the client, refused or aborted, deletes it, and its destroyed signal removes
        // it from m_waiting and from whichever later stage holds it.
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QObject::destroyed, this, [this, client] {
            stopWaiting(client);
            forget(client);
        });
    }
}

void RelayServer::stopWaiting(QTcpSocket *client)
{
    m_waiting.removeOne(client);
    if (m_waiting.isEmpty())
        m_waitingFull = false;
}

void RelayServer::readRequest(QTcpSocket *client)
{
    // peek leaves the bytes in the socket so m_upgrader can read the same handshake later; each
    // readyRead re-reads from the start, up to 8192 bytes.
    const QByteArray head = client->peek(kMaxRequestBytes);
    const int end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        // No blank line yet: below 8192 bytes it waits for more data or the timer; at 8192 the
        // head cannot fit and is refused.
        if (head.size() >= kMaxRequestBytes)
            refuse(client, "431 Request Header Fields Too Large", QString(), QStringLiteral("a request too long"));
        return;
    }
    // The request stays in the socket for the WebSocket handshake; this end reads no more of it.
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);
    // Leaving m_waiting here, before any check, frees a slot whether the request is refused or
    // goes on.
    stopWaiting(client);
    const Request request = parseRequest(head.left(end));
    // The secret is checked before anything else in the request is used, so a request without it
    // logs no host.
    if (!request.valid || !sameSecret(request.secret, m_secret)) {
        refuse(client, "403 Forbidden", QString(), QStringLiteral("a request without the relay's key"));
        return;
    }
    const QString what = describe(request.host, request.port);
    if (!request.webSocketHandshake) {
        refuse(client, "400 Bad Request", what, QStringLiteral("not a WebSocket handshake"));
        return;
    }
    const QString origin = RelayPolicy::normalisedOrigin(request.origin);
    if (!m_policy.allowsOrigin(origin)) {
        refuse(client, "403 Forbidden", what,
               QStringLiteral("the page %1 is not of the game site").arg(request.origin.isEmpty() ? QStringLiteral("(none)") : request.origin.left(200)));
        return;
    }
    if (!m_policy.allowsDestination(request.host, request.port)) {
        refuse(client, "403 Forbidden", what, QStringLiteral("not a game server the content may reach"));
        return;
    }
    // m_perOrigin counts this origin's connections from lookup until release, pending, upgrading
    // and open alike, under the normalised origin.
    if (m_perOrigin.value(origin) >= m_policy.maxConnectionsPerOrigin()) {
        refuse(client, "429 Too Many Requests", what,
               QStringLiteral("%1 already has %2 connections").arg(origin).arg(m_policy.maxConnectionsPerOrigin()));
        return;
    }
    lookUpServer(client, origin, request.host, request.port);
}

void RelayServer::refuse(QTcpSocket *client, const QByteArray &status, const QString &what, const QString &why)
{
    // Counts and logs the refusal, sends a bodiless HTTP status and closes; the disconnected
    // signal then deletes the client.
    ++m_refusals;
    qWarning().noquote() << "Socket relay: refused" << (what.isEmpty() ? QStringLiteral("a connection") : what) << "-" << why;
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);
    client->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    client->disconnectFromHost();
}

void RelayServer::lookUpServer(QTcpSocket *client, const QString &origin, const QString &host, quint16 port)
{
    // Taken before the lookup, so every later failure path must call release.
    ++m_perOrigin[origin];
    Pending pending;
    pending.origin = origin;
    pending.destination = describe(host, port);
    pending.port = port;
    // The client's request timer now waits for the game server: its name and its connection.
    pending.timer = client->findChild<QTimer *>(kRequestTimerName, Qt::FindDirectChildrenOnly);
    if (pending.timer) {
        // Dropping the request-stage abort leaves the same timer ending only in onServerFailed,
        // after connectTimeoutMs.
        pending.timer->disconnect();
        connect(pending.timer, &QTimer::timeout, this,
                [this, client] { onServerFailed(client, QStringLiteral("no answer in time")); });
        pending.timer->start(m_policy.connectTimeoutMs());
    }
    // The relay looks the name up itself and connects to the very address it checked: the
    // engine's lookup, or a second one, may give another.
    m_pending.insert(client, pending);
    const int lookupId = QHostInfo::lookupHost(host, this, [this, client](const QHostInfo &info) { onLookedUp(client, info); });
    // Looked up again after lookupHost: if the callback has already removed the entry or made a
    // server socket, there is no running lookup whose id is worth keeping.
    auto it = m_pending.find(client);
    if (it != m_pending.end() && !it->server)
        it->lookupId = lookupId;
}

void RelayServer::onLookedUp(QTcpSocket *client, const QHostInfo &info)
{
    auto it = m_pending.find(client);
    // A missing entry or an existing server socket means the client went away or this result was
    // already handled.
    if (it == m_pending.end() || it->server)
        return;
    // Cleared so a later onServerFailed or forget does not abort a finished lookup.
    it->lookupId = -1;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        onServerFailed(client, QStringLiteral("the name cannot be resolved"));
        return;
    }
    QHostAddress checked;
    QHostAddress refused;
    // The first allowed address is used and the first refused one is kept only for the log: with A
    // refused and B allowed, the relay connects to B.
    for (const QHostAddress &address : info.addresses()) {
        if (m_policy.allowsAddress(address)) {
            checked = address;
            break;
        }
        if (refused.isNull())
            refused = address;
    }
    if (checked.isNull()) {
        // Copied and erased before refuse, and the timer stopped, so neither the timer nor forget
        // acts on this client again.
        const Pending pending = it.value();
        m_pending.erase(it);
        if (pending.timer)
            pending.timer->stop();
        release(pending.origin);
        refuse(client, "403 Forbidden", pending.destination,
               QStringLiteral("its address %1 is in the %2 range, not a game server's")
                   .arg(refused.toString(), RelayPolicy::restrictedRange(refused)));
        return;
    }
    ++m_serverConnects;
    auto *server = new QTcpSocket(this);
    // What the game server says before the page's WebSocket is open waits here, bounded.
    server->setReadBufferSize(16 * 1024);
    // Storing the socket, a QPointer cleared if it is deleted, marks the lookup as done for
    // onLookedUp and tells the later stages whether there is a server to hand on or drop.
    it->server = server;
    connect(server, &QTcpSocket::connected, this, [this, client] { onServerConnected(client); });
    // Only errors before the connection is up count as a failed connect.
    connect(server, &QTcpSocket::errorOccurred, this, [this, client, server] {
        if (server->state() != QAbstractSocket::ConnectedState)
            onServerFailed(client, server->errorString());
    });
    // Connects to the checked address, not the name, on the port from the request.
    server->connectToHost(checked, it->port);
}

void RelayServer::onServerConnected(QTcpSocket *client)
{
    auto it = m_pending.find(client);
    // No entry means the client was already dropped or failed.
    if (it == m_pending.end())
        return;
    Pending pending = it.value();
    m_pending.erase(it);
    if (pending.timer)
        pending.timer->stop();
    // Drops every slot of this object on the server socket, so the connect-stage error handler no
    // longer calls onServerFailed.
    disconnect(pending.server, nullptr, this, nullptr);
    // The socket belongs to the WebSocket from here on; a handshake that does not complete in
    // time lets the game server go.
    disconnect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    if (pending.timer) {
        pending.timer->disconnect();
        // If the handshake is not done within 10 seconds, forget finds the client in m_upgrading
        // and aborts its game server; forget does not touch the client socket.
        connect(pending.timer, &QTimer::timeout, this, [this, client] { forget(client); });
        pending.timer->start(kHandshakeTimeoutMs);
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
    if (pending.lookupId >= 0)
        QHostInfo::abortHostLookup(pending.lookupId);
    if (pending.server) {
        pending.server->abort();
        pending.server->deleteLater();
    }
    release(pending.origin);
    // The 502 tells the player the game server could not be reached; the socket is deleted once it
    // disconnects.
    client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    client->disconnectFromHost();
}

void RelayServer::onUpgraded()
{
    while (QWebSocket *page = m_upgrader->nextPendingConnection()) {
        auto it = m_upgrading.find(page->peerPort());
        // A socket without an m_upgrading entry, or whose game server socket has since been
        // deleted, is aborted rather than relayed.
        if (it == m_upgrading.end() || !it.value().second.server) {
            page->abort();
            page->deleteLater();
            continue;
        }
        const Pending pending = it.value().second;
        m_upgrading.erase(it);
        // Takes over page and game server with the policy's buffer cap; its finished signal lowers
        // m_open and releases the origin slot held since lookUpServer.
        auto *connection = new RelayConnection(page, pending.server, m_policy.bufferCap(), pending.destination, this);
        connection->setBufferReport([this](qint64 bytes) {
            qint64 peak = m_peakBuffered.load();
            // compare_exchange_weak reloads peak when it fails, so the loop ends once bytes is not
            // above the stored peak or the store succeeds; a report of 5000 after a peak of 8000
            // changes nothing.
            while (bytes > peak && !m_peakBuffered.compare_exchange_weak(peak, bytes)) {
            }
        });
        ++m_open;
        // Copied into the lambda because pending goes out of scope.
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
        if (pending.lookupId >= 0)
            QHostInfo::abortHostLookup(pending.lookupId);
        if (pending.server) {
            pending.server->abort();
            pending.server->deleteLater();
        }
        release(pending.origin);
        return;
    }
    // Otherwise the client may be mid-handshake; m_upgrading is keyed by port, so it is searched
    // by value.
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
    // Entries that fall to zero are removed, so m_perOrigin holds only origins with live attempts
    // or connections.
    if (it != m_perOrigin.end() && --it.value() <= 0)
        m_perOrigin.erase(it);
}
