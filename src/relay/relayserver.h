#pragma once

#include "relay/relaypolicy.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <atomic>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QWebSocketServer;
class RelayConnection;

// The relay's listening end, living on the relay's own thread: takes WebSocket requests on the
// loopback interface, checks each one (the run's secret, a game-site Origin, a game server as
// destination, the per-origin limit) before any connection leaves the machine, connects to the
// game server and only then completes the WebSocket handshake, so that a refused or failed
// connection is a failed connect for the content. A request reads
// ws://127.0.0.1:<port>/<secret>/<host>/<port of the game server>.
class RelayServer : public QObject
{
    Q_OBJECT
public:
    RelayServer(const RelayPolicy &policy, const QByteArray &secret, QObject *parent = nullptr);
    ~RelayServer() override;

    // Listens on 127.0.0.1, on a free port; returns it, 0 when it cannot listen.
    Q_INVOKABLE quint16 listen();
    // Ends every connection (the page or the launcher goes).
    Q_INVOKABLE void closeAll();

    // Figures for tests and benchmarks, readable from any thread.
    int openConnections() const { return m_open.load(); }
    int serverConnects() const { return m_serverConnects.load(); }
    int refusals() const { return m_refusals.load(); }
    qint64 peakBufferedBytes() const { return m_peakBuffered.load(); }

private:
    struct Pending
    {
        QString origin;
        QString destination;
        QPointer<QTcpSocket> server;
        QTimer *timer = nullptr;
    };

    void onIncoming();
    void readRequest(QTcpSocket *client);
    void refuse(QTcpSocket *client, const QByteArray &status, const QString &what, const QString &why);
    void connectServer(QTcpSocket *client, const QString &origin, const QString &host, quint16 port);
    void onServerConnected(QTcpSocket *client);
    void onServerFailed(QTcpSocket *client, const QString &why);
    void onUpgraded();
    void forget(QTcpSocket *client);
    void release(const QString &origin);

    RelayPolicy m_policy;
    QByteArray m_secret;
    QTcpServer *m_listener;
    QWebSocketServer *m_upgrader;
    QHash<QTcpSocket *, Pending> m_pending;
    QHash<quint16, QPair<QTcpSocket *, Pending>> m_upgrading;
    QHash<QString, int> m_perOrigin;
    std::atomic<int> m_open{0};
    std::atomic<int> m_serverConnects{0};
    std::atomic<int> m_refusals{0};
    std::atomic<qint64> m_peakBuffered{0};
};
