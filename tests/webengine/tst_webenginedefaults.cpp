/*
 * Checks two start-up duties on the launcher's shared web profile. applyWebEngineDefaults must
 * turn plugins, 2D canvas acceleration, WebGL and persistent cookies back on after the test has
 * switched them off, and must log the profile's HTTP cache path as its only message.
 * protectWebProfileFolders must leave the app-data and cache folders that hold the profile's
 * storage with mode 0700. Both tests work on the same profile and settings objects that
 * LauncherProfile hands out.
 */
#include "app/startup.h"
#include "webengine/webenginedefaults.h"

#include "logcapture.h"
#include "webengine/launcherprofile.h"

#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QtTest>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

class TestWebEngineDefaults : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAreSetAndCachePathLogged();
    void profileLivesInPrivateFolders();
};

void TestWebEngineDefaults::defaultsAreSetAndCachePathLogged()
{
    QWebEngineSettings *settings = LauncherProfile::settings();
    // Each default is switched off first, so the checks below can only pass if
    // applyWebEngineDefaults sets it, not because it was already on.
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    QWebEngineProfile *profile = LauncherProfile::profile();
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);

    auto log = std::make_unique<LogCapture>();
    applyWebEngineDefaults();
    const QStringList messages = log->texts();
    // Capture ends before the checks, so only what applyWebEngineDefaults itself logged is
    // compared.
    log.reset();

    QVERIFY(settings->testAttribute(QWebEngineSettings::PluginsEnabled));
    QVERIFY(settings->testAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled));
    QVERIFY(settings->testAttribute(QWebEngineSettings::WebGLEnabled));
    QCOMPARE(profile->persistentCookiesPolicy(), QWebEngineProfile::AllowPersistentCookies);
    QVERIFY(!profile->cachePath().isEmpty());
    // The list must hold exactly this one line; any other message logged by the call fails the
    // comparison.
    QCOMPARE(messages, QStringList{QStringLiteral("HTTP cache path:  \"%1\"").arg(profile->cachePath())});
}

// Cookies and cache of the default profile sit inside the per-game folders that start-up closes
// to other users.
void TestWebEngineDefaults::profileLivesInPrivateFolders()
{
#ifndef Q_OS_UNIX
    QSKIP("File modes are a Unix matter");
#else
    QVERIFY(protectWebProfileFolders());
    QWebEngineProfile *profile = LauncherProfile::profile();
    const QList<QPair<QString, QStandardPaths::StandardLocation>> stores = {
        {profile->persistentStoragePath(), QStandardPaths::AppDataLocation},
        {profile->cachePath(), QStandardPaths::CacheLocation}};
    for (const auto &store : stores) {
        const QString folder = QStandardPaths::writableLocation(store.second);
        // Requiring a '/' after the folder stops a sibling folder whose name merely begins with
        // the same text from passing.
        QVERIFY2(store.first.startsWith(folder + QLatin1Char('/')), qPrintable(store.first + QStringLiteral(" outside ") + folder));
        struct stat status;
        // lstat judges the folder entry itself; a symbolic link in its place reports the link's
        // own mode and so fails the 0700 check.
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &status), 0);
        // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits, so a directory whose st_mode is 040700 compares as 0700.
        QCOMPARE(int(status.st_mode & 07777), 0700);
    }
#endif
}

QTEST_MAIN(TestWebEngineDefaults)
#include "tst_webenginedefaults.moc"
