#pragma once

#include "relay/relaypolicy.h"

#include <QByteArray>
#include <QJsonArray>
#include <QObject>
#include <QThread>
#include <QUrl>

class RelayServer;

// The launcher's relay for the game's Flash content: movies talk to their game servers over raw
// TCP (XMLSocket, flash.net.Socket), which a page cannot open; the player sends such a socket to
// a WebSocket address instead, and the relay, on its own thread, passes the bytes on to the game
// server. Each run has its own random key in the addresses; only the game site's pages are told
// them, and only the game site's servers can be reached (see RelayPolicy and RelayServer).
class SocketRelay : public QObject
{
    Q_OBJECT
public:
    explicit SocketRelay(const RelayPolicy &policy, QObject *parent = nullptr);
    // Ends every connection and the relay's thread.
    ~SocketRelay() override;

    // Starts the thread and listens on 127.0.0.1; false when it cannot (the log says why).
    bool start();
    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }

    // The relay address for one game server (it holds the key: never log or show it).
    QUrl address(const QString &host, quint16 port) const;
    // The Flash player's socketProxy setting: {host, port, proxyUrl} for every allowed host and
    // port of the policy. Empty while the relay does not run.
    QJsonArray proxyEntries() const;

    // Ends the open connections (the relay keeps listening).
    void closeAll();

    // Figures for tests and benchmarks.
    int openConnections() const;
    int serverConnects() const;
    int refusals() const;
    qint64 peakBufferedBytes() const;
    int acceptedConnections() const;
    int peakWaitingConnections() const;
    const RelayPolicy &policy() const { return m_policy; }

private:
    RelayPolicy m_policy;
    QByteArray m_secret;
    QThread m_thread;
    RelayServer *m_server = nullptr;
    quint16 m_port = 0;
};
