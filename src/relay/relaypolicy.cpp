/*
 * Decides what the socket relay may reach. fromConfiguration builds a RelayPolicy from the game
 * site scope and the build's port and host lists. The policy keeps a list of ports without
 * duplicates, lower-case ACE host names of the game site, and the restricted range of the game
 * site's own host. A request is checked in stages: allowsDestination matches the requested name
 * exactly, and allowsAddress judges the address that name resolved to. allowsOrigin checks the
 * page's Origin header against the game site. restrictedRange sorts IPv4 addresses by a prefix
 * table and IPv6 addresses by their leading bytes.
 */
#include "relay/relaypolicy.h"

#include "relay/relaybuild.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrl>

namespace {

QStringList builtInList(const char *value)
{
    // Splits on any run of semicolons, commas and whitespace, so "a, b;c" gives three entries and
    // an empty value gives none.
    return QString::fromLatin1(value).split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts);
}

bool inIPv4Range(quint32 address, quint32 network, int prefixLength)
{
    const quint32 mask = prefixLength == 0 ? 0 : ~quint32(0) << (32 - prefixLength);
    return (address & mask) == (network & mask);
}

QString restrictedIPv4Range(quint32 a)
{
    struct Range
    {
        quint32 network;
        int prefixLength;
        const char *name;
    };
    static const Range ranges[] = {
        {0x00000000, 8, "unspecified"},   // 0.0.0.0/8, "this network"
        {0x7f000000, 8, "loopback"},      // 127.0.0.0/8
        {0x0a000000, 8, "private"},       // 10.0.0.0/8
        {0xac100000, 12, "private"},      // 172.16.0.0/12
        {0xc0a80000, 16, "private"},      // 192.168.0.0/16
        {0xa9fe0000, 16, "link-local"},   // 169.254.0.0/16
        {0x64400000, 10, "shared"},       // 100.64.0.0/10, carrier-grade NAT
        {0xe0000000, 4, "multicast"},     // 224.0.0.0/4
        {0xf0000000, 4, "reserved"},      // 240.0.0.0/4 and the broadcast address
    };
    for (const Range &range : ranges) {
        if (inIPv4Range(a, range.network, range.prefixLength))
            return QString::fromLatin1(range.name);
    }
    return QString();
}

} // namespace

RelayPolicy::RelayPolicy(const GameSiteScope &scope, const QList<quint16> &ports, const QStringList &extraHosts)
    : m_scope(scope)
{
    for (quint16 port : ports) {
        // Port 0 and repeats are dropped; the remaining ports keep the order they first appeared
        // in.
        if (port != 0 && !m_ports.contains(port))
            m_ports.append(port);
    }
    // A host that is a name rather than an address gives a null QHostAddress and so "unspecified",
    // which allowsAddress never accepts.
    m_gameHostRange = restrictedRange(QHostAddress(scope.host));
    QStringList candidates{scope.host, scope.domain};
    candidates += extraHosts;
    for (const QString &candidate : candidates) {
        // Lower-casing and ACE encoding make one host spelled in Unicode or in another case count
        // once; an empty result is skipped.
        const QString host = QString::fromLatin1(QUrl::toAce(candidate.trimmed().toLower()));
        if (host.isEmpty() || m_hosts.contains(host))
            continue;
        if (!isGameSiteHost(host, scope)) {
            qWarning().noquote() << "Socket relay: leaving out" << candidate << "(not a host of the game site)";
            continue;
        }
        m_hosts.append(host);
    }
}

RelayPolicy RelayPolicy::fromConfiguration()
{
    const GameSiteScope scope = gameSiteScope();
    // A port of zero or less means GameURL names none, and 443 is used.
    QList<quint16> ports{quint16(scope.port > 0 ? scope.port : 443)};
    for (const QString &entry : builtInList(LAUNCHER_FLASH_SOCKET_PORTS)) {
        bool ok = false;
        // Entries that are not numbers, are 0 or are above 65535 are logged and ignored.
        const uint port = entry.toUInt(&ok);
        if (ok && port > 0 && port < 65536)
            ports.append(quint16(port));
        else
            qWarning().noquote() << "Socket relay: ignoring the port" << entry;
    }
    return RelayPolicy(scope, ports, builtInList(LAUNCHER_FLASH_SOCKET_HOSTS));
}

bool RelayPolicy::allowsDestination(const QString &host, quint16 port) const
{
    // The port is checked first; the host is then compared in the same lower-case ACE form the
    // constructor stored, though without trimming.
    if (host.isEmpty() || !m_ports.contains(port))
        return false;
    return m_hosts.contains(QString::fromLatin1(QUrl::toAce(host.toLower())));
}

QString RelayPolicy::restrictedRange(const QHostAddress &address)
{
    // A null address, such as one made from a string that is no address, counts as unspecified.
    if (address.isNull())
        return QStringLiteral("unspecified");
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return restrictedIPv4Range(address.toIPv4Address());
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    const auto allZero = [&bytes](int from, int to) {
        for (int i = from; i < to; ++i) {
            if (bytes[i] != 0)
                return false;
        }
        return true;
    };
    const auto embeddedIPv4 = [&bytes] {
        return quint32(bytes[12]) << 24 | quint32(bytes[13]) << 16 | quint32(bytes[14]) << 8 | quint32(bytes[15]);
    };
    if (allZero(0, 16))
        return QStringLiteral("unspecified");
    if (allZero(0, 15) && bytes[15] == 1)
        return QStringLiteral("loopback");
    // ::ffff:a.b.c.d (mapped) and ::a.b.c.d (compatible) reach the IPv4 address.
    if (allZero(0, 10) && ((bytes[10] == 0xff && bytes[11] == 0xff) || (bytes[10] == 0 && bytes[11] == 0)))
        return restrictedIPv4Range(embeddedIPv4());
    if (bytes[0] == 0xff)
        return QStringLiteral("multicast");
    if ((bytes[0] & 0xfe) == 0xfc)
        return QStringLiteral("unique-local");
    if (bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80)
        return QStringLiteral("link-local");
    if (bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0xc0)
        return QStringLiteral("private"); // the old site-local range
    return QString();
}

bool RelayPolicy::allowsAddress(const QHostAddress &address) const
{
    const QString range = restrictedRange(address);
    return range.isEmpty() || (range == m_gameHostRange && range != QLatin1String("unspecified"));
}

QString RelayPolicy::normalisedOrigin(const QString &origin)
{
    // StrictMode makes malformed input invalid instead of being tolerantly repaired.
    const QUrl url(origin, QUrl::StrictMode);
    // An origin is scheme, host and port only.
    if (origin.isEmpty() || !url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery()
        || url.hasFragment() || !url.userInfo().isEmpty())
        return QString();
    return webOrigin(url);
}

bool RelayPolicy::allowsOrigin(const QString &origin) const
{
    const QString normalised = normalisedOrigin(origin);
    // The normalised form is parsed again and checked by isGameSiteUrl against the stored scope.
    return !normalised.isEmpty() && isGameSiteUrl(QUrl(normalised), m_scope);
}
