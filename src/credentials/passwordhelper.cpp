#include "credentials/passwordhelper.h"

#include "config/launcherconfig.h"
#include "credentials/loginmenuwindow.h"
#include "credentials/passwordmanager.h"
#include "platform/systembrowser.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>
#include <QVariantMap>

namespace {

void hideLoginMenu()
{
    if (LoginMenuWindow *menu = PasswordManager::instance()->loginMenu())
        menu->hide();
}

// A text such as "javascript:..." or "file:..." names a scheme of its own; "localhost:8080/x"
// (a host with a port) does not.
QString ownScheme(const QString &text)
{
    static const QRegularExpression schemePrefix(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d)"));
    const QRegularExpressionMatch match = schemePrefix.match(text);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

PasswordHelper::PasswordHelper(QObject *parent)
    : QObject(parent)
{
}

void PasswordHelper::getLoginUsername(const QJsonValue &position, const QJsonValue &width)
{
    qInfo() << width.toVariant();
    const QVariantMap offset = position.toVariant().toMap();
    const double left = offset.value(QStringLiteral("left")).toDouble();
    const double top = offset.value(QStringLiteral("top")).toDouble();
    const double w = width.toDouble(0.0);
    PasswordManager::instance()->showLoginMenu(left, top, w);
}

QString PasswordHelper::getLoginPassword(const QString &username)
{
    const QString gameName = LauncherConfig::instance()->gameConfig.gameName();
    return PasswordManager::instance()->credentialFor(gameName, username).second;
}

void PasswordHelper::submit(const QString &username, const QString &password)
{
    PasswordManager::instance()->submitLogin(username, password);
}

void PasswordHelper::saveSuccessfulLogin()
{
    // Saving is driven by the main window's URL handler when an internal page is reached.
}

void PasswordHelper::openExternalLink(const QString &url)
{
    // The text comes from the page: a text naming a scheme of its own other than http or https
    // (javascript:, file:, a registered protocol handler) is refused as it stands instead of being
    // read as a host name.
    const QString scheme = ownScheme(url);
    QString address = url;
    if (!address.startsWith(QLatin1String("http")))
        address.prepend(QLatin1String("http://"));
    const QUrl target = (!scheme.isEmpty() && !isWebScheme(scheme)) ? QUrl(url) : QUrl(address, QUrl::TolerantMode);
    if (!isWebScheme(target.scheme().toLower()) || !SystemBrowser::isOpenable(target)) {
        qWarning().noquote() << "refusing to open external url" << SystemBrowser::forLog(url);
        return;
    }
    qInfo().noquote() << "opening external url " + SystemBrowser::forLog(address);
    SystemBrowser::open(target);
}

void PasswordHelper::saveUserID(const QString &userId, const QString &instanceId)
{
    if (userId.length() < 2 || instanceId.length() < 2)
        return;
    QSettings settings;
    settings.setValue(QStringLiteral("userId"), userId);
    settings.setValue(QStringLiteral("instance"), instanceId);
}

void PasswordHelper::initRememberCheckBoxTriggered()
{
    PasswordManager *store = PasswordManager::instance();
    store->setRememberCheckBoxSeen(true);
    store->setPageRememberCheckBox(store->rememberCredentials());
}

void PasswordHelper::onRememberCheckBoxTriggered(bool checked)
{
    PasswordManager::instance()->setRememberCredentials(checked);
    hideLoginMenu();
}

void PasswordHelper::onLoginInputChange(const QString &username)
{
    if (!username.isEmpty())
        hideLoginMenu();
}
