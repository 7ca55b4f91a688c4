#pragma once

#include <QElapsedTimer>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>

class QWebEnginePage;

// The "jshelper" object of one page. It offers the slots of the shared PasswordHelper and passes
// the calls on, but the credential, identity and external-link calls only while the page shows the
// game's own site: any other page reached inside the launcher gets nothing and changes nothing.
// External links are also limited to a few a second per page.
class PageBridge : public QObject
{
    Q_OBJECT
public:
    explicit PageBridge(QWebEnginePage *page, QObject *parent = nullptr);

    QWebEnginePage *page() const { return m_page; }

    static constexpr int MaxExternalLinksPerSecond = 3;

public slots:
    void getLoginUsername(const QJsonValue &position, const QJsonValue &width);
    QString getLoginPassword(const QString &username);
    void submit(const QString &username, const QString &password);
    void saveSuccessfulLogin();
    void openExternalLink(const QString &url);
    void saveUserID(const QString &userId, const QString &instanceId);
    void initRememberCheckBoxTriggered();
    void onRememberCheckBoxTriggered(bool checked);
    void onLoginInputChange(const QString &username);

private:
    bool isTrusted(const char *call) const;

    QPointer<QWebEnginePage> m_page;
    QElapsedTimer m_externalLinkWindow;
    int m_externalLinksInWindow = 0;
};
