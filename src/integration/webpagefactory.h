#pragma once

#include <QString>

class PasswordManager;
class QWebEngineProfile;
class QWidget;
class WebPage;

// The only way tabs get their pages: installs the launcher's scripts and user agent on the
// default profile and publishes the bridge "jshelper", answered by the given credentials, on the
// new page's web channel.
WebPage *createWebPage(QWidget *parent, PasswordManager *credentials);

void insertProfileScript(QWebEngineProfile *profile, const QString &name, const QString &source, int injectionPoint);
QString loadWebChannelScript(const QString &path);
