#include "integration/pagebridge.h"

#include "credentials/passwordhelper.h"
#include "credentials/passwordmanager.h"
#include "integration/gamesite.h"
#include "platform/systembrowser.h"

#include <QDebug>
#include <QWebEnginePage>

namespace {

PasswordHelper *sharedHelper()
{
    return PasswordManager::instance()->pageBridge();
}

} // namespace

PageBridge::PageBridge(QWebEnginePage *page, QObject *parent)
    : QObject(parent)
    , m_page(page)
{
}

bool PageBridge::isTrusted(const char *call) const
{
    if (m_page && isGameSiteUrl(m_page->url()))
        return true;
    qWarning().noquote() << "jshelper:" << call << "refused for page"
                         << SystemBrowser::forLog(m_page ? m_page->url().toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)
                                                         : QString());
    return false;
}

void PageBridge::getLoginUsername(const QJsonValue &position, const QJsonValue &width)
{
    if (isTrusted("getLoginUsername"))
        sharedHelper()->getLoginUsername(position, width);
}

QString PageBridge::getLoginPassword(const QString &username)
{
    if (!isTrusted("getLoginPassword"))
        return QString();
    return sharedHelper()->getLoginPassword(username);
}

void PageBridge::submit(const QString &username, const QString &password)
{
    if (isTrusted("submit"))
        sharedHelper()->submit(username, password);
}

void PageBridge::saveSuccessfulLogin()
{
    sharedHelper()->saveSuccessfulLogin();
}

void PageBridge::openExternalLink(const QString &url)
{
    if (!isTrusted("openExternalLink"))
        return;
    // A player clicks a few links a second at most; a page that calls faster is not a player.
    if (!m_externalLinkWindow.isValid() || m_externalLinkWindow.elapsed() >= 1000) {
        m_externalLinkWindow.start();
        m_externalLinksInWindow = 0;
    }
    if (++m_externalLinksInWindow > MaxExternalLinksPerSecond) {
        if (m_externalLinksInWindow == MaxExternalLinksPerSecond + 1)
            qWarning().noquote() << "jshelper: openExternalLink refused: too many calls";
        return;
    }
    sharedHelper()->openExternalLink(url);
}

void PageBridge::saveUserID(const QString &userId, const QString &instanceId)
{
    if (isTrusted("saveUserID"))
        sharedHelper()->saveUserID(userId, instanceId);
}

void PageBridge::initRememberCheckBoxTriggered()
{
    if (isTrusted("initRememberCheckBoxTriggered"))
        sharedHelper()->initRememberCheckBoxTriggered();
}

void PageBridge::onRememberCheckBoxTriggered(bool checked)
{
    if (isTrusted("onRememberCheckBoxTriggered"))
        sharedHelper()->onRememberCheckBoxTriggered(checked);
}

void PageBridge::onLoginInputChange(const QString &username)
{
    sharedHelper()->onLoginInputChange(username);
}
