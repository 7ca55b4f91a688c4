/*
 * Tests the socket relay that lets a page's WebSocket reach a game server over plain TCP.
 * RelayPolicy's rules for destinations, resolved addresses, origins and origin spellings are
 * checked directly as functions. SocketRelay is started through startRelay for the loopbackScope
 * site and runs against GameServer instances that echo, close, stay silent, flood or stop reading.
 * Pages are QWebSocket clients wrapped in PageSocket, or raw QTcpSockets that send a hand-written
 * handshake when a test must control exactly what is sent or read. Each relay test checks the
 * relay's counters and, through LogCapture, what it logged, so a refused request is shown never to
 * reach a server.
 */
#include "relay/relaypolicy.h"
#include "relay/socketrelay.h"
#include "siterules/gamesite.h"

#include "logcapture.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// The game site of these tests: pages at http://127.0.0.1:18000 and https://127.0.0.2:8443.
const QString kGameOrigin = QStringLiteral("http://127.0.0.1:18000");
// A second origin the site accepts as an exact entry; it lets tests show that each origin has its
// own share of connections.
const QString kSecondGameOrigin = QStringLiteral("https://127.0.0.2:8443");

GameSiteScope loopbackScope()
{
    GameSiteScope scope;
    scope.host = QStringLiteral("127.0.0.1");
    scope.port = 18000;
    scope.exactOrigins = QStringList{kSecondGameOrigin};
    return scope;
}

// A stand-in game server on 127.0.0.1 that counts the connections it gets and answers in one of
// a few ways.
class GameServer : public QObject
{
public:
    // Echo records and returns every byte; SayByeAndClose writes three bytes and then closes;
    // Silent accepts and does nothing; Flood keeps about kFloodBacklog bytes waiting to be sent;
    // NeverRead caps its read buffer and never reads.
    enum class Mode { Echo, SayByeAndClose, Silent, Flood, NeverRead };

    explicit GameServer(Mode mode)
        : m_mode(mode)
    {
        // Takes every pending connection in the loop, since one newConnection signal may stand for
        // several.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                accept(socket);
        });
    }
    // Port 0 lets the system pick a free port, which port() reads back.
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }
    // Counts the sockets still connected; an entry whose socket has been deleted reads as null
    // through QPointer and counts as closed.
    int open() const
    {
        int count = 0;
        for (const QTcpSocket *socket : m_sockets)
            count += socket && socket->state() == QAbstractSocket::ConnectedState;
        return count;
    }
    qint64 flooded() const { return m_flooded; }
    // The flood no longer leaves this end: everything between here and the page is full.
    bool floodBackedUp() const { return !m_sockets.isEmpty() && m_sockets.last() && m_sockets.last()->bytesToWrite() >= kFloodBacklog; }
    QByteArray received() const { return m_received; }

    // 1 MiB: Flood stops writing once this much waits in its socket, and floodBackedUp reports
    // true at that point.
    static constexpr qint64 kFloodBacklog = 1024 * 1024;

private:
    void accept(QTcpSocket *socket)
    {
        ++m_connections;
        m_sockets.append(socket);
        switch (m_mode) {
        case Mode::Echo:
            // The socket is the context object, so the connection ends when the socket is deleted
            // and the lambda never sees a deleted socket.
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray bytes = socket->readAll();
                m_received += bytes;
                socket->write(bytes);
            });
            break;
        case Mode::SayByeAndClose:
            socket->write("bye");
            // disconnectFromHost first writes out what is still pending, so "bye" reaches the
            // relay before the close, which serverThatClosesEndsThePageSocket relies on.
            socket->disconnectFromHost();
            break;
        case Mode::Silent:
            break;
        case Mode::Flood:
            // Refills after every write so the backlog stays near kFloodBacklog; from empty, 16
            // chunks of 64 KiB reach it.
            connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { flood(socket); });
            flood(socket);
            break;
        case Mode::NeverRead:
            // With the read buffer capped and nothing read, Qt stops taking data once 4096 bytes
            // are held, so the kernel buffers fill and the relay's writes to this server back up.
            socket->setReadBufferSize(4096);
            break;
        }
    }
    void flood(QTcpSocket *socket)
    {
        const QByteArray chunk(64 * 1024, 'f');
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < kFloodBacklog) {
            socket->write(chunk);
            m_flooded += chunk.size();
        }
    }

    Mode m_mode;
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    int m_connections = 0;
    qint64 m_flooded = 0;
    QByteArray m_received;
};

// A WebSocket client as a page's player would be, with the given Origin.
struct PageSocket
{
    // Each connection uses the socket as context; the lambdas capture this, so a PageSocket must
    // stay at one address while its socket lives.
    explicit PageSocket(const QString &origin)
        : socket(origin)
    {
        QObject::connect(&socket, &QWebSocket::connected, &socket, [this] { connected = true; });
        QObject::connect(&socket, &QWebSocket::disconnected, &socket, [this] { disconnected = true; });
        // Binary messages are appended, so received holds the whole stream in order whatever the
        // framing.
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived, &socket, [this](const QByteArray &bytes) { received += bytes; });
    }
    QWebSocket socket;
    bool connected = false;
    bool disconnected = false;
    QByteArray received;
};

// Replaces only the path and keeps the scheme, host and port of the relay address; tests use it to
// build paths with a missing, wrong or shortened key.
QUrl withPath(QUrl url, const QString &path)
{
    url.setPath(path);
    return url;
}

