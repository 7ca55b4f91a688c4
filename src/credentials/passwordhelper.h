/*
 * Slots take calls from page script: the login field's position for the saved-login menu, names
 * and passwords for the shared PasswordManager, external links to open, ids to store and remember
 * check box changes.
 */
#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>

// The bridge object that the game site's pages call as "jshelper".
class PasswordHelper : public QObject
{
    Q_OBJECT
public:
    explicit PasswordHelper(QObject *parent = nullptr);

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
};
