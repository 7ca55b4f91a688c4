#include "platform/systembrowser.h"

#include <QDebug>
#include <QDesktopServices>
#include <QUrlQuery>

namespace SystemBrowser {

namespace {

// Mail programs honour more header fields than these (attach, attachment, in-reply-to, ...), and
// some of them attach a local file named there: a page may only fill in an ordinary message.
bool hasOnlyMessageFields(const QUrl &url)
{
    static const QStringList allowed = {QStringLiteral("to"), QStringLiteral("cc"), QStringLiteral("bcc"),
                                        QStringLiteral("subject"), QStringLiteral("body")};
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const QPair<QString, QString> &item : items) {
        if (!allowed.contains(item.first.trimmed().toLower()))
            return false;
    }
    return true;
}

} // namespace

bool isOpenable(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty() && hasOnlyMessageFields(url);
    return false;
}

QString forLog(const QString &address)
{
    if (address.size() <= MaxLoggedLength)
        return address;
    return address.left(MaxLoggedLength) + QStringLiteral("...");
}

QString pageForLog(const QUrl &url)
{
    return forLog(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment));
}

bool open(const QUrl &url)
{
    if (!isOpenable(url)) {
        qWarning().noquote() << "refusing to open external url" << forLog(url.toDisplayString(QUrl::RemoveUserInfo));
        return false;
    }
    QDesktopServices::openUrl(url);
    return true;
}

} // namespace SystemBrowser
