/*
 * Implements the page's jshelper slots. Each credential, identity and link slot first asks
 * isTrusted, which reads the page's address through a callback at call time and accepts only a
 * game-site address while the password manager still exists. Refused calls are logged without
 * query or user info. External links also pass a per-bridge counter that restarts each second,
 * then a scheme test, before going to the system browser.
 */
#include "integration/pagebridge.h"

#include "config/launcherconfig.h"
#include "config/settingskeys.h"
#include "login/passwordmanager.h"
#include "platform/systembrowser.h"
#include "siterules/gamesite.h"
#include "texts/interfacetext.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSettings>
#include <QWebEnginePage>

namespace {

// A text such as "javascript:..." or "file:..." names a scheme of its own; "localhost:8080/x"
// (a host with a port) does not.
QString ownScheme(const QString &text)
{
    // The negative lookahead rejects a digit after the colon, so "localhost:8080/x" gives no
    // scheme while "javascript:x" gives javascript and "File:/x" gives file.
    static const QRegularExpression schemePrefix(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d)"));
    const QRegularExpressionMatch match = schemePrefix.match(text);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

PageBridge::PageBridge(QWebEnginePage *page, PasswordManager *passwordManager, QObject *parent)
    : PageBridge([page = QPointer<QWebEnginePage>(page)] { return pageTrustAddress(page); }, passwordManager, parent)
{
}

PageBridge::PageBridge(PageAddress address, PasswordManager *passwordManager, QObject *parent)
    : QObject(parent)
    , m_address(std::move(address))
    , m_passwordManager(passwordManager)
{
}

bool PageBridge::isTrusted(const char *call) const
{
    // Read on every call, so a page that navigates away from the game site is refused from then
    // on.
    const QUrl address = m_address();
    // The QPointer becomes null when the manager is deleted, which makes every later call refused.
    if (m_passwordManager && isGameSiteUrl(address))
        return true;
    qWarning().noquote() << "jshelper:" << call << "refused for page"
                         << SystemBrowser::forLog(address.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
    return false;
}

void PageBridge::getLoginUsername(const QJsonValue &position, const QJsonValue &width)
{
    if (!isTrusted("getLoginUsername"))
        return;
    qInfo() << width.toVariant();
    const QVariantMap offset = position.toVariant().toMap();
    const double left = offset.value(QStringLiteral("left")).toDouble();
    const double top = offset.value(QStringLiteral("top")).toDouble();
    m_passwordManager->showLoginMenu(left, top, width.toDouble(0.0));
}

QString PageBridge::getLoginPassword(const QString &username)
{
    if (!isTrusted("getLoginPassword"))
        return QString();
    const QString gameName = LauncherConfig::instance()->gameConfig.gameName();
    return m_passwordManager->passwordForField(gameName, username);
}

QVariantMap PageBridge::getLoginToFill()
{
    if (!isTrusted("getLoginToFill"))
        return QVariantMap();
    const QString userName = m_passwordManager->userNameToFillOnLoad();
    // With no login to fill the result is an empty map, not one holding an empty name.
    if (userName.isEmpty())
        return QVariantMap();
    return QVariantMap{{QStringLiteral("userName"), userName},
                       {QStringLiteral("placeholder"), interfaceText(TextId::SavedPasswordPlaceholder)}};
}

void PageBridge::submit(const QString &username, const QString &password)
{
    if (isTrusted("submit"))
        m_passwordManager->submitLogin(username, password);
}

void PageBridge::saveSuccessfulLogin()
{
    // Saving is driven by the main window's URL handler when an internal page is reached.
}

bool PageBridge::withinExternalLinkRate()
{
    // A player clicks a few links a second at most; a page that calls faster is not a player.
    if (!m_externalLinkWindow.isValid() || m_externalLinkWindow.elapsed() >= 1000) {
        m_externalLinkWindow.start();
        m_externalLinksInWindow = 0;
    }
    if (++m_externalLinksInWindow <= MaxExternalLinksPerSecond)
        return true;
    // Only the first refusal in a window is logged, so a burst of calls writes one line.
    if (m_externalLinksInWindow == MaxExternalLinksPerSecond + 1)
        qWarning().noquote() << "jshelper: openExternalLink refused: too many calls";
    return false;
}

void PageBridge::openExternalLink(const QString &url)
{
    if (!isTrusted("openExternalLink") || !withinExternalLinkRate())
        return;
    // A text naming a scheme of its own other than http or https (javascript:, file:, a
    // registered protocol handler) is refused as it stands instead of being read as a host name.
    const QString scheme = ownScheme(url);
    QString address = url;
    if (!address.startsWith(QLatin1String("http")))
        address.prepend(QLatin1String("http://"));
    const QUrl target(address, QUrl::TolerantMode);
    if ((!scheme.isEmpty() && !isWebScheme(scheme)) || !SystemBrowser::isOpenable(target)) {
        qWarning().noquote() << "refusing to open external url"
                             << SystemBrowser::forLog(QUrl(url, QUrl::TolerantMode).toDisplayString(QUrl::RemoveUserInfo));
        return;
    }
    qInfo().noquote() << "opening external url " + SystemBrowser::forLog(target.toDisplayString(QUrl::RemoveUserInfo));
    SystemBrowser::open(target);
}

void PageBridge::saveUserID(const QString &userId, const QString &instanceId)
{
    // IDs shorter than two characters are ignored and nothing is written.
    if (!isTrusted("saveUserID") || userId.length() < 2 || instanceId.length() < 2)
        return;
    QSettings settings;
    settings.setValue(SettingsKeys::UserId, userId);
    settings.setValue(SettingsKeys::Instance, instanceId);
}

void PageBridge::initRememberCheckBoxTriggered()
{
    if (!isTrusted("initRememberCheckBoxTriggered"))
        return;
    m_passwordManager->session()->setRememberCheckBoxSeen(true);
    m_passwordManager->setPageRememberCheckBox(m_passwordManager->store()->rememberCredentials());
}

void PageBridge::onRememberCheckBoxTriggered(bool checked)
{
    if (!isTrusted("onRememberCheckBoxTriggered"))
        return;
    m_passwordManager->store()->setRememberCredentials(checked);
    m_passwordManager->hideLoginMenu();
}

void PageBridge::onLoginInputChange(const QString &username)
{
    // Not gated by isTrusted: it only hides the menu, and only for a non-empty name.
    if (m_passwordManager && !username.isEmpty())
        m_passwordManager->hideLoginMenu();
}
