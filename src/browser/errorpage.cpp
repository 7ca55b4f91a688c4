/*
 * Builds the page shown when the game's server cannot be reached: the HTML template from the
 * launcher's resources gets each {{NAME}} placeholder replaced by translated, HTML-escaped text,
 * the page language, the countdown and the retry address.
 */
#include "browser/errorpage.h"

#include "texts/interfacetext.h"

#include <QFile>
#include <QObject>

// Q_INIT_RESOURCE must be used outside of any namespace.
static void initLauncherResources()
{
    // Registers the resources so the :/launcher path resolves; html() calls it every time.
    Q_INIT_RESOURCE(launcher_resources);
}

QString ErrorPage::reasonText(Reason reason)
{
    switch (reason) {
    case Reason::NoNetwork:
        return QObject::tr("Your computer is not connected to the internet. Please check your network connection.");
    case Reason::HostNotFound:
        return QObject::tr("The game's server could not be found. Please check your internet connection.");
    case Reason::NotAnswering:
        return QObject::tr("The game's server is not answering at the moment. It may be down for maintenance.");
    case Reason::TimedOut:
        return QObject::tr("The game's server is taking too long to answer.");
    }
    // Reached only for a value outside the four enumerators.
    return QString();
}

QString ErrorPage::html(const QString &gameName, Reason reason, const QUrl &retryUrl, const QString &countdown)
{
    initLauncherResources();
    QFile file(QStringLiteral(":/launcher/errorpage.html"));
    // A missing template gives an empty page.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString page = QString::fromUtf8(file.readAll());

    const QString heading = QObject::tr("%1 cannot be reached right now").arg(gameName);
    // Placeholders are replaced in one pass, so a replacement text that looks like a placeholder
    // stays as it is.
    const QList<QPair<QString, QString>> values{
        {QStringLiteral("{{LANG}}"), interfaceLanguage()},
        {QStringLiteral("{{TITLE}}"), gameName},
        {QStringLiteral("{{HEADING}}"), heading},
        {QStringLiteral("{{REASON}}"), reasonText(reason)},
        {QStringLiteral("{{NOTE}}"),
         QObject::tr("The launcher keeps trying by itself; the game starts as soon as its server answers.")},
        {QStringLiteral("{{COUNTDOWN}}"), countdown},
        {QStringLiteral("{{RETRY}}"), QObject::tr("Retry")},
        {QStringLiteral("{{RETRY_URL}}"), retryUrl.toString(QUrl::FullyEncoded)},
    };
    QString result;
    result.reserve(page.size() + 512);
    int position = 0;
    // Scans from "{{" to "{{", copying the text in between; replaced text is never scanned again.
    while (position < page.size()) {
        const int start = page.indexOf(QLatin1String("{{"), position);
        if (start < 0)
            break;
        result.append(page.constData() + position, start - position);
        bool replaced = false;
        for (const auto &value : values) {
            if (QStringView(page).mid(start).startsWith(value.first)) {
                // Escaped, so a game name or URL with < or & cannot alter the markup.
                result += value.second.toHtmlEscaped();
                position = start + value.first.size();
                replaced = true;
                break;
            }
        }
        // An unknown "{{FOO}}" stays as it is: only the two braces are copied and the scan resumes
        // after them.
        if (!replaced) {
            result += QLatin1String("{{");
            position = start + 2;
        }
    }
    // Whatever follows the last placeholder.
    result.append(page.constData() + position, page.size() - position);
    return result;
}
