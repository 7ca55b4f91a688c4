#include "browser/offlinerecovery.h"

#include "config/launcherconfig.h"
#include "platform/systembrowser.h"
#include "siterules/gamesite.h"
#include "texts/interfacetext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {

bool hasActiveNetworkInterface()
{
    return !NetworkWatch::systemAddresses().isEmpty();
}

QString countdownText(int seconds)
{
    return seconds < 0 ? interfaceText(TextId::RetryingNow)
                       : interfaceText(TextId::RetryCountdown).arg(seconds);
}

} // namespace

OfflineRecovery::OfflineRecovery(QWebEngineView *view)
    : QObject(view)
    , m_view(view)
{
    m_retryTimer.setSingleShot(true);
    // The page counts down from the timer's remaining time: a coarse timer may end up to 5 % late,
    // which showed a 2 s wait as "3 s".
    m_retryTimer.setTimerType(Qt::PreciseTimer);
    m_probeTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &OfflineRecovery::probe);
    m_countdownTimer.setInterval(1000);
    connect(&m_countdownTimer, &QTimer::timeout, this, &OfflineRecovery::showCountdown);
    connect(&m_networkWatch, &NetworkWatch::addressAppeared, this, &OfflineRecovery::tryNow);
    connect(&m_probeTimer, &QTimer::timeout, this, [this] {
        if (m_probe) {
            m_probeTimedOut = true;
            m_probe->abort();
        }
    });
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(StallMs);
    connect(&m_stallTimer, &QTimer::timeout, this, &OfflineRecovery::handleStall);
    connect(view, &QWebEngineView::loadStarted, &m_stallTimer, qOverload<>(&QTimer::start));
    connect(view, &QWebEngineView::loadProgress, this, &OfflineRecovery::handleLoadProgress);
    connect(view, &QWebEngineView::loadFinished, this, &OfflineRecovery::handleLoadFinished);
    // The error page has no web address of its own; one in the view means the player went on
    // (Retry, Home, a link), and the next failure starts over.
    connect(view, &QWebEngineView::urlChanged, this, [this](const QUrl &url) {
        const QString scheme = url.scheme();
        if (m_errorPageShown && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            stop();
    });
}

void OfflineRecovery::handleLoadProgress(int progress)
{
    // The engine reports 0, then 10 % for a load that has nothing back yet; more means something
    // came back, and a slow page is not a stalled one.
    if (progress > 10) {
        m_stallTimer.stop();
        m_stalledOnce = false;
    }
}

void OfflineRecovery::handleStall()
{
    const QUrl url = m_view->url();
    if (!isGameSiteUrl(url) || m_errorPageShown)
        return;
    const QString line = QStringLiteral("Page load stalled: no answer from %1 in %2 s; %3")
                             .arg(SystemBrowser::pageForLog(url))
                             .arg(m_stallTimer.interval() / 1000.0);
    if (!m_stalledOnce) {
        m_stalledOnce = true;
        qInfo().noquote() << line.arg(QStringLiteral("loading it again"));
        // The engine may end the stalled load as a failure; that one is not the site's. Nor does it
        // always tell of the new load's start while the old one was still loading.
        m_restartingStalledLoad = true;
        m_view->setUrl(url);
        m_stallTimer.start();
        return;
    }
    qInfo().noquote() << line.arg(QStringLiteral("showing the error page"));
    m_stalledOnce = false;
    m_failedUrl = url;
    m_nextRetryMs = FirstRetryMs;
    scheduleRetry();
    showErrorPage(ErrorPage::Reason::TimedOut);
}

void OfflineRecovery::handleLoadFinished(bool ok)
{
    if (!ok && m_restartingStalledLoad) {
        m_restartingStalledLoad = false;
        return;
    }
    m_restartingStalledLoad = false;
    m_stallTimer.stop();
    const QUrl url = m_view->url();
    if (ok) {
        m_stalledOnce = false;
        // The error page itself loads fine; anything else that loads ends the recovery.
        if (!m_errorPageShown || isGameSiteUrl(url))
            stop();
        return;
    }
    if (!isGameSiteUrl(url))
        return;
    if (url != m_failedUrl) {
        m_failedUrl = url;
        m_nextRetryMs = FirstRetryMs;
    }
    m_errorPageShown = false;
    m_retryTimer.stop();
    probe();
}

