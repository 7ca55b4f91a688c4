/*
 * Hands out the web engine profile used by the launcher's pages. On Qt 6 it builds one named
 * profile the first time it is needed, with storage under the app data and cache locations;
 * earlier Qt versions return the default profile. settings() reads from that same profile.
 */
#include "webengine/launcherprofile.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QtGlobal>

QWebEngineProfile *LauncherProfile::profile()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // The lambda runs only once; the profile is owned by the application object and is deleted
    // with it.
    static QWebEngineProfile *profile = [] {
        const QString name = QStringLiteral("Default");
        auto *made = new QWebEngineProfile(name, QCoreApplication::instance());
        // For example, storage goes to the AppDataLocation followed by "/QtWebEngine/Default", and
        // the cache goes under the CacheLocation in the same way.
        const QString engineFolder = QStringLiteral("/QtWebEngine/") + name;
        made->setPersistentStoragePath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + engineFolder);
        made->setCachePath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + engineFolder);
        return made;
    }();
    return profile;
#else
    return QWebEngineProfile::defaultProfile();
#endif
}

QWebEngineSettings *LauncherProfile::settings()
{
    return profile()->settings();
}