// A WebSocket handshake for the relay address, written by hand; headers as given, each with its
// line ending.
QByteArray handshake(const QUrl &address, quint16 relayPort, const QByteArray &headers)
{
    // The path is sent fully encoded as it would go on the wire, and the Origin is always
    // kGameOrigin, so any refusal comes from the path or the given headers.
    return "GET " + address.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\n"
           "Host: 127.0.0.1:" + QByteArray::number(relayPort) + "\r\n" + headers
           + "Origin: " + kGameOrigin.toLatin1() + "\r\n\r\n";
}

// A complete set of upgrade headers for WebSocket version 13; each other row of
// notAHandshakeIsRefusedBeforeConnecting removes or changes one of them.
const QByteArray kUpgradeHeaders = "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";

} // namespace

#ifdef Q_OS_UNIX
// A port on 127.0.0.1 that takes no more connections and does not refuse them either: its
// listening socket's queue is full and never taken from, so the system drops further connection
// attempts unanswered, as a game server behind a dropping firewall would.
class UnansweringPort
{
    // A copy would close the same descriptors a second time in its destructor.
    Q_DISABLE_COPY(UnansweringPort)

public:
    UnansweringPort()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The bind address has port 0, so the system picks one and getsockname reads it back; on
        // any failure the function returns early with the port still 0, which the test checks
        // before using it.
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_listener, 0) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // Fills the queue; connects that wait are as good as ones that got in.
        for (int i = 0; i < 2; ++i) {
            // Non-blocking, so connect returns at once even when the queue is full and the attempt
            // is left pending.
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (filler < 0)
                continue;
            m_fillers.append(filler);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), length);
        }
    }
    ~UnansweringPort()
    {
        // The fillers are closed before the listener.
        for (int filler : qAsConst(m_fillers))
            ::close(filler);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    QList<int> m_fillers;
    quint16 m_port = 0;
};
#endif

class TestSocketRelay : public QObject
{
    Q_OBJECT

private slots:
    void destinationRule_data();
    void destinationRule();
    void addressRule_data();
    void addressRule();
    void originRule_data();
    void originRule();
    void originSpellings_data();
    void originSpellings();
    void proxyEntriesNameTheGameServers();
    void refusedBeforeAnyConnection_data();
    void refusedBeforeAnyConnection();
    void nameOfARestrictedAddressIsRefused();
    void notAHandshakeIsRefusedBeforeConnecting_data();
    void notAHandshakeIsRefusedBeforeConnecting();
    void idleConnectionsAreCapped();
    void idleConnectionIsDroppedAfterTheDeadline();
    void relaysBothWays();
    void serverThatClosesEndsThePageSocket();
    void unreachableServerIsAFailedConnect_data();
    void unreachableServerIsAFailedConnect();
    void silentServerStaysUntilThePageCloses();
    void floodingServerIsHeldAtTheCap();
    void serverThatDoesNotReadEndsTheConnection();
    void connectionsPerOriginAreLimited();
    void endingTheRelayEndsItsConnections();

private:
    // Returns null when the relay cannot start, which every caller checks with QVERIFY; a time-out
    // of 0 keeps the policy's own connect time-out.
    std::unique_ptr<SocketRelay> startRelay(const QList<quint16> &ports, int connectTimeoutMs = 0);
};

std::unique_ptr<SocketRelay> TestSocketRelay::startRelay(const QList<quint16> &ports, int connectTimeoutMs)
{
    RelayPolicy policy(loopbackScope(), ports, QStringList());
    if (connectTimeoutMs > 0)
        policy.setConnectTimeoutMs(connectTimeoutMs);
    auto relay = std::make_unique<SocketRelay>(policy);
    if (!relay->start())
        return nullptr;
    return relay;
}

void TestSocketRelay::destinationRule_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("game host") << "www.corsairgale.com" << 9339 << true;
    QTest::newRow("game host, site's port") << "www.corsairgale.com" << 443 << true;
    QTest::newRow("bare domain") << "corsairgale.com" << 9339 << true;
    // Allowed only because it is named in the extra-host list of destinationRule; its unnamed
    // siblings in the next rows are refused.
    QTest::newRow("host the build adds") << "eu1.game.corsairgale.com" << 9339 << true;
    QTest::newRow("letter case") << "EU1.Game.CorsairGale.com" << 9339 << true;
    // Any name of the domain could have a record that points anywhere.
    QTest::newRow("unnamed subdomain") << "eu2.game.corsairgale.com" << 9339 << false;
    QTest::newRow("unnamed subdomain of the game host") << "x.www.corsairgale.com" << 9339 << false;
    // destinationRule allows only ports 443 and 9339.
    QTest::newRow("port not allowed") << "www.corsairgale.com" << 22 << false;
    QTest::newRow("other domain") << "corsairgale.net" << 9339 << false;
    // The domain has to match whole labels at the end of the name; as a prefix, or as the tail of
    // a longer label, it does not count.
    QTest::newRow("domain as a prefix") << "corsairgale.com.evil.net" << 9339 << false;
    QTest::newRow("domain as a suffix of a label") << "evilcorsairgale.com" << 9339 << false;
    QTest::newRow("loopback") << "127.0.0.1" << 9339 << false;
    QTest::newRow("localhost") << "localhost" << 9339 << false;
    // An exact origin lets a page in, but does not make its host a destination.
    QTest::newRow("beta host (an origin, not a host)") << "dev.veltrix-internal.net" << 9339 << false;
    QTest::newRow("empty") << "" << 9339 << false;
}

void TestSocketRelay::destinationRule()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, allowed);

    GameSiteScope scope;
    scope.host = QStringLiteral("www.corsairgale.com");
    scope.domain = QStringLiteral("corsairgale.com");
    scope.exactOrigins = QStringList{QStringLiteral("https://dev.veltrix-internal.net")};
    // The third argument lists extra hosts that are allowed by name, alongside the site's host and
    // domain.
    const RelayPolicy policy(scope, {443, 9339}, {QStringLiteral("eu1.game.corsairgale.com")});
    QCOMPARE(policy.allowsDestination(host, quint16(port)), allowed);
}

