#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>

#include "webengine/webenginecompat.h"

class QWebEngineProfile;

// The launcher saves nothing itself: a download that a page starts is cancelled and its web
// address (http and https only) handed to the system's browser through SystemBrowser, where the
// player can save it. Only a download that follows a click or key press of the player in its page
// gets there, and only a few a minute: a page (or an ad inside it) cannot send the desktop
// downloads by itself.
class DownloadHandoff : public QObject
{
    Q_OBJECT
public:
    // Once per profile; later calls for the same profile do nothing.
    static void install(QWebEngineProfile *profile);

    static constexpr qint64 UserGestureWindowMs = 5000;
    static constexpr int MaxHandedOverPerMinute = 3;

private:
    explicit DownloadHandoff(QWebEngineProfile *profile);
    void handleDownloadRequested(WebEngineDownload *download);
    bool withinRate();

    QElapsedTimer m_clock;
    QList<qint64> m_handedOverAt;
};
