// PLACEHOLDER: only here so that the core library links while this file is being written.
// Replace this whole file with the real implementation.
#include "credentials/passwordhelper.h"
PasswordHelper::PasswordHelper(QObject *parent) : QObject(parent) {}
void PasswordHelper::getLoginUsername(const QJsonValue &, const QJsonValue &) {}
QString PasswordHelper::getLoginPassword(const QString &) { return QString(); }
void PasswordHelper::submit(const QString &, const QString &) {}
void PasswordHelper::saveSuccessfulLogin() {}
void PasswordHelper::openExternalLink(const QString &) {}
void PasswordHelper::saveUserID(const QString &, const QString &) {}
void PasswordHelper::initRememberCheckBoxTriggered() {}
void PasswordHelper::onRememberCheckBoxTriggered(bool) {}
void PasswordHelper::onLoginInputChange(const QString &) {}