void TestSocketRelay::addressRule_data()
{
    QTest::addColumn<QString>("gameHost");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("range");
    QTest::addColumn<bool>("allowed");

    const QString site = QStringLiteral("www.corsairgale.com");
    // Each row gives the range name restrictedRange must report, empty for none, and separately
    // whether the policy for that game host allows the address.
    QTest::newRow("public IPv4") << site << "93.184.216.34" << "" << true;
    QTest::newRow("public IPv6") << site << "2606:4700::1111" << "" << true;
    QTest::newRow("loopback") << site << "127.0.0.1" << "loopback" << false;
    QTest::newRow("loopback, other") << site << "127.45.6.7" << "loopback" << false;
    QTest::newRow("private 10/8") << site << "10.1.2.3" << "private" << false;
    QTest::newRow("private 172.16/12, first") << site << "172.16.0.1" << "private" << false;
    QTest::newRow("private 172.16/12, last") << site << "172.31.255.255" << "private" << false;
    QTest::newRow("172.32, past the range") << site << "172.32.0.1" << "" << true;
    QTest::newRow("private 192.168/16") << site << "192.168.1.1" << "private" << false;
    QTest::newRow("link-local") << site << "169.254.169.254" << "link-local" << false;
    QTest::newRow("shared 100.64/10, first") << site << "100.64.0.1" << "shared" << false;
    QTest::newRow("shared 100.64/10, last") << site << "100.127.255.254" << "shared" << false;
    QTest::newRow("100.128, past the range") << site << "100.128.0.1" << "" << true;
    QTest::newRow("unspecified") << site << "0.0.0.0" << "unspecified" << false;
    // The whole 0/8 block is reported as unspecified, not just 0.0.0.0.
    QTest::newRow("this network") << site << "0.1.2.3" << "unspecified" << false;
    QTest::newRow("multicast") << site << "224.0.0.251" << "multicast" << false;
    QTest::newRow("broadcast") << site << "255.255.255.255" << "reserved" << false;
    QTest::newRow("IPv6 loopback") << site << "::1" << "loopback" << false;
    QTest::newRow("IPv6 unspecified") << site << "::" << "unspecified" << false;
    QTest::newRow("IPv6 link-local") << site << "fe80::1" << "link-local" << false;
    QTest::newRow("unique-local fc00") << site << "fc00::1" << "unique-local" << false;
    QTest::newRow("unique-local fd") << site << "fd12:3456::1" << "unique-local" << false;
    QTest::newRow("IPv6 multicast") << site << "ff02::1" << "multicast" << false;
    // v4-mapped and v4-compatible addresses are judged by the IPv4 address inside them.
    QTest::newRow("v4-mapped loopback") << site << "::ffff:127.0.0.1" << "loopback" << false;
    QTest::newRow("v4-mapped private") << site << "::ffff:192.168.0.10" << "private" << false;
    QTest::newRow("v4-mapped public") << site << "::ffff:93.184.216.34" << "" << true;
    QTest::newRow("v4-compatible loopback") << site << "::127.0.0.1" << "loopback" << false;
    // A game site on the player's own machine (the demo) or network reaches servers there.
    QTest::newRow("loopback game site: loopback") << "127.0.0.1" << "127.0.0.1" << "loopback" << true;
    QTest::newRow("loopback game site: v4-mapped loopback") << "127.0.0.1" << "::ffff:127.0.0.2" << "loopback" << true;
    QTest::newRow("loopback game site: private") << "127.0.0.1" << "10.0.0.1" << "private" << false;
    QTest::newRow("loopback game site: public") << "127.0.0.1" << "93.184.216.34" << "" << true;
    // A site on a private address allows other private addresses, even in another block (192.168
    // against 10), but not loopback.
    QTest::newRow("LAN game site: private") << "192.168.1.10" << "10.9.8.7" << "private" << true;
    QTest::newRow("LAN game site: loopback") << "192.168.1.10" << "127.0.0.1" << "loopback" << false;
    // A game site on the unspecified address does not open up the unspecified range.
    QTest::newRow("unspecified game site: unspecified") << "0.0.0.0" << "0.0.0.0" << "unspecified" << false;
}

void TestSocketRelay::addressRule()
{
    QFETCH(QString, gameHost);
    QFETCH(QString, address);
    QFETCH(QString, range);
    QFETCH(bool, allowed);

    GameSiteScope scope;
    scope.host = gameHost;
    const QHostAddress parsed(address);
    // A null address here would mean the row itself is misspelt.
    QVERIFY(!parsed.isNull());
    QCOMPARE(RelayPolicy::restrictedRange(parsed), range);
    // The range and the verdict are tested separately: whether a restricted range is allowed
    // depends on the game host.
    QCOMPARE(RelayPolicy(scope, {9339}, QStringList()).allowsAddress(parsed), allowed);
}

void TestSocketRelay::originRule_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("game site") << kGameOrigin << true;
    QTest::newRow("beta entry") << kSecondGameOrigin << true;
    QTest::newRow("other port") << "http://127.0.0.1:18001" << false;
    QTest::newRow("other loopback name") << "http://localhost:18000" << false;
    QTest::newRow("foreign site") << "https://evil.net" << false;
    QTest::newRow("no origin") << "" << false;
    QTest::newRow("opaque origin") << "null" << false;
    // Scheme, host and port match, but an origin that carries a path is refused.
    QTest::newRow("with a path") << "http://127.0.0.1:18000/game" << false;
    QTest::newRow("file") << "file://" << false;
}

