// The socket relay against a direct TCP connection on loopback, in one run: round-trip latency
// (median, p99) and throughput, alternating direct and relayed batches; then the relay's memory
// with the most connections one page may open, each with a page that has stopped reading.
//
//   bench_relay [--rounds N] [--round-trips N] [--megabytes N]

#include "relay/relaypolicy.h"
#include "relay/socketrelay.h"
#include "siterules/gamesite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QByteArray kOrigin = "http://127.0.0.1:18000";

// The game server, on its own thread. The first byte a connection sends picks what it does:
// 'E' echoes, 'S' sends the given number of bytes and closes, 'F' floods until the peer goes.
class GameServer : public QObject
{
public:
    // sendBytes is how much an 'S' connection sends before it closes.
    explicit GameServer(qint64 sendBytes)
        : m_sendBytes(sendBytes)
    {
    }
    quint16 listen()
    {
        // The server is created inside listen, so it lives on the thread that runs listen. main
        // calls listen on the server thread after moveToThread, so accepted sockets and their
        // signals belong to that thread too.
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onData(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system choose a free port. A return of 0 tells main that listening
        // failed.
        return m_server->listen(QHostAddress::LocalHost, 0) ? m_server->serverPort() : 0;
    }

private:
    void onData(QTcpSocket *socket)
    {
        // The mode is kept as a socket property and reads as 0 until the first byte arrives.
        // getChar takes only that byte, so the rest of the same read still falls through to the
        // handling below. On an 'E' connection, anything sent after the mode byte is echoed.
        char mode = socket->property("mode").toChar().toLatin1();
        if (mode == 0) {
            if (!socket->getChar(&mode))
                return;
            socket->setProperty("mode", QChar::fromLatin1(mode));
            if (mode == 'S' || mode == 'F') {
                // 'S' starts with m_sendBytes left to send, and 'F' uses -1 as an endless count.
                // bytesWritten calls feed again each time the socket drains, so sending carries on
                // without a loop here.
                socket->setProperty("left", mode == 'S' ? m_sendBytes : -1);
                connect(socket, &QTcpSocket::bytesWritten, socket, [socket] { feed(socket); });
                feed(socket);
            }
        }
        if (mode == 'E')
            socket->write(socket->readAll());
        else
            socket->readAll();
    }
    static void feed(QTcpSocket *socket)
    {
        static const QByteArray chunk(64 * 1024, 's');
        qint64 left = socket->property("left").toLongLong();
        // A flood keeps little here, so that the memory figure is the relay's.
        const qint64 backlog = left < 0 ? chunk.size() : 1024 * 1024;
        while (left != 0 && socket->bytesToWrite() < backlog && socket->state() == QAbstractSocket::ConnectedState) {
            // Each write is at most one chunk. A counted send's last write is the remainder: 100
            // KiB left goes out as 64 KiB, then 36 KiB.
            const qint64 size = left < 0 ? chunk.size() : qMin<qint64>(left, chunk.size());
            socket->write(chunk.constData(), size);
            if (left > 0)
                left -= size;
        }
        socket->setProperty("left", left);
        // The socket closes only once the count reaches 0 and the queue is empty. A flood's count
        // stays at -1, so a flood never closes here.
        if (left == 0 && socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    }

    qint64 m_sendBytes;
    QTcpServer *m_server = nullptr;
};

// read may return fewer bytes than asked for, so the loop adds them up. Each wait for more data
// gives up after 10 s and returns false.
bool readExactly(QTcpSocket &socket, char *into, qint64 size)
{
    qint64 got = 0;
    while (got < size) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(10000))
            return false;
        got += socket.read(into + got, size - got);
    }
    return true;
}

