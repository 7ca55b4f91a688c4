/*
 * Gathers version strings from the launcher's config, the running Qt, the WebEngine build macro,
 * the engine's default user agent and the bundled Flash player files, each as one static call.
 */
#include "window/softwareversions.h"

#include "config/launcherconfig.h"
#include "flashplayer/flashplayerfiles.h"

#include <QRegularExpression>
#include <QWebEngineProfile>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

QString SoftwareVersions::launcher()
{
    return LauncherConfig::instance()->gameConfig.version();
}

QString SoftwareVersions::qt()
{
    return QString::fromLatin1(qVersion());
}

QString SoftwareVersions::webEngine()
{
    return QStringLiteral(QTWEBENGINECORE_VERSION_STR);
}

QString SoftwareVersions::chromium()
{
    // Built once on the first call; later calls return the cached string without creating another
    // profile.
    static const QString version = [] {
        // An off-the-record profile of its own starts with the engine's default user agent.
        QWebEngineProfile engineDefaults;
        return chromiumFromUserAgent(engineDefaults.httpUserAgent());
    }();
    return version;
}

QString SoftwareVersions::chromiumFromUserAgent(const QString &userAgent)
{
    // For "... Chrome/87.0.4280.144 Safari/537.36" group 1 is "87.0.4280.144"; with no match
    // captured(1) is empty.
    static const QRegularExpression chrome(QStringLiteral("\\bChrome/([0-9]+(?:\\.[0-9]+)*)"));
    return chrome.match(userAgent).captured(1);
}

QString SoftwareVersions::flashPlayer()
{
    if (!FlashPlayerFiles::isAvailable())
        return QString();
    return QStringLiteral("Ruffle ") + FlashPlayerFiles::version();
}