void TestSocketRelay::originRule()
{
    QFETCH(QString, origin);
    QFETCH(bool, allowed);
    const RelayPolicy policy(loopbackScope(), {9339}, QStringList());
    QCOMPARE(policy.allowsOrigin(origin), allowed);
}

void TestSocketRelay::originSpellings_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("normalised");

    // normalisedOrigin lowercases the scheme and host and drops a default port; for anything that
    // is not a plain origin it returns an empty string.
    QTest::newRow("as a browser writes it") << kGameOrigin << kGameOrigin;
    QTest::newRow("scheme in capitals") << "HTTP://127.0.0.1:18000" << kGameOrigin;
    QTest::newRow("host in capitals") << "https://WWW.CorsairGale.com" << "https://www.corsairgale.com";
    QTest::newRow("default port written") << "https://www.corsairgale.com:443" << "https://www.corsairgale.com";
    QTest::newRow("with a path") << "http://127.0.0.1:18000/game" << "";
    QTest::newRow("opaque") << "null" << "";
    QTest::newRow("empty") << "" << "";
}

void TestSocketRelay::originSpellings()
{
    QFETCH(QString, origin);
    QFETCH(QString, normalised);
    QCOMPARE(RelayPolicy::normalisedOrigin(origin), normalised);
}

void TestSocketRelay::proxyEntriesNameTheGameServers()
{
    GameSiteScope scope;
    scope.host = QStringLiteral("www.corsairgale.com");
    scope.domain = QStringLiteral("corsairgale.com");
    // The extra host outside the game domain is dropped with a warning; ignoreMessage makes the
    // test fail if that warning never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Socket relay: leaving out evil\\.net")));
    SocketRelay relay(RelayPolicy(scope, {443, 9339}, {QStringLiteral("Game1.corsairgale.com"), QStringLiteral("evil.net")}));
    // The list is empty until start, when the key in each entry is made.
    QVERIFY(relay.proxyEntries().isEmpty());
    QVERIFY(relay.start());

    const QJsonArray entries = relay.proxyEntries();
    // Three hosts (site host, domain and the one kept extra host) times two ports gives 6 entries;
    // the extra host comes out lowercased.
    QCOMPARE(entries.size(), 6);
    QStringList seen;
    QSet<QString> secrets;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QString host = entry.value(QStringLiteral("host")).toString();
        const int port = entry.value(QStringLiteral("port")).toInt();
        seen.append(host + QLatin1Char(':') + QString::number(port));
        const QUrl proxy(entry.value(QStringLiteral("proxyUrl")).toString());
        QCOMPARE(proxy.scheme(), QStringLiteral("ws"));
        QCOMPARE(proxy.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(proxy.port(), int(relay.port()));
        // A path of the form "/key/host/port" splits into an empty first part and three more,
        // hence 4.
        const QStringList parts = proxy.path().split(QLatin1Char('/'));
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts.at(2), host);
        QCOMPARE(parts.at(3).toInt(), port);
        // 32 random bytes, base64url.
        QCOMPARE(parts.at(1).size(), 43);
        // Every entry uses the same key, so the set below ends up with one member.
        secrets.insert(parts.at(1));
    }
    QCOMPARE(seen, (QStringList{"www.corsairgale.com:443", "www.corsairgale.com:9339", "corsairgale.com:443",
                                "corsairgale.com:9339", "game1.corsairgale.com:443", "game1.corsairgale.com:9339"}));
    QCOMPARE(secrets.size(), 1);

    // Each run has its own key.
    SocketRelay other(RelayPolicy(scope, {443}, QStringList()));
    QVERIFY(other.start());
    // The key of the second relay, read from its first entry, must not be the first relay's key.
    QVERIFY(!secrets.contains(QUrl(other.proxyEntries().at(0).toObject().value(QStringLiteral("proxyUrl")).toString())
                                  .path().split(QLatin1Char('/')).at(1)));
}

void TestSocketRelay::refusedBeforeAnyConnection_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("origin");

    // "what" picks how refusedBeforeAnyConnection spoils the address; the rows marked "allowed"
    // keep a valid address and spoil only the Origin.
    QTest::newRow("port not allowed") << "port" << kGameOrigin;
    QTest::newRow("host not of the game site") << "host" << kGameOrigin;
    QTest::newRow("not a host name") << "garbled host" << kGameOrigin;
    QTest::newRow("no key") << "no key" << kGameOrigin;
    QTest::newRow("wrong key") << "wrong key" << kGameOrigin;
    QTest::newRow("key of another length") << "short key" << kGameOrigin;
    QTest::newRow("foreign origin") << "allowed" << "http://localhost:18000";
    QTest::newRow("game host on another port") << "allowed" << "http://127.0.0.1:18001";
    QTest::newRow("no origin") << "allowed" << "";
}

