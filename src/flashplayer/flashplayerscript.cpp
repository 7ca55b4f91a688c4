/*
 * Builds the document-creation script from a resource file by appending a call with five
 * arguments: the game site's scope, the player configuration, two page-side expressions for origin
 * and ancestor origins, and the launcher options. Settings and interface texts are read each time
 * the script is built, so a rebuilt script carries their current values.
 */
#include "flashplayer/flashplayerscript.h"

#include "config/settingskeys.h"
#include "flashplayer/flashplayerscheme.h"
#include "siterules/gamesite.h"
#include "texts/interfacetext.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

namespace {

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject siteScope()
{
    const GameSiteScope scope = gameSiteScope();
    return {{QStringLiteral("exactOrigins"), QJsonArray::fromStringList(scope.exactOrigins)},
            {QStringLiteral("host"), scope.host},
            {QStringLiteral("domain"), scope.domain},
            {QStringLiteral("port"), scope.port}};
}

// Process-wide; setLoadingStallMs changes what scripts built afterwards carry, not a script a page
// already has.
int g_loadingStallMs = FlashPlayerScript::DefaultLoadingStallMs;

} // namespace

bool FlashPlayerScript::fitsToWindow()
{
    // Read from QSettings on every call, with the default when nothing is stored.
    return QSettings().value(SettingsKeys::FitGameToWindow, SettingsKeys::FitGameToWindowDefault).toBool();
}

void FlashPlayerScript::setLoadingStallMs(int ms)
{
    g_loadingStallMs = ms;
}

QJsonObject FlashPlayerScript::launcherOptions()
{
    return {
        {QStringLiteral("fit"), fitsToWindow()},
        {QStringLiteral("gamePageMarkers"), QJsonArray::fromStringList(runningGamePageMarkers())},
        {QStringLiteral("stallMs"), g_loadingStallMs},
        {QStringLiteral("texts"),
         QJsonObject{{QStringLiteral("loading"), interfaceText(TextId::LoadingGame)},
                     {QStringLiteral("stalled"), interfaceText(TextId::GameNotStarted)},
                     {QStringLiteral("reload"), interfaceText(TextId::Reload)}}},
    };
}

QJsonObject FlashPlayerScript::playerConfig()
{
    return {
        {QStringLiteral("publicPath"), FlashPlayerScheme::baseUrl().toString()},
        // A game: it starts at once, with sound, without the player's own screens in between.
        {QStringLiteral("autoplay"), QStringLiteral("on")},
        {QStringLiteral("unmuteOverlay"), QStringLiteral("hidden")},
        {QStringLiteral("splashScreen"), false},
        // A plug-in file named by the browser switches must not make the player step aside.
        {QStringLiteral("favorFlash"), false},
        // The movie's links load like any link of the page, so the launcher's own rules apply.
        {QStringLiteral("openUrlMode"), QStringLiteral("allow")},
        {QStringLiteral("allowNetworking"), QStringLiteral("all")},
        {QStringLiteral("logLevel"), QStringLiteral("warn")},
    };
}

QString FlashPlayerScript::source()
{
    // These are expressions evaluated in the page, not here: the document's own origin and its
    // ancestors' origins.
    return call(QStringLiteral("self.origin"), QStringLiteral("location.ancestorOrigins"));
}

QString FlashPlayerScript::call(const QString &originExpression, const QString &ancestorsExpression)
{
    QFile file(QStringLiteral(":/launcher/flashplayer.js"));
    // Without the resource the script is empty and no call is appended.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The call is appended right after the trimmed text, so the file must end in an expression
    // that evaluates to a function, e.g. "(f)" followed by "(scope, config, self.origin,
    // location.ancestorOrigins, options);".
    return QString::fromUtf8(file.readAll()).trimmed()
        + QStringLiteral("(%1, %2, %3, %4, %5);")
              .arg(json(siteScope()), json(playerConfig()), originExpression, ancestorsExpression, json(launcherOptions()));
}
