/*
 * Prepares the shared web profile before pages use it. protectWebProfileFolders tightens access to
 * the writable app-data and cache folders and returns true only if neither one failed.
 * applyWebEngineDefaults then turns on page features and sets the cookie policy on
 * LauncherProfile's settings and profile.
 */
#include "webengine/webenginedefaults.h"

#include "platform/privatepaths.h"
#include "webengine/launcherprofile.h"

#include <QDebug>
#include <QStandardPaths>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

bool protectWebProfileFolders()
{
    bool allPrivate = true;
    for (const QStandardPaths::StandardLocation location : {QStandardPaths::AppDataLocation, QStandardPaths::CacheLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        // A location with no writable path gives an empty string, which is skipped and does not
        // make the result false. Only a folder that makePrivateFolder fails on logs a warning and
        // clears allPrivate.
        if (folder.isEmpty() || makePrivateFolder(folder))
            continue;
        qWarning().noquote() << "The web profile folder" << folder << "may be readable by other users";
        allPrivate = false;
    }
    return allPrivate;
}

void applyWebEngineDefaults()
{
    QWebEngineSettings *settings = LauncherProfile::settings();
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, true);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, true);

    QWebEngineProfile *profile = LauncherProfile::profile();
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    // Cookies without an expiry, left from an earlier run, are removed at start.
    profile->cookieStore()->deleteSessionCookies();
    qDebug() << "HTTP cache path: " << profile->cachePath();
}