void TestSocketRelay::refusedBeforeAnyConnection()
{
    QFETCH(QString, what);
    QFETCH(QString, origin);

    GameServer allowedServer(GameServer::Mode::Echo);
    GameServer otherServer(GameServer::Mode::Echo);
    QVERIFY(allowedServer.listen() && otherServer.listen());
    const auto relay = startRelay({allowedServer.port()});
    QVERIFY(relay);

    const QUrl allowed = relay->address(QStringLiteral("127.0.0.1"), allowedServer.port());
    const QString key = allowed.path().split(QLatin1Char('/')).at(1);
    QString wrongKey = key;
    // Changes the key character at index 10 to one that surely differs: 'A' becomes 'B' and
    // anything else becomes 'A'.
    wrongKey[10] = wrongKey.at(10) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    const QString port = QString::number(allowedServer.port());
    QUrl address;
    if (what == QLatin1String("port"))
        address = relay->address(QStringLiteral("127.0.0.1"), otherServer.port());
    else if (what == QLatin1String("host"))
        // Reaches the same server, but by a name that is not the game site's.
        address = relay->address(QStringLiteral("localhost"), allowedServer.port());
    else if (what == QLatin1String("garbled host"))
        address = withPath(allowed, QLatin1Char('/') + key + QStringLiteral("/127.0.0.1%0Aforged/") + port);
    else if (what == QLatin1String("no key"))
        address = withPath(allowed, QStringLiteral("/127.0.0.1/") + port);
    else if (what == QLatin1String("wrong key"))
        address = withPath(allowed, QLatin1Char('/') + wrongKey + QStringLiteral("/127.0.0.1/") + port);
    else if (what == QLatin1String("short key"))
        address = withPath(allowed, QLatin1Char('/') + key.left(20) + QStringLiteral("/127.0.0.1/") + port);
    else
        address = allowed;

    LogCapture log;
    PageSocket page(origin);
    page.socket.open(address);
    // A refusal may show as the disconnected signal or only as the socket state, so either ends
    // the wait.
    QTRY_VERIFY_WITH_TIMEOUT(page.disconnected || page.socket.state() == QAbstractSocket::UnconnectedState, 10000);
    QVERIFY(!page.connected);
    // Exactly one refusal, and neither server was reached: every check happens before the relay
    // connects onward.
    QCOMPARE(relay->refusals(), 1);
    QCOMPARE(relay->serverConnects(), 0);
    QCOMPARE(allowedServer.connections() + otherServer.connections(), 0);
    QCOMPARE(log.countStartingWith(QStringLiteral("Socket relay: refused")), 1);
    // The key is never written down, and what the request names stays on its line.
    for (const QString &line : log.texts()) {
        QVERIFY2(!line.contains(key), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1Char('\n')), qPrintable(line));
    }
}

void TestSocketRelay::nameOfARestrictedAddressIsRefused()
{
    // A game site named "localhost": a name, not an address on the player's machine, so what it
    // resolves to is checked like any other game server's address.
    GameServer server(GameServer::Mode::Echo);
    QVERIFY(server.listen());
    GameSiteScope scope;
    scope.host = QStringLiteral("localhost");
    scope.port = 18000;
    // The port is allowed and the scope names localhost, so only the check of the resolved address
    // can refuse this.
    auto relay = std::make_unique<SocketRelay>(RelayPolicy(scope, {server.port()}, QStringList()));
    QVERIFY(relay->start());

    LogCapture log;
    PageSocket page(QStringLiteral("http://localhost:18000"));
    page.socket.open(relay->address(QStringLiteral("localhost"), server.port()));
    QTRY_VERIFY_WITH_TIMEOUT(page.socket.state() == QAbstractSocket::UnconnectedState
                                 && log.countStartingWith(QStringLiteral("Socket relay: refused")) == 1,
                             10000);
    QVERIFY(!page.connected);
    QCOMPARE(relay->serverConnects(), 0);
    QCOMPARE(server.connections(), 0);
    const QStringList refused = log.texts().filter(QRegularExpression(QStringLiteral("^Socket relay: refused")));
    // The refusal names the range the address fell in.
    QVERIFY2(refused.constFirst().contains(QStringLiteral("in the loopback range")), qPrintable(refused.constFirst()));

    // The per-origin share taken while the name was looked up is given back.
    for (int i = 0; i <= relay->policy().maxConnectionsPerOrigin(); ++i) {
        PageSocket again(QStringLiteral("http://localhost:18000"));
        again.socket.open(relay->address(QStringLiteral("localhost"), server.port()));
        QTRY_VERIFY_WITH_TIMEOUT(again.socket.state() == QAbstractSocket::UnconnectedState, 10000);
    }
    QCOMPARE(log.countStartingWith(QStringLiteral("Socket relay: refused")), relay->policy().maxConnectionsPerOrigin() + 2);
    QCOMPARE(log.texts().filter(QStringLiteral("already has")).size(), 0);
}

void TestSocketRelay::notAHandshakeIsRefusedBeforeConnecting_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<QByteArray>("status");

    // Only the whole handshake gets 101; each other row breaks one part and expects 400 with no
    // server connection.
    QTest::newRow("whole handshake") << kUpgradeHeaders << QByteArray("HTTP/1.1 101");
    QTest::newRow("no upgrade headers")
        << QByteArray("Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n") << QByteArray("HTTP/1.1 400");
    QTest::newRow("upgrade to another protocol")
        << QByteArray(kUpgradeHeaders).replace("Upgrade: websocket", "Upgrade: h2c") << QByteArray("HTTP/1.1 400");
    QTest::newRow("no connection upgrade")
        << QByteArray(kUpgradeHeaders).replace("Connection: Upgrade", "Connection: keep-alive") << QByteArray("HTTP/1.1 400");
    QTest::newRow("no key") << QByteArray("Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n")
                            << QByteArray("HTTP/1.1 400");
    // The key must decode to 16 bytes, and this one does not.
    QTest::newRow("key not of 16 bytes")
        << QByteArray(kUpgradeHeaders).replace("dGhlIHNhbXBsZSBub25jZQ==", "c2hvcnQ=") << QByteArray("HTTP/1.1 400");
    QTest::newRow("other version")
        << QByteArray(kUpgradeHeaders).replace("Version: 13", "Version: 8") << QByteArray("HTTP/1.1 400");
}

