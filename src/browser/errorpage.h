#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

// The launcher's own page for a game site that cannot be reached: the game's name, the reason in
// a player's words, when the launcher tries again (countdown, kept up to date by OfflineRecovery)
// and a Retry button that loads the game's address again. Built from
// :/launcher/errorpage.html; every text that goes in is HTML-escaped.
class ErrorPage
{
public:
    enum class Reason { NoNetwork, HostNotFound, NotAnswering, TimedOut };

    static QString reasonText(Reason reason);
    static QString html(const QString &gameName, Reason reason, const QUrl &retryUrl,
                        const QString &countdown = QString());
};

Q_DECLARE_METATYPE(ErrorPage::Reason)
