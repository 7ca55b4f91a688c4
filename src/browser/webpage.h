#pragma once

#include <QUrl>
#include <QWebEnginePage>

class QAuthenticator;

// The page of every tab and popup: remembers the hovered link, asks for HTTP authentication in
// its own dialog, drops console output and refuses certificate errors.
class WebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    WebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    QUrl hoveredUrl() const { return m_hoveredUrl; }
    void clearHoveredUrl() { m_hoveredUrl.clear(); }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceID) override;
    bool certificateError(const QWebEngineCertificateError &error) override;

private slots:
    void handleAuthenticationRequired(const QUrl &requestUrl, QAuthenticator *auth);
    void handleProxyAuthenticationRequired(const QUrl &requestUrl, QAuthenticator *auth, const QString &proxyHost);
    void onLinkHovered(const QString &url);

private:
    QUrl m_hoveredUrl;
};
