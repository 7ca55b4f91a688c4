#pragma once

#include <QString>

class PasswordManager;
class QWebEnginePage;
class QWebEngineScriptCollection;
class QWidget;
class WebPage;

// The only way tabs get their pages: sets the launcher's user agent on the default profile, gives
// the new page the launcher's scripts and publishes the bridge "jshelper", answered by the given
// password manager, on the page's web channel. Where the Flash player is bundled, the page's documents
// get the script that plays the game site's Flash content.
WebPage *createWebPage(QWidget *parent, PasswordManager *passwordManager);

// After View > Fit Game to Window changed: the page's Flash script and its open document follow
// the setting.
void refreshFitGameToWindow(QWebEnginePage *page);

void insertScript(QWebEngineScriptCollection *scripts, const QString &name, const QString &source, int injectionPoint,
                  bool runsOnSubFrames = false);
QString loadWebChannelScript(const QString &path);
