/*
 * Decides whether an address belongs to the game's site by comparing its lowercased host with
 * hosts taken from the launcher configuration: the game address's host, its derived domain and
 * subdomains, and exact hosts from the beta and admin lists.
 */
#include "integration/gamesite.h"

#include "config/launcherconfig.h"

#include <QHostAddress>
#include <QUrl>

namespace {

QString hostOf(const QString &address)
{
    return QUrl(address, QUrl::TolerantMode).host().toLower();
}

// www.corsairgale.com stands for corsairgale.com and its subdomains; an IP address or a
// single-label name such as localhost stands only for itself.
QString domainOf(const QString &host)
{
    if (host.isEmpty() || !QHostAddress(host).isNull())
        return QString();
    const int dots = host.count(QLatin1Char('.'));
    if (dots == 0)
        return QString();
    if (dots == 1)
        return host;
    // Drops the first label: a.b.example.org gives b.example.org, which then admits any host
    // ending in .b.example.org.
    return host.mid(host.indexOf(QLatin1Char('.')) + 1);
}

} // namespace

bool isGameSiteUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;

    const GameConfig &config = LauncherConfig::instance()->gameConfig;
    const QString gameHost = hostOf(config.gameUrl());
    if (!gameHost.isEmpty() && host == gameHost)
        return true;
    const QString domain = domainOf(gameHost);
    // The dot before the domain keeps notexample.org from matching example.org.
    if (!domain.isEmpty() && (host == domain || host.endsWith(QLatin1Char('.') + domain)))
        return true;

    const QStringList lists[] = {config.betaUrls(), config.adminUrls()};
    for (const QStringList &list : lists) {
        for (const QString &address : list) {
            const QString other = hostOf(address);
            // Beta and admin hosts match exactly, never their subdomains.
            if (!other.isEmpty() && host == other)
                return true;
        }
    }
    return false;
}
