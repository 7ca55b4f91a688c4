#include "platform/systembrowser.h"

#include <QDebug>
#include <QDesktopServices>

namespace SystemBrowser {

bool isOpenable(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return false;
}

QString forLog(const QString &address)
{
    if (address.size() <= MaxLoggedLength)
        return address;
    return address.left(MaxLoggedLength) + QStringLiteral("...");
}

bool open(const QUrl &url)
{
    if (!isOpenable(url)) {
        qWarning().noquote() << "refusing to open external url" << forLog(url.toString());
        return false;
    }
    QDesktopServices::openUrl(url);
    return true;
}

} // namespace SystemBrowser
