#pragma once

#include <QElapsedTimer>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class PasswordManager;
class QWebEnginePage;

// The "jshelper" object of one page, published on the page's web channel. The credential,
// identity and external-link calls are answered only while the page shows the game's own site:
// any other page reached inside the launcher gets nothing and changes nothing. External links
// are also limited to a few a second per page.
class PageBridge : public QObject
{
    Q_OBJECT
public:
    using PageAddress = std::function<QUrl()>;

    PageBridge(QWebEnginePage *page, PasswordManager *passwordManager, QObject *parent = nullptr);
    // For a caller other than a page: the address stands for the page's.
    PageBridge(PageAddress address, PasswordManager *passwordManager, QObject *parent = nullptr);

    static constexpr int MaxExternalLinksPerSecond = 3;

public slots:
    void getLoginUsername(const QJsonValue &position, const QJsonValue &width);
    QString getLoginPassword(const QString &username);
    // What the login form shows as it opens: {"userName", "placeholder"} with one login saved,
    // empty otherwise. Never a password: that comes from getLoginPassword at the player's action.
    QVariantMap getLoginToFill();
    void submit(const QString &username, const QString &password);
    void saveSuccessfulLogin();
    void openExternalLink(const QString &url);
    void saveUserID(const QString &userId, const QString &instanceId);
    void initRememberCheckBoxTriggered();
    void onRememberCheckBoxTriggered(bool checked);
    void onLoginInputChange(const QString &username);

private:
    bool isTrusted(const char *call) const;
    bool withinExternalLinkRate();

    PageAddress m_address;
    QPointer<PasswordManager> m_passwordManager;
    QElapsedTimer m_externalLinkWindow;
    int m_externalLinksInWindow = 0;
};
