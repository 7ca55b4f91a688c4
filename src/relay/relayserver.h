#pragma once

#include "relay/relaypolicy.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <atomic>

class QHostInfo;
class QTcpServer;
class QTcpSocket;
class QTimer;
class QWebSocketServer;
class RelayConnection;

// The relay's listening end, living on the relay's own thread: takes WebSocket requests on the
// loopback interface, checks each one (the run's secret, a whole WebSocket handshake, a game-site
// Origin, a named game server as destination, the per-origin limit) before any connection leaves
// the machine, looks the game server up and checks its address, connects to that address and only
// then completes the WebSocket handshake, so that a refused or failed connection is a failed
// connect for the content. A request reads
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
    int acceptedConnections() const { return m_accepted.load(); }
    // The most connections ever held at once without a whole request.
    int peakWaitingConnections() const { return m_peakWaiting.load(); }

private:
    struct Pending
    {
        QString origin;
        QString destination;
        quint16 port = 0;
        int lookupId = -1;
        QPointer<QTcpSocket> server;
        QTimer *timer = nullptr;
    };

    void onIncoming();
    void readRequest(QTcpSocket *client);
    void refuse(QTcpSocket *client, const QByteArray &status, const QString &what, const QString &why);
    void stopWaiting(QTcpSocket *client);
    void lookUpServer(QTcpSocket *client, const QString &origin, const QString &host, quint16 port);
    void onLookedUp(QTcpSocket *client, const QHostInfo &info);
    void onServerConnected(QTcpSocket *client);
    void onServerFailed(QTcpSocket *client, const QString &why);
    void onUpgraded();
    void forget(QTcpSocket *client);
    void release(const QString &origin);

    RelayPolicy m_policy;
    QByteArray m_secret;
    QTcpServer *m_listener;
    QWebSocketServer *m_upgrader;
    // Accepted connections whose request has not come whole yet, oldest first.
    QList<QTcpSocket *> m_waiting;
    bool m_waitingFull = false;
    QHash<QTcpSocket *, Pending> m_pending;
    QHash<quint16, QPair<QTcpSocket *, Pending>> m_upgrading;
    QHash<QString, int> m_perOrigin;
    std::atomic<int> m_open{0};
    std::atomic<int> m_serverConnects{0};
    std::atomic<int> m_refusals{0};
    std::atomic<qint64> m_peakBuffered{0};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_peakWaiting{0};
};
