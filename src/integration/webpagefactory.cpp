#include "integration/webpagefactory.h"

#include "browser/webpage.h"
#include "config/launcherconfig.h"
#include "flashplayer/flashplayerfiles.h"
#include "flashplayer/flashplayerscheme.h"
#include "flashplayer/flashplayerscript.h"
#include "integration/downloadhandoff.h"
#include "integration/pagebridge.h"
#include "platform/launcherprofile.h"

#include <QFile>
#include <QMessageBox>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

const QString kBridgeName = QStringLiteral("jshelper");

const QString kMarkerScript = QStringLiteral(
    "function clientJSHook() {     console.warn('Luke I am your launcher!');     return true; };");

// Wires the site's login form, remember-me box and external links to the bridge. The handlers
// use the global jshelper only when the player acts, by which time the channel is connected.
const QString kLoginFormScript = QStringLiteral(
    "new QWebChannel(qt.webChannelTransport, function (channel) {"
    "     window.jshelper = channel.objects.jshelper;"
    "     if (jshelper === undefined) { console.warn('jshelper is undefined'); }"
    "     else { console.warn('jshelper is awesome'); }"
    "     if ($('#vxgcl_login_form_username').length) { }"
    "     else { jshelper.saveSuccessfulLogin(); }"
    "     if ($('.vxgcl_remember_me_checkbox').length) { jshelper.initRememberCheckBoxTriggered(); }"
    "     jshelper.getLoginToFill(fillSavedLoginAtFirstAction);"
    "     if (typeof triggeredSaveUserID === 'function') { triggeredSaveUserID(); }"
    " });"
    // One saved login: its name now, its password only at the player's first pointer or key press
    // in the form (caught on the window before the page's own handlers on the form), so that no
    // script of the page reads it earlier. A submission while the password is on its way is held
    // and made again once it is in: that is the player's own Log in or Return, never the launcher's.
    " function fillSavedLoginAtFirstAction(saved) {"
    "     var nameField = document.getElementById('vxgcl_login_form_username');"
    "     var passwordField = document.getElementById('vxgcl_login_form_password');"
    "     if (!saved || !saved.userName || !nameField || !passwordField || !passwordField.form) { return; }"
    "     if (nameField.value !== '' || passwordField.value !== '') { return; }"
    "     var form = passwordField.form;"
    "     var userName = saved.userName;"
    "     var ownPlaceholder = passwordField.getAttribute('placeholder');"
    "     var asking = false, held = false, heldSubmitter = null;"
    "     nameField.value = userName;"
    "     passwordField.setAttribute('placeholder', saved.placeholder);"
    "     function restorePlaceholder() {"
    "         if (ownPlaceholder === null) { passwordField.removeAttribute('placeholder'); }"
    "         else { passwordField.setAttribute('placeholder', ownPlaceholder); }"
    "     }"
    "     function holdSubmission(event) {"
    "         if (event.target !== form) { return; }"
    "         if (!asking) { window.removeEventListener('submit', holdSubmission, true); return; }"
    "         event.preventDefault();"
    "         event.stopImmediatePropagation();"
    "         held = true;"
    "         heldSubmitter = event.submitter || null;"
    "     }"
    "     function submitHeld() {"
    "         try { form.requestSubmit(heldSubmitter); } catch (error) { form.requestSubmit(); }"
    "     }"
    "     function firstAction(event) {"
    "         if (!event.isTrusted || !(event.target instanceof Node) || !form.contains(event.target)) { return; }"
    "         window.removeEventListener('pointerdown', firstAction, true);"
    "         window.removeEventListener('keydown', firstAction, true);"
    "         asking = true;"
    "         jshelper.getLoginPassword(userName, function(password) {"
    "             asking = false;"
    "             window.removeEventListener('submit', holdSubmission, true);"
    "             restorePlaceholder();"
    "             var fill = password !== '' && nameField.value === userName && passwordField.value === '';"
    "             if (fill) { passwordField.value = password; }"
    "             if (held && passwordField.value !== '') { submitHeld(); }"
    "         });"
    "     }"
    "     window.addEventListener('pointerdown', firstAction, true);"
    "     window.addEventListener('keydown', firstAction, true);"
    "     window.addEventListener('submit', holdSubmission, true);"
    " }"
    " $('#vxgcl_login_form_username').blur(function() {"
    "     if ($(this).val() !== '') {"
    "         jshelper.getLoginPassword($(this).val(), function(password) {"
    "             $('#vxgcl_login_form_password').val(password);"
    "         });"
    "     }"
    " });"
    " $('#vxgcl_login_form_username').bind('change keyup',function() {"
    "     if ($(this).val() !== '') { jshelper.onLoginInputChange($(this).val()); }"
    " });"
    " $('#vxgcl_login_form_username').click(function() {"
    "     if ($(this).val() === '') { jshelper.getLoginUsername($(this).offset(), $(this).width()); }"
    " });"
    " $('.vxgcl_remember_me_checkbox').change(function(event) {"
    "     jshelper.onRememberCheckBoxTriggered(event.target.checked);"
    " });"
    " $('.vxgcl_login_form').submit(function() {"
    "     var username = $('#vxgcl_login_form_username').val();"
    "     var password = $('#vxgcl_login_form_password').val();"
    "     if (username.length === 0 || password.length === 0) { return; }"
    "     jshelper.submit(username, password);"
    " });"
    " function openExternalLink(url) {     jshelper.openExternalLink(url);     };"
    " $('.externalLinks a').each(function() {"
    "     this.onclick = function() { openExternalLink(this.href); return false };"
    "     this.target = '';"
    " });"
    " function saveUserID(userId, instanceId) {     jshelper.saveUserID(userId, instanceId);     };");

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
    insertScript(scripts, QStringLiteral("documentcreation.js"), kMarkerScript, QWebEngineScript::DocumentCreation);
    insertScript(scripts, QStringLiteral("documentready.js"), kLoginFormScript, QWebEngineScript::DocumentReady);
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
