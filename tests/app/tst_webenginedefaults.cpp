/*
 * Checks that applyWebEngineDefaults turns on plugins, accelerated 2D canvas and WebGL in the
 * default settings, allows persistent cookies on the default profile, and logs the profile's cache
 * path as its only message. Each value is first set to its opposite, so a pass shows that the call
 * changed it rather than finding it already set.
 */
#include "app/startup.h"

#include "logcapture.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QtTest>
#include <memory>

class TestWebEngineDefaults : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAreSetAndCachePathLogged();
};

void TestWebEngineDefaults::defaultsAreSetAndCachePathLogged()
{
    QWebEngineSettings *settings = QWebEngineSettings::defaultSettings();
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);

    auto log = std::make_unique<LogCapture>();
    applyWebEngineDefaults();
    // Only the messages logged during the call are kept for the comparison below.
    const QStringList messages = log->texts();
    log.reset();

    QVERIFY(settings->testAttribute(QWebEngineSettings::PluginsEnabled));
    QVERIFY(settings->testAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled));
    QVERIFY(settings->testAttribute(QWebEngineSettings::WebGLEnabled));
    QCOMPARE(profile->persistentCookiesPolicy(), QWebEngineProfile::AllowPersistentCookies);
    QVERIFY(!profile->cachePath().isEmpty());
    // The expected line has two spaces before the quoted path and must match the logged text
    // exactly.
    QCOMPARE(messages, QStringList{QStringLiteral("HTTP cache path:  \"%1\"").arg(profile->cachePath())});
}

QTEST_MAIN(TestWebEngineDefaults)
#include "tst_webenginedefaults.moc"
