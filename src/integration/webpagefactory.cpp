#include "integration/webpagefactory.h"

#include "browser/webpage.h"
#include "config/launcherconfig.h"
#include "flashplayer/flashplayerfiles.h"
#include "flashplayer/flashplayerscheme.h"
#include "flashplayer/flashplayerscript.h"
#include "integration/downloadhandoff.h"
#include "integration/pagebridge.h"
#include "siterules/loginform.h"
#include "webengine/launcherprofile.h"

#include <QFile>
#include <QMessageBox>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

const QString kBridgeName = QStringLiteral("jshelper");

// Frames too: the game's client may sit in a frame of the game's own site. Inserting it again
// replaces the one there.
void insertFlashPlayerScript(QWebEngineScriptCollection *scripts)
{
    insertScript(scripts, QStringLiteral("flashplayer.js"), FlashPlayerScript::source(), QWebEngineScript::DocumentCreation,
                 true);
}

} // namespace

WebPage *createWebPage(QWidget *parent, PasswordManager *passwordManager)
{
    QWebEngineProfile *profile = LauncherProfile::profile();
    profile->setHttpUserAgent(QStringLiteral(" VeltrixClient/") + LauncherConfig::instance()->gameConfig.version());
    DownloadHandoff::install(profile);

    auto *page = new WebPage(profile, parent);
    // The scripts belong to the page, not to the shared profile: the engine gives a page's own
    // scripts to every render process the page gets, also to the one that replaces a crashed
    // process, which never receives the profile's scripts again.
    QWebEngineScriptCollection *scripts = &page->scripts();
    const QString channelScript = loadWebChannelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    insertScript(scripts, QStringLiteral("qwebchannel.js"), channelScript, QWebEngineScript::DocumentCreation);
    insertScript(scripts, QStringLiteral("documentcreation.js"), LoginForm::markerScript(), QWebEngineScript::DocumentCreation);
    insertScript(scripts, QStringLiteral("documentready.js"), LoginForm::pageScript(), QWebEngineScript::DocumentReady);
    if (FlashPlayerFiles::isAvailable()) {
        FlashPlayerScheme::install(profile);
        insertFlashPlayerScript(scripts);
        page->logConsoleMessagesFrom(FlashPlayerScheme::baseUrl().toString(), QStringLiteral("Flash player:"));
    }
    // Without this the engine holds back a game's sound (and the Flash player shows a play button)
    // until the player clicks.
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    auto *channel = new QWebChannel(page);
    page->setWebChannel(channel);
    // Each page gets its own bridge that knows which page calls it, so that only the game's
    // own site can reach the saved logins.
    channel->registerObject(kBridgeName, new PageBridge(page, passwordManager, page));
    return page;
}

void insertScript(QWebEngineScriptCollection *scripts, const QString &name, const QString &source, int injectionPoint,
                  bool runsOnSubFrames)
{
    QWebEngineScript script;
    script.setSourceCode(source);
    script.setName(name);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setInjectionPoint(QWebEngineScript::InjectionPoint(injectionPoint));
    script.setRunsOnSubFrames(runsOnSubFrames);

    // A script inserted twice would run twice per document.
    const QList<QWebEngineScript> existing = findScripts(*scripts, name);
    if (existing.size() == 1 && existing.first() == script)
        return;
    for (const QWebEngineScript &old : existing)
        scripts->remove(old);
    scripts->insert(script);
}

QString loadWebChannelScript(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Debug"),
                        QStringLiteral("Couldn't load Qt's QWebChannel API! ") + path);
        box.exec();
    }
    const QString text = QString::fromLatin1(file.readAll());
    file.close();
    return text;
}

void refreshFitGameToWindow(QWebEnginePage *page)
{
    if (!FlashPlayerFiles::isAvailable())
        return;
    const bool fit = FlashPlayerScript::fitsToWindow();
    // Documents made from now on read it from the script, the one on screen is told.
    insertFlashPlayerScript(&page->scripts());
    page->runJavaScript(QStringLiteral("document.dispatchEvent(new CustomEvent('launcherfitgame', {detail: %1}));")
                            .arg(fit ? QStringLiteral("true") : QStringLiteral("false")),
                        QWebEngineScript::MainWorld);
}
