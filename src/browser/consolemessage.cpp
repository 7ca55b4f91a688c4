/*
 * Makes script console lines fit for the log: forLog() rewrites each address it finds, then masks
 * the key in WebSocket addresses on the loopback host; the other two functions recognise lines
 * that the Flash player writes about its renderer.
 */
#include "browser/consolemessage.h"

#include <QRegularExpression>
#include <QUrl>

namespace ConsoleMessage {

QString forLog(const QString &text)
{
    // An address runs from its scheme to the first blank, quote or angle bracket.
    static const QRegularExpression address(
        QStringLiteral("\\b(?:(?:https?|wss?|ftp|file|blob:https?|launcher)://|data:|javascript:)[^\\s'\"<>]*"),
        QRegularExpression::CaseInsensitiveOption);
    QString result;
    int done = 0;
    QRegularExpressionMatchIterator it = address.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Text between addresses is copied unchanged.
        result += text.mid(done, int(match.capturedStart()) - done);
        done = int(match.capturedEnd());
        const QString found = match.captured();
        // The part before the first colon, lowercased: "blob" for a blob:https address.
        const QString scheme = found.section(QLatin1Char(':'), 0, 0).toLower();
        if (scheme == QLatin1String("data")) {
            // data:[<type>][;base64],<data>: the type says what it was, the rest is content.
            const QString type = found.mid(5).section(QRegularExpression(QStringLiteral("[;,]")), 0, 0);
            result += QStringLiteral("data:") + type.left(60);
        } else if (scheme == QLatin1String("javascript")) {
            result += QStringLiteral("javascript:");
        } else {
            const QUrl url(found, QUrl::TolerantMode);
            result += url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString().left(200);
        }
    }
    result += text.mid(done);
    static const QRegularExpression loopbackSocket(
        QStringLiteral("(wss?://(?:127\\.0\\.0\\.1|localhost|\\[::1\\])(?::\\d+)?/)[^/\\s'\"]+"),
        QRegularExpression::CaseInsensitiveOption);
    result.replace(loopbackSocket, QStringLiteral("\\1(key)"));
    return result;
}

bool isRendererFallback(const QString &text)
{
    return text.contains(QLatin1String("Couldn't create GL context"))
        || text.contains(QLatin1String("Error creating wgpu webgl renderer"))
        || text.contains(QLatin1String("Error creating WebGL renderer"));
}

QString flashRenderer(const QString &text)
{
    static const QRegularExpression created(
        QStringLiteral("^New Ruffle instance created \\(.*\\bUsed renderer: ([A-Za-z0-9_-]*)\\)"));
    // Trimmed first, because the pattern is anchored at the start.
    const QRegularExpressionMatch match = created.match(text.trimmed());
    if (!match.hasMatch())
        return QString();
    const QString name = match.captured(1).toLower();
    // Both WebGL paths give one name; an empty capture gives "unknown".
    if (name == QLatin1String("webgl") || name == QLatin1String("wgpu-webgl"))
        return QStringLiteral("webgl");
    return name.isEmpty() ? QStringLiteral("unknown") : name;
}

} // namespace ConsoleMessage
