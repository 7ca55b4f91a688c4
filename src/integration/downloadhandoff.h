#pragma once

#include <QObject>

class QWebEngineDownloadItem;
class QWebEngineProfile;

// The launcher saves nothing itself: a download that a page starts is cancelled and its web
// address (http and https only) handed to the system's browser through SystemBrowser, where the
// player can save it.
class DownloadHandoff : public QObject
{
    Q_OBJECT
public:
    // Once per profile; later calls for the same profile do nothing.
    static void install(QWebEngineProfile *profile);

private:
    explicit DownloadHandoff(QWebEngineProfile *profile);
    void handleDownloadRequested(QWebEngineDownloadItem *download);
};
