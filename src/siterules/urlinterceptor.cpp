#include "siterules/urlinterceptor.h"

#include "platform/systembrowser.h"
#include "webengine/launcherprofile.h"

#include <QDebug>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>

namespace URLInterceptor {

namespace {

// Addresses that belong in the system's browser. Order matters only for speed: the first match
// wins. Games: corsairgale, novadrift, tidewars, emberfall, skyreach (their Facebook pages use
// the name less its last letter).
const char *const kExternalPatterns[] = {
    // 1: corporate site, 2: payment shop
    ".*://www\\.veltrix\\.com.*",
    "https://shop\\.veltrix\\.com/.*",
    // 3-12: Discord, Twitter, YouTube, Pinterest, partner portal (bare host, then any subdomain)
    ".*://discord\\..*",
    ".*://.*\\.discord\\..*",
    ".*://twitter\\..*",
    ".*://.*\\.twitter\\..*",
    ".*://youtube\\..*",
    ".*://.*\\.youtube\\..*",
    ".*://pinterest\\..*",
    ".*://.*\\.pinterest\\..*",
    ".*://playportal\\..*",
    ".*://.*\\.playportal\\..*",
    // 13-17: the games' Facebook pages
    ".*:.*facebook\\..*/corsairgal.*",
    ".*:.*facebook\\..*/novadrif.*",
    ".*:.*facebook\\..*/tidewar.*",
    ".*:.*facebook\\..*/emberfal.*",
    ".*:.*facebook\\..*/skyreac.*",
    // 18-22: the games' forums
    ".*:.*board-.*\\.corsairgale\\..*",
    ".*:.*board-.*\\.novadrift\\..*",
    ".*:.*board-.*\\.tidewars\\..*",
    ".*:.*board-.*\\.emberfall\\..*",
    ".*:.*board-.*\\.skyreach\\..*",
    // 23: forum login on the maker's domain, 24-28: on each game's forum
    ".*:.*\\.veltrix\\..*/board/vx-game-login.*",
    ".*:.*board-.*\\.corsairgale\\..*vx-game-login.*",
    ".*:.*board-.*\\.novadrift\\..*vx-game-login.*",
    ".*:.*board-.*\\.tidewars\\..*vx-game-login.*",
    ".*:.*board-.*\\.emberfall\\..*vx-game-login.*",
    ".*:.*board-.*\\.skyreach\\..*vx-game-login.*",
    // 29-33: the game sites' redirects to their forums
    ".*:.*\\.corsairgale\\..*/.*\\.redirectToBoard",
    ".*:.*\\.novadrift\\..*/.*\\.redirectToBoard",
    ".*:.*\\.tidewars\\..*/.*\\.redirectToBoard",
    ".*:.*\\.emberfall\\..*/.*\\.redirectToBoard",
    ".*:.*\\.skyreach\\..*/.*\\.redirectToBoard",
    // 34: legal pages
    ".*://legal\\.veltrix\\.com.*",
    // 35: Facebook sign-up, 36: Messenger
    "https://www\\.facebook\\.com/r\\.php",
    "https://www\\.messenger\\.com/",
    // 37-43: Facebook sections
    "https://.*\\.facebook\\.com/lite/",
    "https://.*\\.facebook\\.com/watch/",
    "https://.*\\.facebook\\.com/directory/.*",
    "https://.*\\.facebook\\.com/pages/.*",
    "https://.*\\.facebook\\.com/places/",
    "https://.*\\.facebook\\.com/games/",
    "https://.*\\.facebook\\.com/marketplace/",
    // 44: Facebook Pay, 45: Oculus, 46: Facebook Portal, 47: Instagram
    "https://pay\\.facebook\\.com/",
    "https://www\\.oculus\\.com/",
    "https://portal\\.facebook\\.com/",
    "https://.*\\.instagram\\.com/",
    // 48-52: more Facebook sections
    "https://.*\\.facebook\\.com/local/.*",
    "https://.*\\.facebook\\.com/fundraisers/",
    "https://.*\\.facebook\\.com/biz/.*",
    "https://.*\\.facebook\\.com/facebook",
    "https://.*\\.facebook\\.com/ad_campaign/.*",
    // 53: Facebook for developers
    "https://developers\\.facebook\\.com/\\?ref=pf",
    // 54-58: Facebook company pages
    "https://.*\\.facebook\\.com/careers/.*",
    "https://.*\\.facebook\\.com/privacy/.*",
    "https://.*\\.facebook\\.com/policies/.*",
    "https://.*\\.facebook\\.com/help/.*",
    "https://.*\\.facebook\\.com/legal/.*",
};

const char *const kInternalPatterns[] = {
    ".*",
};

template <size_t N>
QList<QRegularExpression> compile(const char *const (&patterns)[N])
{
    QList<QRegularExpression> list;
    list.reserve(int(N));
    for (const char *pattern : patterns) {
        // Compiled on first use: game-site addresses never reach a pattern (the matcher rules them
        // out by their words), and compiling all of them here would only delay the start.
        list.append(QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption));
    }
    return list;
}

} // namespace

