#pragma once

#include "browser/errorpage.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QWebEngineView;

// Watches one view for a game-site page that fails to load because the site cannot be reached
// (no network, unknown host, refused connection, time-out). A failed load is confirmed and
// explained by a probe request of our own, since the engine does not tell why a load failed. The
// view then shows the launcher's error page instead of the engine's, and the probe is repeated at
// growing intervals until the site answers; then the game's page loads again by itself.
class OfflineRecovery : public QObject
{
    Q_OBJECT
public:
    explicit OfflineRecovery(QWebEngineView *view);

    bool isShowingErrorPage() const { return m_errorPageShown; }
    QUrl failedUrl() const { return m_failedUrl; }

    // Waits between probes: the first after FirstRetryMs, doubling up to MaxRetryMs.
    static constexpr int FirstRetryMs = 2000;
    static constexpr int MaxRetryMs = 60000;
    static constexpr int ProbeTimeoutMs = 15000;

signals:
    void errorPageShown(ErrorPage::Reason reason);

private:
    enum class ProbeResult { Answered, Unreachable, OtherFailure };

    void handleLoadFinished(bool ok);
    void probe();
    void handleProbeFinished(QNetworkReply *reply);
    void showErrorPage(ErrorPage::Reason reason);
    void scheduleRetry();
    void stop();

    QPointer<QWebEngineView> m_view;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_probe;
    bool m_probeTimedOut = false;
    QTimer m_probeTimer;
    QTimer m_retryTimer;
    QUrl m_failedUrl;
    bool m_errorPageShown = false;
    ErrorPage::Reason m_reason = ErrorPage::Reason::NotAnswering;
    int m_nextRetryMs = FirstRetryMs;
};
