#include "integration/downloadhandoff.h"

#include "platform/systembrowser.h"

#include <QDebug>
#include <QUrl>
#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>

void DownloadHandoff::install(QWebEngineProfile *profile)
{
    if (!profile || profile->findChild<DownloadHandoff *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new DownloadHandoff(profile);
}

DownloadHandoff::DownloadHandoff(QWebEngineProfile *profile)
    : QObject(profile)
{
    connect(profile, &QWebEngineProfile::downloadRequested, this, &DownloadHandoff::handleDownloadRequested);
}

void DownloadHandoff::handleDownloadRequested(QWebEngineDownloadItem *download)
{
    const QUrl url = download->url();
    // Never accepted: an item left unaccepted is cancelled by the engine, and nothing reaches the disk.
    download->cancel();
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qInfo().noquote() << "Download not handed to the system browser:"
                          << SystemBrowser::forLog(url.toDisplayString(QUrl::RemoveUserInfo));
        return;
    }
    SystemBrowser::open(url);
}
