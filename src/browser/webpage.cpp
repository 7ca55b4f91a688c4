// PLACEHOLDER: only here so that the core library links while this file is being written.
// Replace this whole file with the real implementation.
#include "browser/webpage.h"
WebPage::WebPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {}
void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) {}
bool WebPage::certificateError(const QWebEngineCertificateError &) { return false; }
void WebPage::handleAuthenticationRequired(const QUrl &, QAuthenticator *) {}
void WebPage::handleProxyAuthenticationRequired(const QUrl &, QAuthenticator *, const QString &) {}
void WebPage::onLinkHovered(const QString &) {}
