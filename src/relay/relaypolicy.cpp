#include "relay/relaypolicy.h"

#include "relay/relaybuild.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrl>

namespace {

QStringList builtInList(const char *value)
{
    return QString::fromLatin1(value).split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts);
}

} // namespace

RelayPolicy::RelayPolicy(const GameSiteScope &scope, const QList<quint16> &ports, const QStringList &extraHosts)
    : m_scope(scope)
{
    for (quint16 port : ports) {
        if (port != 0 && !m_ports.contains(port))
            m_ports.append(port);
    }
    QStringList candidates{scope.host, scope.domain};
    candidates += extraHosts;
    for (const QString &candidate : candidates) {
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
    QList<quint16> ports{quint16(scope.port > 0 ? scope.port : 443)};
    for (const QString &entry : builtInList(LAUNCHER_FLASH_SOCKET_PORTS)) {
        bool ok = false;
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
    return m_ports.contains(port) && isGameSiteHost(host, m_scope);
}

bool RelayPolicy::allowsOrigin(const QString &origin) const
{
    const QUrl url(origin);
    // An origin is scheme, host and port only.
    if (origin.isEmpty() || !url.isValid() || !url.path().isEmpty() || url.hasQuery() || url.hasFragment()
        || !url.userInfo().isEmpty())
        return false;
    return isGameSiteUrl(url, m_scope);
}