void TestSocketRelay::notAHandshakeIsRefusedBeforeConnecting()
{
    QFETCH(QByteArray, headers);
    QFETCH(QByteArray, status);

    GameServer server(GameServer::Mode::Echo);
    QVERIFY(server.listen());
    const auto relay = startRelay({server.port()});
    QVERIFY(relay);

    LogCapture log;
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, relay->port());
    QVERIFY(client.waitForConnected(5000));
    client.write(handshake(relay->address(QStringLiteral("127.0.0.1"), server.port()), relay->port(), headers));
    // Waits for 12 bytes, "HTTP/1.1 " plus a three-digit status, without taking them from the
    // socket.
    QTRY_VERIFY_WITH_TIMEOUT(client.peek(12).size() == 12, 10000);
    QCOMPARE(client.peek(12), status);
    // After a 101 the relay must go on to connect to the server.
    if (status.endsWith("101")) {
        QTRY_COMPARE_WITH_TIMEOUT(server.connections(), 1, 10000);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(log.countStartingWith(QStringLiteral("Socket relay: refused")), 1, 5000);
    QVERIFY2(log.texts().filter(QStringLiteral("not a WebSocket handshake")).size() == 1, qPrintable(log.texts().join('\n')));
    QCOMPARE(relay->serverConnects(), 0);
    QCOMPARE(server.connections(), 0);
}

void TestSocketRelay::idleConnectionsAreCapped()
{
    GameServer server(GameServer::Mode::Echo);
    QVERIFY(server.listen());
    const auto relay = startRelay({server.port()});
    QVERIFY(relay);

    // Far more connections than the relay holds without a request, none of them saying anything;
    // in batches the system's queue of connections not yet taken can hold, so that each reaches
    // the relay at once.
    LogCapture log;
    // 200 idle connections in batches of 20, each batch confirmed as accepted by the relay before
    // the next is opened.
    const int flood = 200;
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    while (int(idle.size()) < flood) {
        for (int i = 0; i < 20; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QHostAddress::LocalHost, relay->port());
        }
        QTRY_COMPARE_WITH_TIMEOUT(relay->acceptedConnections(), int(idle.size()), 10000);
    }

    // The player's own request still gets through at once.
    QElapsedTimer sinceRequest;
    sinceRequest.start();
    QTcpSocket page;
    page.connectToHost(QHostAddress::LocalHost, relay->port());
    QVERIFY(page.waitForConnected(5000));
    page.write(handshake(relay->address(QStringLiteral("127.0.0.1"), server.port()), relay->port(), kUpgradeHeaders));
    QTRY_VERIFY_WITH_TIMEOUT(page.peek(12) == "HTTP/1.1 101", 5000);
    QVERIFY2(sinceRequest.elapsed() < 1000, qPrintable(QString::number(sinceRequest.elapsed())));

    // The relay let the oldest idle ones go: it never held more than a few dozen.
    QCOMPARE(relay->peakWaitingConnections(), 32);
    const auto stillOpen = [&idle] {
        return int(std::count_if(idle.begin(), idle.end(), [](const auto &socket) {
            return socket->state() == QAbstractSocket::ConnectedState;
        }));
    };
    // Closes made by the relay reach the clients asynchronously, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(stillOpen() <= 32, 5000);
    // Said once for the flood, not once per connection let go.
    QCOMPARE(log.countStartingWith(QStringLiteral("Socket relay: more than")), 1);
    // Of all these connections, only the player's request reached the server.
    QCOMPARE(relay->serverConnects(), 1);
}

void TestSocketRelay::idleConnectionIsDroppedAfterTheDeadline()
{
    // The port is never dialled, since no request here completes.
    const auto relay = startRelay({9339});
    QVERIFY(relay);
    QTcpSocket idle;
    // Half a request: it never ends.
    QElapsedTimer sinceConnect;
    sinceConnect.start();
    idle.connectToHost(QHostAddress::LocalHost, relay->port());
    QVERIFY(idle.waitForConnected(5000));
    // No line ending and no blank line, so the request never completes.
    idle.write("GET /");
    QTRY_VERIFY_WITH_TIMEOUT(idle.state() == QAbstractSocket::UnconnectedState, 10000);
    // The relay must wait at least 1500 ms for the request and close within 5000 ms, which bounds
    // its deadline from both sides.
    QVERIFY2(sinceConnect.elapsed() >= 1500 && sinceConnect.elapsed() < 5000, qPrintable(QString::number(sinceConnect.elapsed())));
    QCOMPARE(relay->serverConnects(), 0);
}

