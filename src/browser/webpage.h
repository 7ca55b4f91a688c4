#pragma once

#include "browser/leavegamequestion.h"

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

    // The game's map or game page, with its render process still there: what a reload, a step in
    // the history or another address would end.
    bool showsRunningGame() const;
    // True when the page shows no running game, or the player chose to leave it when asked.
    bool mayLeaveGame(LeaveGameQuestion::Way way);

    // Back, Forward and every reload of a running game ask first (see LeaveGameQuestion).
    void triggerAction(WebAction action, bool checked = false) override;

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
    bool m_rendererLogged = false;
    bool m_renderProcessGone = false;
    QElapsedTimer m_lastUserGesture;
};