VXRequestInterceptor *VXRequestInterceptor::instance = nullptr;

VXRequestInterceptor::VXRequestInterceptor(QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
{
}

VXRequestInterceptor::~VXRequestInterceptor()
{
    if (instance == this)
        instance = nullptr;
    qDebug("~VXRequestInterceptor\n");
}

void VXRequestInterceptor::install(QObject *parent, const QStringList &gameSiteOnlySchemes)
{
    auto *interceptor = new VXRequestInterceptor(parent);
    interceptor->m_gameSiteOnlySchemes = gameSiteOnlySchemes;
    interceptor->m_gameSite = gameSiteScope();
    // The lists are complete before the engine's I/O thread can see the interceptor.
    interceptor->externalPatterns = compile(kExternalPatterns);
    interceptor->internalPatterns = compile(kInternalPatterns);
    interceptor->externalMatcher = ExternalUrlMatcher(interceptor->externalPatterns);
    instance = interceptor;
    LauncherProfile::profile()->setUrlRequestInterceptor(interceptor);
}

bool VXRequestInterceptor::isExternalUrl(const QUrl &url)
{
    return instance && instance->matches(url);
}

int VXRequestInterceptor::externalPatternIndex(const QUrl &url) const
{
    const QString text = url.url();
    for (int i = 0; i < externalPatterns.size(); ++i) {
        if (externalPatterns.at(i).match(text).hasMatch())
            return i;
    }
    return -1;
}

bool VXRequestInterceptor::matches(const QUrl &url) const
{
    // Runs for every request: most addresses are rejected without any regular expression.
    return externalMatcher.matches(url.url());
}

bool VXRequestInterceptor::matchesPlain(const QUrl &url) const
{
    if (externalPatternIndex(url) >= 0)
        return true;
    const QString text = url.url();
    for (const QRegularExpression &re : internalPatterns) {
        if (re.match(text).hasMatch())
            return false;
    }
    return false;
}

void VXRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (m_gameSiteOnlySchemes.contains(info.requestUrl().scheme())) {
        // The first party is the top-level document the request is made for.
        if (!isGameSiteUrl(info.firstPartyUrl(), m_gameSite)) {
            qWarning().noquote() << "Refused" << info.requestUrl().toString(QUrl::RemoveQuery) << "for a page under"
                                 << webOrigin(info.firstPartyUrl());
            info.block(true);
        }
        return;
    }
    const QUrl url(info.requestUrl().toString(), QUrl::TolerantMode);
    if (!matches(url))
        return;
    if (info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeLink
        && (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
            || info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeSubFrame)) {
        SystemBrowser::open(info.requestUrl());
    }
    info.block(true);
}

} // namespace URLInterceptor
