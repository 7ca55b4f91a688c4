#pragma once

#include "siterules/gamesite.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the socket relay lets the game's Flash content reach, and how much it holds. A value taken
// on the GUI thread and copied to the relay's thread, so that the relay never reads the
// configuration while the GUI thread may change it.
class RelayPolicy
{
public:
    RelayPolicy() = default;
    RelayPolicy(const GameSiteScope &scope, const QList<quint16> &ports, const QStringList &extraHosts);
    // The game site of the configuration, its own port (443 when GameURL names none) and the ports
    // and hosts the build adds.
    static RelayPolicy fromConfiguration();

    // A game server: a host of the game site (GameURL's host, its registrable domain or a
    // subdomain) on an allowed port.
    bool allowsDestination(const QString &host, quint16 port) const;
    // A page of the game site (by its web origin, as a browser's Origin header names it).
    bool allowsOrigin(const QString &origin) const;

    // The hosts and ports the player is told about, one relay address each: the player matches
    // a movie's host and port exactly.
    QStringList hosts() const { return m_hosts; }
    QList<quint16> ports() const { return m_ports; }

    int maxConnectionsPerOrigin() const { return m_maxConnectionsPerOrigin; }
    void setMaxConnectionsPerOrigin(int count) { m_maxConnectionsPerOrigin = count; }
    // Bytes the relay holds per direction of one connection before it stops reading.
    qint64 bufferCap() const { return m_bufferCap; }
    void setBufferCap(qint64 bytes) { m_bufferCap = bytes; }
    int connectTimeoutMs() const { return m_connectTimeoutMs; }
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }

private:
    GameSiteScope m_scope;
    QList<quint16> m_ports;
    QStringList m_hosts;
    int m_maxConnectionsPerOrigin = 8;
    qint64 m_bufferCap = 256 * 1024;
    int m_connectTimeoutMs = 10000;
};