void TestSocketRelay::relaysBothWays()
{
    GameServer server(GameServer::Mode::Echo);
    QVERIFY(server.listen());
    const auto relay = startRelay({server.port()});
    QVERIFY(relay);

    PageSocket page(kGameOrigin);
    page.socket.open(relay->address(QStringLiteral("127.0.0.1"), server.port()));
    QTRY_VERIFY_WITH_TIMEOUT(page.connected, 10000);
    QCOMPARE(server.connections(), 1);
    // Twelve bytes with a NUL inside, plus 0xff, so the test shows the bytes pass through as they
    // are and are not treated as text.
    QByteArray bytes("ahoy\0captain", 12);
    bytes.append(char(0xff));
    page.socket.sendBinaryMessage(bytes);
    QTRY_COMPARE_WITH_TIMEOUT(page.received, bytes, 10000);
    // The echo server's own record checks the direction from page to server separately from the
    // round trip.
    QCOMPARE(server.received(), bytes);

    // A larger exchange arrives whole and in order, whatever the frames.
    QByteArray large;
    // 300000 bytes of a pattern that repeats every 256 bytes, sent as 100000 and then 200000
    // bytes, so any reordering or loss across the messages shows in the comparison.
    for (int i = 0; i < 300000; ++i)
        large.append(char(i * 7));
    page.received.clear();
    page.socket.sendBinaryMessage(large.left(100000));
    page.socket.sendBinaryMessage(large.mid(100000));
    QTRY_COMPARE_WITH_TIMEOUT(page.received.size(), large.size(), 20000);
    QVERIFY(page.received == large);
    // One page gives one relayed connection.
    QCOMPARE(relay->openConnections(), 1);

    page.socket.close();
    QTRY_COMPARE_WITH_TIMEOUT(server.open(), 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(relay->openConnections(), 0, 10000);
}

void TestSocketRelay::serverThatClosesEndsThePageSocket()
{
    GameServer server(GameServer::Mode::SayByeAndClose);
    QVERIFY(server.listen());
    const auto relay = startRelay({server.port()});
    QVERIFY(relay);

    PageSocket page(kGameOrigin);
    page.socket.open(relay->address(QStringLiteral("127.0.0.1"), server.port()));
    QTRY_VERIFY_WITH_TIMEOUT(page.disconnected, 10000);
    // Checked after the close: the page did open before the server went away.
    QVERIFY(page.connected);
    // What the server said before it closed still arrives.
    QCOMPARE(page.received, QByteArray("bye"));
    QTRY_COMPARE_WITH_TIMEOUT(relay->openConnections(), 0, 10000);
}

void TestSocketRelay::unreachableServerIsAFailedConnect_data()
{
    QTest::addColumn<bool>("answers");
    QTest::addColumn<QString>("reason");
    // A port nobody listens on any more: the connection is refused at once.
    QTest::newRow("refused") << true << "Connection refused";
    // Nothing comes back at all: the relay gives up after its connect time-out.
    QTest::newRow("no answer") << false << "no answer in time";
}

void TestSocketRelay::unreachableServerIsAFailedConnect()
{
    QFETCH(bool, answers);
    QFETCH(QString, reason);
    quint16 port = 0;
#ifdef Q_OS_UNIX
    std::optional<UnansweringPort> unanswering;
#endif
    if (answers) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    } else {
#ifdef Q_OS_UNIX
        // Built in place, because UnansweringPort cannot be copied or moved.
        unanswering.emplace();
        port = unanswering->port();
        QVERIFY(port);
#else
        QSKIP("needs a listening socket whose queue can be filled");
#endif
    }
    const int connectTimeoutMs = 1500;
    const auto relay = startRelay({port}, connectTimeoutMs);
    QVERIFY(relay);

    LogCapture log;
    PageSocket page(kGameOrigin);
    QElapsedTimer sinceOpen;
    sinceOpen.start();
    page.socket.open(relay->address(QStringLiteral("127.0.0.1"), port));
    QTRY_VERIFY_WITH_TIMEOUT(page.socket.state() == QAbstractSocket::UnconnectedState && !page.connected
                                 && log.countStartingWith(QStringLiteral("Socket relay: cannot reach")) == 1,
                             15000);
    const QStringList failures = log.texts().filter(QRegularExpression(QStringLiteral("^Socket relay: cannot reach")));
    QCOMPARE(failures.size(), 1);
    // The reason is the text after " - " in the log line.
    QVERIFY2(failures.constFirst().endsWith(QStringLiteral(" - ") + reason), qPrintable(failures.constFirst()));
    // The relay's timer is a coarse one, which may end up to 5 % early.
    if (!answers)
        QVERIFY2(sinceOpen.elapsed() >= connectTimeoutMs * 95 / 100, qPrintable(QString::number(sinceOpen.elapsed())));
    // The page's WebSocket never opened: for the movie, its connect failed.
    QVERIFY(!page.connected);
    // serverConnects counts attempts, so one that failed still counts.
    QCOMPARE(relay->serverConnects(), 1);
    QCOMPARE(relay->openConnections(), 0);
}

