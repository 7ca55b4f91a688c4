#pragma once

#include "siterules/gamesite.h"

#include <QHostAddress>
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

    // A game server by name: exactly one of the hosts the player is told about (GameURL's host,
    // its registrable domain, the hosts the build adds), on an allowed port. Another name of the
    // game's domain is not enough: its address is whatever its record says.
    bool allowsDestination(const QString &host, quint16 port) const;
    // An address a game server's name resolved to: a public one, or one of the ranges that only
    // reach the player's own machine or network (loopback, private, link-local, shared,
    // unique-local, unspecified, multicast, reserved) only when GameURL's own host is an address
    // of that range (a game site on the player's machine or network, as the demo's).
    bool allowsAddress(const QHostAddress &address) const;
    // The range an address lies in when it is not a public one ("loopback", "private", ...), an
    // IPv4-mapped or -compatible IPv6 address read as its IPv4 address; empty for a public address.
    static QString restrictedRange(const QHostAddress &address);
    // A page of the game site (by its web origin, as a browser's Origin header names it).
    bool allowsOrigin(const QString &origin) const;
    // The origin as a browser writes it (scheme and host in lower case, no default port), so that
    // differently spelled headers of one page count as one; empty when it is not an origin.
    static QString normalisedOrigin(const QString &origin);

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
    QString m_gameHostRange;
    int m_maxConnectionsPerOrigin = 8;
    qint64 m_bufferCap = 256 * 1024;
    int m_connectTimeoutMs = 10000;
};