int OfflineRecovery::secondsToNextTry() const
{
    if (!m_errorPageShown || !m_retryTimer.isActive())
        return -1;
    return (m_retryTimer.remainingTime() + 999) / 1000;
}

void OfflineRecovery::tryNow()
{
    if (!m_errorPageShown || m_probe)
        return;
    m_retryTimer.stop();
    probe();
}

void OfflineRecovery::probe()
{
    if (m_probe || !m_failedUrl.isValid())
        return;
    m_retryTimer.stop();
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_failedUrl);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_probeTimedOut = false;
    m_probe = m_network->head(request);
    QNetworkReply *reply = m_probe;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleProbeFinished(reply); });
    m_probeTimer.start(ProbeTimeoutMs);
    if (m_errorPageShown)
        showCountdown();
}

void OfflineRecovery::handleProbeFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    m_probeTimer.stop();
    m_probe.clear();
    if (!m_view || !m_failedUrl.isValid())
        return;

    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    ErrorPage::Reason reason = ErrorPage::Reason::NotAnswering;
    bool unreachable = !answered;
    if (!answered) {
        switch (reply->error()) {
        case QNetworkReply::HostNotFoundError:
            reason = hasActiveNetworkInterface() ? ErrorPage::Reason::HostNotFound : ErrorPage::Reason::NoNetwork;
            break;
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::UnknownNetworkError:
            reason = ErrorPage::Reason::NoNetwork;
            break;
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
            reason = ErrorPage::Reason::NotAnswering;
            break;
        case QNetworkReply::TimeoutError:
            reason = ErrorPage::Reason::TimedOut;
            break;
        case QNetworkReply::OperationCanceledError:
            if (m_probeTimedOut)
                reason = ErrorPage::Reason::TimedOut;
            else
                unreachable = false;
            break;
        default:
            // Certificate, proxy or protocol trouble: not ours to explain, the engine's page stays.
            unreachable = false;
            break;
        }
    }

    if (!unreachable) {
        if (answered && m_errorPageShown) {
            const QUrl url = m_failedUrl;
            stop();
            m_view->setUrl(url);
        } else if (!m_errorPageShown) {
            stop();
        }
        return;
    }

    // The player may have gone elsewhere while the probe ran.
    if (!m_errorPageShown && m_view->url() != m_failedUrl)
        return;
    scheduleRetry();
    if (!m_errorPageShown || reason != m_reason)
        showErrorPage(reason);
    else
        showCountdown();
}

void OfflineRecovery::showErrorPage(ErrorPage::Reason reason)
{
    m_reason = reason;
    m_errorPageShown = true;
    const QString gameName = LauncherConfig::instance()->gameConfig.gameName();
    // No base address: the page is not of the game's site and so gets nothing from the bridge.
    m_view->setHtml(ErrorPage::html(gameName, reason, m_failedUrl, countdownText(secondsToNextTry())));
    m_networkWatch.start();
    emit errorPageShown(reason);
}

void OfflineRecovery::scheduleRetry()
{
    m_retryTimer.start(m_nextRetryMs);
    m_nextRetryMs = nextWait(m_nextRetryMs);
    m_countdownTimer.start();
}

void OfflineRecovery::showCountdown()
{
    if (!m_errorPageShown || !m_view) {
        m_countdownTimer.stop();
        return;
    }
    const int seconds = secondsToNextTry();
    if (seconds < 0)
        m_countdownTimer.stop();
    // The text goes in as a JSON string, so nothing in it is read as script.
    const QString text = QString::fromUtf8(QJsonDocument(QJsonArray{countdownText(seconds)}).toJson(QJsonDocument::Compact));
    m_view->page()->runJavaScript(
        QStringLiteral("(function(){var e=document.getElementById('countdown');if(e)e.textContent=%1[0];})()").arg(text),
        QWebEngineScript::ApplicationWorld);
}

void OfflineRecovery::stop()
{
    m_retryTimer.stop();
    m_countdownTimer.stop();
    m_networkWatch.stop();
    m_errorPageShown = false;
    m_failedUrl.clear();
    m_nextRetryMs = FirstRetryMs;
    if (m_probe) {
        QNetworkReply *reply = m_probe;
        m_probe.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_probeTimer.stop();
}