void TestSocketRelay::silentServerStaysUntilThePageCloses()
{
    GameServer server(GameServer::Mode::Silent);
    QVERIFY(server.listen());
    const auto relay = startRelay({server.port()});
    QVERIFY(relay);

    PageSocket page(kGameOrigin);
    page.socket.open(relay->address(QStringLiteral("127.0.0.1"), server.port()));
    QTRY_VERIFY_WITH_TIMEOUT(page.connected, 10000);
    page.socket.sendBinaryMessage("anyone there?");
    QCOMPARE(server.open(), 1);
    // No echo comes back and the page stays open: silence from the server is no reason to close.
    QVERIFY(page.received.isEmpty());
    QVERIFY(!page.disconnected);

    // The page goes: its game server connection goes with it.
    page.socket.close();
    QTRY_COMPARE_WITH_TIMEOUT(server.open(), 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(relay->openConnections(), 0, 10000);
}

void TestSocketRelay::floodingServerIsHeldAtTheCap()
{
    GameServer server(GameServer::Mode::Flood);
    QVERIFY(server.listen());
    const auto relay = startRelay({server.port()});
    QVERIFY(relay);
    const QUrl address = relay->address(QStringLiteral("127.0.0.1"), server.port());

    // A page that stops reading: the WebSocket handshake by hand, then nothing is read beyond a
    // small buffer.
    QTcpSocket page;
    // With the buffer capped at 4096 bytes and nothing read, Qt stops reading, so what the relay
    // sends to this page backs up.
    page.setReadBufferSize(4096);
    page.connectToHost(QHostAddress::LocalHost, relay->port());
    QVERIFY(page.waitForConnected(5000));
    page.write(handshake(address, relay->port(), kUpgradeHeaders));
    QTRY_VERIFY_WITH_TIMEOUT(page.peek(12) == "HTTP/1.1 101", 10000);

    // The flood backs up to the server: the relay stopped reading it.
    QTRY_VERIFY_WITH_TIMEOUT(server.floodBackedUp(), 30000);
    // The relay's thread reports what it holds as it goes; the kernel's buffers may fill first.
    QTRY_VERIFY_WITH_TIMEOUT(relay->peakBufferedBytes() > 0, 10000);
    // However the flood is split between kernel buffers and the relay, what the relay holds for
    // the page never goes past the policy's buffer cap.
    QVERIFY2(relay->peakBufferedBytes() <= relay->policy().bufferCap(), qPrintable(QString::number(relay->peakBufferedBytes())));
    QCOMPARE(relay->openConnections(), 1);

    // abort closes at once without flushing, as a page that simply went away would.
    page.abort();
    QTRY_COMPARE_WITH_TIMEOUT(relay->openConnections(), 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(server.open(), 0, 10000);
}

void TestSocketRelay::serverThatDoesNotReadEndsTheConnection()
{
    GameServer server(GameServer::Mode::NeverRead);
    QVERIFY(server.listen());
    const auto relay = startRelay({server.port()});
    QVERIFY(relay);

    LogCapture log;
    PageSocket page(kGameOrigin);
    page.socket.open(relay->address(QStringLiteral("127.0.0.1"), server.port()));
    QTRY_VERIFY_WITH_TIMEOUT(page.connected, 10000);
    const QByteArray chunk(64 * 1024, 'p');
    qint64 sent = 0;
    // Sends as fast as the relay takes it, far more than the server's side can hold.
    QVERIFY(QTest::qWaitFor([&] {
        // Stops once 256 KiB waits in the page socket or 256 MiB has gone in all, so each pass
        // gives the event loop a turn and the test has an upper bound.
        while (!page.disconnected && page.socket.bytesToWrite() < 256 * 1024 && sent < 256 * 1024 * 1024) {
            page.socket.sendBinaryMessage(chunk);
            sent += chunk.size();
        }
        return page.disconnected;
    }, 30000));
    // The relay closes the page with close code 1009, too much data, rather than holding ever more
    // for the server.
    QCOMPARE(page.socket.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    // The closing is logged once.
    QCOMPARE(log.countStartingWith(QStringLiteral("Socket relay: closing the connection to 127.0.0.1:")), 1);
    QTRY_COMPARE_WITH_TIMEOUT(relay->openConnections(), 0, 10000);
}

void TestSocketRelay::connectionsPerOriginAreLimited()
{
    GameServer server(GameServer::Mode::Echo);
    QVERIFY(server.listen());
    const auto relay = startRelay({server.port()});
    QVERIFY(relay);
    const int limit = relay->policy().maxConnectionsPerOrigin();
    const QUrl address = relay->address(QStringLiteral("127.0.0.1"), server.port());

    // One page, its Origin spelled in ways that all name it.
    const QStringList spellings{kGameOrigin, QStringLiteral("HTTP://127.0.0.1:18000"), QStringLiteral("http://127.0.0.1:18000")};
    std::vector<std::unique_ptr<PageSocket>> pages;
    for (int i = 0; i < limit; ++i) {
        pages.push_back(std::make_unique<PageSocket>(spellings.at(i % spellings.size())));
        pages.back()->socket.open(address);
    }
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(pages.begin(), pages.end(), [](const auto &page) { return page->connected; }), 10000);

    PageSocket oneTooMany(QStringLiteral("HTTP://127.0.0.1:18000"));
    oneTooMany.socket.open(address);
    QTRY_VERIFY_WITH_TIMEOUT(oneTooMany.socket.state() == QAbstractSocket::UnconnectedState, 10000);
    QVERIFY(!oneTooMany.connected);
    // The server got exactly limit connections; the extra page never reached it.
    QCOMPARE(server.connections(), limit);
    QCOMPARE(relay->refusals(), 1);

    // Another page of the game site has its own share.
    PageSocket otherPage(kSecondGameOrigin);
    otherPage.socket.open(address);
    QTRY_VERIFY_WITH_TIMEOUT(otherPage.connected, 10000);

    // A closed connection makes room again.
    pages.front()->socket.close();
    // limit pages, plus otherPage, minus the one just closed, leaves limit open.
    QTRY_COMPARE_WITH_TIMEOUT(relay->openConnections(), limit, 10000);
    PageSocket again(kGameOrigin);
    again.socket.open(address);
    QTRY_VERIFY_WITH_TIMEOUT(again.connected, 10000);
    // limit first pages, plus otherPage, plus again gives limit + 2.
    QCOMPARE(server.connections(), limit + 2);
}

void TestSocketRelay::endingTheRelayEndsItsConnections()
{
    GameServer server(GameServer::Mode::Echo);
    QVERIFY(server.listen());
    auto relay = startRelay({server.port()});
    QVERIFY(relay);

    PageSocket first(kGameOrigin);
    PageSocket second(kGameOrigin);
    first.socket.open(relay->address(QStringLiteral("127.0.0.1"), server.port()));
    second.socket.open(relay->address(QStringLiteral("127.0.0.1"), server.port()));
    QTRY_VERIFY_WITH_TIMEOUT(first.connected && second.connected, 10000);
    QCOMPARE(server.open(), 2);

    // Destroying the relay must close both sides of every connection it holds.
    relay.reset();
    QTRY_COMPARE_WITH_TIMEOUT(server.open(), 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(first.disconnected && second.disconnected, 10000);
}

QTEST_GUILESS_MAIN(TestSocketRelay)
#include "tst_socketrelay.moc"
