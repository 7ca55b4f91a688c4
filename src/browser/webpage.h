#pragma once

#include <QElapsedTimer>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>

class QAuthenticator;

// The page of every tab and popup: remembers the hovered link, asks for HTTP authentication in
// its own dialog, drops console output, refuses certificate errors and file system access.
class WebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    WebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    QUrl hoveredUrl() const { return m_hoveredUrl; }
    void clearHoveredUrl() { m_hoveredUrl.clear(); }

    // A click, key press or touch of the player in the page's view (told by the view).
    void noteUserGesture() { m_lastUserGesture.start(); }
    // Console warnings and errors of scripts loaded from under this address go to the log; the
    // site's own console stays out of it.
    void logConsoleMessagesFrom(const QString &sourcePrefix, const QString &logLabel)
    {
        m_loggedConsoleSource = sourcePrefix;
        m_consoleLogLabel = logLabel;
    }
    // Whether the player acted in the page within the last withinMs; a gesture counts once, so
    // one click lets the page do one thing that needs the player.
    bool takeUserGesture(qint64 withinMs);

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    void triggerAction(WebAction action, bool checked = false) override;
#endif

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceID) override;
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    bool certificateError(const QWebEngineCertificateError &error) override;
#endif
    // Whether to go on despite a certificate error: never.
    virtual bool acceptCertificateError(const QWebEngineCertificateError &error);
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles, const QStringList &acceptedMimeTypes) override;

private slots:
    void handleAuthenticationRequired(const QUrl &requestUrl, QAuthenticator *auth);
    void handleProxyAuthenticationRequired(const QUrl &requestUrl, QAuthenticator *auth, const QString &proxyHost);
    void onLinkHovered(const QString &url);

private:
    QUrl m_hoveredUrl;
    QString m_loggedConsoleSource;
    QString m_consoleLogLabel;
    bool m_rendererFallbackLogged = false;
    QElapsedTimer m_lastUserGesture;
};
