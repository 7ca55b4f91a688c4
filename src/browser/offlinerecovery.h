#pragma once

#include "browser/errorpage.h"
#include "browser/networkwatch.h"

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
// growing intervals, at most MaxRetryMs apart, until the site answers; then the game's page loads
// again by itself. The page counts down to the next try, and a network address that appears on
// the computer brings the next try forward to at once.
// A load of the game site that gets no answer at all (the engine's progress never passes its first
// 10 %) within stallTimeout() is made again, once; a second such stall in a row shows the
// error page with its retries, instead of a blank window.
class OfflineRecovery : public QObject
{
    Q_OBJECT
public:
    explicit OfflineRecovery(QWebEngineView *view);

    bool isShowingErrorPage() const { return m_errorPageShown; }
    QUrl failedUrl() const { return m_failedUrl; }
    // Whole seconds until the next try, rounded up; -1 while none is waiting (a probe runs, or
    // no error page shows).
    int secondsToNextTry() const;
    NetworkWatch *networkWatch() { return &m_networkWatch; }

    // Waits between probes: the first after FirstRetryMs, doubling up to MaxRetryMs.
    static constexpr int FirstRetryMs = 2000;
    static constexpr int MaxRetryMs = 30000;
    static constexpr int ProbeTimeoutMs = 15000;
    static int nextWait(int wait) { return qMin(wait * 2, MaxRetryMs); }
    static constexpr int StallMs = 20000;
    int stallTimeout() const { return m_stallTimer.interval(); }
    void setStallTimeout(int ms) { m_stallTimer.setInterval(ms); }

public slots:
    // While the error page shows: tries at once instead of waiting for the next try.
    void tryNow();

signals:
    void errorPageShown(ErrorPage::Reason reason);

private:
    void handleLoadFinished(bool ok);
    void handleLoadProgress(int progress);
    void handleStall();
    void probe();
    void handleProbeFinished(QNetworkReply *reply);
    void showErrorPage(ErrorPage::Reason reason);
    void scheduleRetry();
    void stop();
    void showCountdown();

    QPointer<QWebEngineView> m_view;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_probe;
    bool m_probeTimedOut = false;
    QTimer m_probeTimer;
    QTimer m_retryTimer;
    QTimer m_countdownTimer;
    QTimer m_stallTimer;
    // The stalled load has been made again once; a second stall shows the error page.
    bool m_stalledOnce = false;
    bool m_restartingStalledLoad = false;
    NetworkWatch m_networkWatch;
    QUrl m_failedUrl;
    bool m_errorPageShown = false;
    ErrorPage::Reason m_reason = ErrorPage::Reason::NotAnswering;
    int m_nextRetryMs = FirstRetryMs;
};