// One client connection, direct or through the relay (then it speaks WebSocket itself, as the
// browser would: masked binary frames out, plain frames in), with blocking calls.
class Client
{
public:
    // LowDelayOption turns off Nagle's algorithm, so small messages are sent at once rather than
    // held back to be merged.
    bool openDirect(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        if (!m_socket.waitForConnected(5000))
            return false;
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return true;
    }
    // m_framed is set first so that send and receive speak WebSocket frames from here on. The
    // upgrade request uses the path of the address the relay gives for this server port.
    bool openRelayed(const SocketRelay &relay, quint16 serverPort)
    {
        m_framed = true;
        if (!openDirect(relay.port()))
            return false;
        const QUrl address = relay.address(QStringLiteral("127.0.0.1"), serverPort);
        m_socket.write("GET " + address.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1:"
                       + QByteArray::number(relay.port())
                       + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                         "Sec-WebSocket-Version: 13\r\nOrigin: " + kOrigin + "\r\n\r\n");
        // The response is read one byte at a time so that nothing after the blank line ending the
        // header is taken into head. Frame bytes that follow stay in the socket for receive. Only
        // a 101 status counts as success.
        QByteArray head;
        while (!head.contains("\r\n\r\n")) {
            char c;
            if (!readExactly(m_socket, &c, 1))
                return false;
            head.append(c);
        }
        return head.startsWith("HTTP/1.1 101");
    }
    void send(const QByteArray &bytes)
    {
        if (!m_framed) {
            m_socket.write(bytes);
            m_socket.flush();
            return;
        }
        QByteArray frame;
        // 0x82 is a final frame with the binary opcode (RFC 6455). The length byte carries the
        // mask bit 0x80. Payloads under 126 bytes fit in 7 bits; longer ones use 126 plus a 16-bit
        // big-endian length, so 300 bytes gives 126, 0x01, 0x2C.
        frame.append(char(0x82));
        if (bytes.size() < 126) {
            frame.append(char(0x80 | bytes.size()));
        } else {
            frame.append(char(0x80 | 126));
            frame.append(char(bytes.size() >> 8)).append(char(bytes.size() & 0xff));
        }
        // Each payload byte is XORed with mask[i % 4], the four-byte key written right after the
        // length.
        const char mask[4] = {0x12, 0x34, 0x56, 0x78};
        frame.append(mask, 4);
        for (int i = 0; i < bytes.size(); ++i)
            frame.append(char(bytes.at(i) ^ mask[i % 4]));
        m_socket.write(frame);
        // No event loop runs here: out now.
        m_socket.flush();
    }
    // Reads this many bytes of payload; false on a time-out or a close.
    bool receive(qint64 size, QByteArray *into = nullptr)
    {
        // One static buffer serves every call. Payload is copied out only when into is given.
        static char scratch[64 * 1024];
        while (size > 0) {
            qint64 part = size;
            if (m_framed) {
                // A new frame header is read only once the previous frame's payload is used up.
                // Frames from the relay are read without a mask key. 126 and 127 mean a 16-bit or
                // 64-bit big-endian length follows.
                if (m_frameLeft == 0) {
                    unsigned char header[2];
                    if (!readExactly(m_socket, reinterpret_cast<char *>(header), 2))
                        return false;
                    m_frameLeft = header[1] & 0x7f;
                    if (m_frameLeft == 126) {
                        unsigned char length[2];
                        if (!readExactly(m_socket, reinterpret_cast<char *>(length), 2))
                            return false;
                        m_frameLeft = (length[0] << 8) | length[1];
                    } else if (m_frameLeft == 127) {
                        unsigned char length[8];
                        if (!readExactly(m_socket, reinterpret_cast<char *>(length), 8))
                            return false;
                        m_frameLeft = 0;
                        for (unsigned char byte : length)
                            m_frameLeft = (m_frameLeft << 8) | byte;
                    }
                    // Opcode 8 is a close frame, and it is reported as false.
                    if ((header[0] & 0x0f) == 0x8)
                        return false;
                }
                // A read never crosses a frame boundary. m_frameLeft carries over between calls,
                // so a frame can be split across several receive calls and one call can span
                // several frames.
                part = qMin(size, m_frameLeft);
            }
            part = qMin<qint64>(part, sizeof(scratch));
            if (!readExactly(m_socket, scratch, part))
                return false;
            if (into)
                into->append(scratch, int(part));
            size -= part;
            if (m_framed)
                m_frameLeft -= part;
        }
        return true;
    }
    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    bool m_framed = false;
    qint64 m_frameLeft = 0;
};

// Takes the sample at index p × (n − 1), rounded. For 1000 samples at p = 0.99: 989.01 + 0.5 =
// 989.51, so index 989. An empty vector gives 0.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[size_t(p * double(values.size() - 1) + 0.5)];
}

