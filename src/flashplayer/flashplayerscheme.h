#pragma once

#include <QJsonArray>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

// Serves the bundled Flash player's files to the game site's pages under launcher://flashplayer/:
// the files never travel over the network, and nothing but those files answers there.
class FlashPlayerScheme : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    // Must run before the application object exists.
    static void registerScheme();
    // Sets a handler on the profile once; does nothing when the player is not available.
    static void install(QWebEngineProfile *profile);
    static QUrl baseUrl();
    // "launcher"
    static QString schemeName();
    // The served file an address names, empty for anything else.
    static QString servedName(const QUrl &url);
    // The player's socketProxy setting (relay addresses for the game servers), handed over by
    // whoever runs the relay. It is not part of the page script, which every document gets: it is
    // served as JSON at socketProxyUrl() like the player's files, to the game site's documents only.
    static void setSocketProxies(const QJsonArray &entries);
    static QJsonArray socketProxies();
    static QUrl socketProxyUrl();

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    explicit FlashPlayerScheme(QObject *parent);
};
