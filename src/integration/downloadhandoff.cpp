/*
 * Cancels every download a profile requests and passes acceptable http or https addresses to the
 * system browser. One passes only if its page reports a recent user gesture and fewer than
 * MaxHandedOverPerMinute handoffs happened in the last minute, kept as timestamps from a monotonic
 * clock.
 */
#include "integration/downloadhandoff.h"

#include "browser/webpage.h"
#include "platform/systembrowser.h"
#include "webengine/webenginecompat.h"

#include <QDebug>
#include <QUrl>
#include <QWebEngineProfile>

void DownloadHandoff::install(QWebEngineProfile *profile)
{
    // A direct child of this type marks a profile already handled; the handler is parented to the
    // profile.
    if (!profile || profile->findChild<DownloadHandoff *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new DownloadHandoff(profile);
}

DownloadHandoff::DownloadHandoff(QWebEngineProfile *profile)
    : QObject(profile)
{
    m_clock.start();
    connect(profile, &QWebEngineProfile::downloadRequested, this, &DownloadHandoff::handleDownloadRequested);
}

bool DownloadHandoff::withinRate()
{
    const qint64 now = m_clock.elapsed();
    // Sliding window: entries a minute old or more are dropped first. With a limit of 3 and
    // handoffs at 0, 10 and 20 s, a fourth at 59 s is refused and one at 60 s passes.
    while (!m_handedOverAt.isEmpty() && now - m_handedOverAt.first() >= 60000)
        m_handedOverAt.removeFirst();
    if (m_handedOverAt.size() >= MaxHandedOverPerMinute)
        return false;
    m_handedOverAt.append(now);
    return true;
}

void DownloadHandoff::handleDownloadRequested(WebEngineDownload *download)
{
    const QUrl url = download->url();
    // Never accepted: an item left unaccepted is cancelled by the engine, and nothing reaches the disk.
    download->cancel();
    const QString shown = SystemBrowser::forLog(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qInfo().noquote() << "Download not handed to the system browser:" << shown;
        return;
    }
    auto *page = qobject_cast<WebPage *>(download->page());
    if (!page || !page->takeUserGesture(UserGestureWindowMs)) {
        qWarning().noquote() << "Download refused: no click or key press of the player started it:" << shown;
        return;
    }
    // Checked after the other tests, so refused downloads take no slot.
    if (!withinRate()) {
        qWarning().noquote() << "Download refused: more than" << MaxHandedOverPerMinute << "in a minute:" << shown;
        return;
    }
    SystemBrowser::open(url);
}