// Current resident memory (VmRSS), not the peak, so a later sample can be lower than an earlier
// one.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Gives the number after the named flag. A missing flag, or a flag with no value after it, gives
// the fallback; text that is not a number gives 0.
int argument(const QStringList &args, const QString &name, int fallback)
{
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = argument(args, QStringLiteral("--rounds"), 10);
    const int roundTrips = argument(args, QStringLiteral("--round-trips"), 1000);
    const qint64 megabytes = argument(args, QStringLiteral("--megabytes"), 64);

    QThread serverThread;
    serverThread.start();
    // The server is made here and then moved to its thread. The blocking queued call runs listen
    // there and waits, so serverPort is set before the check.
    auto *server = new GameServer(megabytes * 1024 * 1024);
    server->moveToThread(&serverThread);
    quint16 serverPort = 0;
    QMetaObject::invokeMethod(server, [server] { return server->listen(); }, Qt::BlockingQueuedConnection, &serverPort);
    if (serverPort == 0)
        return 1;

    // The policy is built from this scope, the game server's port and an empty string list. The
    // host and port match kOrigin.
    GameSiteScope scope;
    scope.host = QStringLiteral("127.0.0.1");
    scope.port = 18000;
    // Memory is sampled before and after the relay starts, so the idle cost is the difference.
    // startMs covers construction and start.
    const qint64 beforeRelay = residentKiB();
    QElapsedTimer starting;
    starting.start();
    auto relay = std::make_unique<SocketRelay>(RelayPolicy(scope, {serverPort}, QStringList()));
    if (!relay->start())
        return 1;
    const double startMs = double(starting.nsecsElapsed()) / 1e6;
    const qint64 relayIdle = residentKiB();

    // Latency: one small message there and back, alternating batches.
    const QByteArray message(64, 'm');
    std::vector<double> direct, relayed;
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            Client client;
            const bool open = side == 0 ? client.openDirect(serverPort) : client.openRelayed(*relay, serverPort);
            if (!open) {
                std::fprintf(stderr, "cannot connect (%s)\n", side == 0 ? "direct" : "relay");
                return 1;
            }
            // "E" selects echo mode. It is sent once, before any timing.
            client.send("E");
            std::vector<double> &samples = side == 0 ? direct : relayed;
            // The first 20 round trips are not recorded, so each side gets rounds × roundTrips
            // samples, for example 10 × 1000 = 10000.
            for (int i = 0; i < roundTrips + 20; ++i) {
                QElapsedTimer timer;
                timer.start();
                client.send(message);
                if (!client.receive(message.size()))
                    return 1;
                if (i >= 20)  // warm-up
                    samples.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
        }
    }

    // Throughput: the server sends, the client reads everything.
    std::vector<double> directRate, relayedRate;
    const qint64 total = megabytes * 1024 * 1024;
    // Runs at least three rounds, however small --rounds is.
    for (int round = 0; round < qMax(3, rounds / 2); ++round) {
        for (int side = 0; side < 2; ++side) {
            Client client;
            const bool open = side == 0 ? client.openDirect(serverPort) : client.openRelayed(*relay, serverPort);
            if (!open)
                return 1;
            QElapsedTimer timer;
            timer.start();
            client.send("S");
            // The rate is MiB divided by seconds: 64 MiB in 0.5 s gives 128 MiB/s. The clock
            // starts before "S" is sent, so the server's start-up is included.
            if (!client.receive(total))
                return 1;
            (side == 0 ? directRate : relayedRate).push_back(double(total) / (1024.0 * 1024.0) / (double(timer.nsecsElapsed()) / 1e9));
        }
    }

    // Memory: a page's most connections, each flooded by its server while the page reads nothing.
    const int connections = relay->policy().maxConnectionsPerOrigin();
    std::vector<std::unique_ptr<Client>> floods;
    for (int i = 0; i < connections; ++i) {
        floods.push_back(std::make_unique<Client>());
        // A 4 KiB read buffer, and no event loop running here to read, mean these clients take
        // almost nothing. The server's flood therefore backs up in the relay.
        floods.back()->socket().setReadBufferSize(4096);
        if (!floods.back()->openRelayed(*relay, serverPort))
            return 1;
        floods.back()->send("F");
    }
    QElapsedTimer settle;
    settle.start();
    qint64 peakResident = 0;
    // Samples every 100 ms for three seconds and keeps the highest value.
    while (settle.elapsed() < 3000) {
        QThread::msleep(100);
        peakResident = qMax(peakResident, residentKiB());
    }
    // Both relay figures are read before the clients and the relay are destroyed.
    const int open = relay->openConnections();
    const qint64 peakBuffered = relay->peakBufferedBytes();
    floods.clear();
    relay.reset();

    std::printf("relay round trip, 64-byte message, %d x %d per side\n", rounds, roundTrips);
    std::printf("  direct   median %.4f ms  p99 %.4f ms\n", percentile(direct, 0.5), percentile(direct, 0.99));
    std::printf("  relayed  median %.4f ms  p99 %.4f ms\n", percentile(relayed, 0.5), percentile(relayed, 0.99));
    std::printf("  added    median %.4f ms  p99 %.4f ms  (goal: < 0.2 ms at the median)\n",
                percentile(relayed, 0.5) - percentile(direct, 0.5), percentile(relayed, 0.99) - percentile(direct, 0.99));
    std::printf("relay throughput, server to page, %lld MiB, %zu per side\n", megabytes, directRate.size());
    std::printf("  direct   median %.1f MiB/s\n", percentile(directRate, 0.5));
    std::printf("  relayed  median %.1f MiB/s  (goal: >= 50 MB/s)\n", percentile(relayedRate, 0.5));
    std::printf("relay start (thread, key, listening; the GUI thread waits for it): %.3f ms\n", startMs);
    std::printf("relay memory (VmRSS)\n");
    std::printf("  relay started, idle             +%lld KiB\n", relayIdle - beforeRelay);
    std::printf("  %d connections (%d open), pages not reading, servers flooding: peak %lld KiB (+%lld KiB over idle)\n",
                connections, open, peakResident, peakResident - relayIdle);
    std::printf("  largest send buffer of one relayed connection: %lld bytes (cap %lld)\n", peakBuffered,
                RelayPolicy().bufferCap());

    // The server is deleted on its own thread, where its sockets live. Only then is the thread
    // stopped and joined.
    QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
