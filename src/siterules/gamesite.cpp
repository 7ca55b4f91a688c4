#include "siterules/gamesite.h"

#include "config/launcherconfig.h"

#include <QByteArray>
#include <QHostAddress>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEnginePage>

#include <libpsl.h>

#include <algorithm>
#include <memory>

namespace {

int defaultPort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("http"))
        return 80;
    return -1;
}

int effectivePort(const QUrl &url)
{
    return url.port(defaultPort(url));
}

QString asciiHost(const QUrl &url)
{
    return url.host(QUrl::FullyEncoded).toLower();
}

bool isLoopbackHost(const QString &host)
{
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The public suffix list as the system keeps it: the newer of the copy built into libpsl and the
// distribution's file, which its package updates between releases of the launcher.
const psl_ctx_t *publicSuffixList()
{
    static const std::unique_ptr<psl_ctx_t, void (*)(psl_ctx_t *)> latest(psl_latest(nullptr), psl_free);
    return latest ? latest.get() : psl_builtin();
}

// The part of a host name that one owner registers: "corsairgale.com" for "www.corsairgale.com",
// "corsairgale.co.uk" for "www.corsairgale.co.uk", "x.github.io" for "www.x.github.io". Empty for
// an IP address, a single-label name and a host that is itself a public suffix: such a host
// stands only for itself. In ASCII (punycode), lower case.
QString registrableDomain(const QUrl &url)
{
    const QString host = asciiHost(url);
    if (host.isEmpty() || !QHostAddress(host).isNull())
        return QString();
    const psl_ctx_t *list = publicSuffixList();
    if (!list)
        return QString();
    const QByteArray name = host.toLatin1();
    // A pointer into name, or null for a public suffix and a name below none.
    const char *domain = psl_registrable_domain(list, name.constData());
    return domain ? QString::fromLatin1(domain) : QString();
}

// GameURL names a port only where the site is not on the default one; without one, the page must
// be on the default port of its own scheme (the site may move the player from http to https).
bool gamePortMatches(const QUrl &page, int gamePort)
{
    if (gamePort != -1)
        return effectivePort(page) == gamePort;
    return effectivePort(page) == defaultPort(page);
}

} // namespace

QString webOrigin(const QUrl &url)
{
    QUrl origin = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (origin.port() == defaultPort(origin))
        origin.setPort(-1);
    return QString::fromLatin1(origin.toEncoded());
}

GameSiteScope gameSiteScope()
{
    GameSiteScope scope;
    const GameConfig &config = LauncherConfig::instance()->gameConfig;
    for (const QStringList &list : {config.betaUrls(), config.adminUrls()}) {
        for (const QString &address : list) {
            const QUrl entry = QUrl::fromUserInput(address);
            if (!entry.host().isEmpty())
                scope.exactOrigins.append(webOrigin(entry));
        }
    }
    const QString configured = config.gameUrl();
    if (configured.trimmed().isEmpty())
        return scope;
    const QUrl game = QUrl::fromUserInput(configured);
    scope.host = asciiHost(game);
    if (scope.host.isEmpty())
        return scope;
    scope.port = game.port();
    scope.domain = registrableDomain(game);
    return scope;
}

bool isGameSiteUrl(const QUrl &url)
{
    return isGameSiteUrl(url, gameSiteScope());
}

namespace {

// The host part of the rule, for a host name already in ASCII and lower case (or an address).
bool hostInScope(const QString &host, const GameSiteScope &scope)
{
    if (host.isEmpty() || scope.host.isEmpty())
        return false;
    if (host == scope.host)
        return true;
    return !scope.domain.isEmpty() && (host == scope.domain || host.endsWith(QLatin1Char('.') + scope.domain));
}

} // namespace

bool isGameSiteHost(const QString &host, const GameSiteScope &scope)
{
    QString name = host.toLower();
    if (QHostAddress(name).isNull())
        name = QString::fromLatin1(QUrl::toAce(name));
    return hostInScope(name, scope);
}

bool isGameSiteUrl(const QUrl &url, const GameSiteScope &scope)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    const QString host = asciiHost(url);
    if (host.isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;

    // A page delivered over plain http can be replaced by anyone on the way; only the player's own
    // machine is trusted without TLS, whatever list names the address.
    if (scheme != QLatin1String("https") && !isLoopbackHost(url.host().toLower()))
        return false;

    // Beta and admin entries name exactly the origin they stand for.
    if (scope.exactOrigins.contains(webOrigin(url)))
        return true;
    if (scope.host.isEmpty() || !gamePortMatches(url, scope.port))
        return false;
    return hostInScope(host, scope);
}

QUrl pageTrustAddress(const QWebEnginePage *page)
{
    if (!page)
        return QUrl();
    const QWebEngineHistory *history = page->history();
    const int current = history->currentItemIndex();
    if (current < 0 || current >= history->count())
        return QUrl();
    const QUrl committed = history->itemAt(current).url();
    const QUrl address = page->url();
    if (!isGameSiteUrl(committed))
        return committed;
    return address;
}

bool isGameSitePage(const QWebEnginePage *page)
{
    return isGameSiteUrl(pageTrustAddress(page));
}

bool isInternalGamePage(const QUrl &url)
{
    return isGameSiteUrl(url) && url.toDisplayString().contains(QLatin1String("internal"));
}

QStringList runningGamePageMarkers()
{
    return {QStringLiteral("action=internalMap"), QStringLiteral("action=internalGame")};
}

bool isRunningGamePage(const QUrl &url)
{
    const QString address = url.url();
    const QStringList markers = runningGamePageMarkers();
    return std::any_of(markers.begin(), markers.end(), [&address](const QString &marker) { return address.contains(marker); });
}
