#include "app/packageupdatecheck.h"
#include "config/launcherconfig.h"
#include "texts/interfacetext.h"
#include "tracking/tracking.h"
#include "window/launcherwindow.h"
#include "window/overlaynote.h"

#include "funnelevents.h"
#include "logcapture.h"
#include "threadedhttpserver.h"
#include "webenginetestmain.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString Package = QStringLiteral("corsairgale");
const QString AnnouncedVersionKey = QStringLiteral("update/announcedVersion");

} // namespace

// The launcher's update check on a system that installed it as a Debian package: apt itself, on a
// private configuration, with a repository published by scripts/publish-repo.sh; the settings
// are the real file in the private HOME that run-test.sh gives.
class PackageUpdateTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void newVersionToldOncePerVersion();
    void unreadableCacheSaysNothing();
    void notInstalledSaysNothing();

private:
    // Publishes versions into the repository and lets the private apt read it; installed is
    // the version dpkg has.
    bool publish(const QString &installed, const QStringList &versions);
    struct Start
    {
        QString note;  // the note over the page, empty when none is shown
        QStringList funnelSteps;
        QStringList log;
    };
    // One start of the launcher: a window and its update check, with the settings read afresh.
    Start start(const QString &package = Package);

    std::unique_ptr<ThreadedHttpServer> m_server;
    QTemporaryDir m_dir;
};

void PackageUpdateTest::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("VeltrixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("PackageUpdateTest"));
    // The settings file lives in the private folders run-test.sh made for this test, never the player's.
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY(configHome.startsWith(QDir::tempPath()));
    QVERIFY2(QSettings().fileName().startsWith(configHome), qPrintable(QSettings().fileName()));
    QVERIFY(m_dir.isValid());
    m_server = std::make_unique<ThreadedHttpServer>();
    QVERIFY(m_server->listen());
    m_server->setHandler([](const LoopbackHttpServer::Request &) {
        return LoopbackHttpServer::Response::text("", "text/plain", 200);
    });
    GameConfig &config = LauncherConfig::instance()->gameConfig;
    config.setDdnaUrl(m_server->url().toString());
    config.setDdnaEnvKeyLive(QStringLiteral("livekey"));
    config.setVersion(QStringLiteral("1.6.9"));
    QCOMPARE(config.gameName(), QStringLiteral("Corsairgale"));
}

void PackageUpdateTest::init()
{
    qunsetenv("APT_CONFIG");
    QSettings settings;
    settings.clear();
    settings.setValue(QStringLiteral("userId"), QStringLiteral("12345"));
    settings.setValue(QStringLiteral("instance"), QStringLiteral("7"));
}

bool PackageUpdateTest::publish(const QString &installed, const QStringList &versions)
{
    QProcess fixture;
    fixture.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fixture.start(QStringLiteral(LAUNCHER_SOURCE_DIR "/tests/install/apt-update-fixture.sh"),
                  QStringList{m_dir.path(), Package, installed} + versions);
    if (!fixture.waitForFinished(120000) || fixture.exitStatus() != QProcess::NormalExit || fixture.exitCode() != 0)
        return false;
    const QString aptConfig = QString::fromUtf8(fixture.readAllStandardOutput()).trimmed();
    if (!QFileInfo(aptConfig).isFile())
        return false;
    // apt-cache, started by the check, reads this configuration instead of the machine's.
    qputenv("APT_CONFIG", aptConfig.toLocal8Bit());
    return true;
}

PackageUpdateTest::Start PackageUpdateTest::start(const QString &package)
{
    Start result;
    QSettings settings;
    Tracking tracking;
    QSignalSpy events(&tracking, &Tracking::sigAdd);
    LogCapture log;
    LauncherWindow window;
    window.resize(800, 600);
    window.show();

    PackageUpdateCheck::Options options;
    options.packageName = package;
    options.tracking = &tracking;
    QElapsedTimer clock;
    clock.start();
    PackageUpdateCheck *check = startPackageUpdateCheck(settings, &window, options);
    // The start goes on at once; apt-cache answers later.
    if (clock.elapsed() > 500)
        qWarning("the update check held the start for %lld ms", clock.elapsed());
    QSignalSpy finished(check, &PackageUpdateCheck::finished);
    if (!finished.wait(30000))
        qWarning("the update check did not finish");
    const auto *note = window.findChild<OverlayNote *>();
    if (note && note->isVisible())
        result.note = note->text();
    result.funnelSteps = funnelSteps(events);
    for (const QString &line : log.texts()) {
        if (line.startsWith(QLatin1String("Update check:")))
            result.log += line;
    }
    tracking.shutdown();
    settings.sync();
    return result;
}

void PackageUpdateTest::newVersionToldOncePerVersion()
{
    const QString told = interfaceText(TextId::PackageUpdateAvailable);
    QVERIFY(publish(QStringLiteral("1.6.9"), {QStringLiteral("1.6.9")}));
    Start first = start();
    QCOMPARE(first.note, QString());
    QCOMPARE(first.funnelSteps, QStringList());
    QCOMPARE(first.log, QStringList({"Update check: corsairgale 1.6.9 is the newest version the package cache knows"}));

    QVERIFY(publish(QStringLiteral("1.6.9"), {QStringLiteral("1.7.0")}));
    Start second = start();
    QCOMPARE(second.note, told.arg(QStringLiteral("1.7.0")));
    QCOMPARE(second.note, QStringLiteral("Version 1.7.0 is available; your system's software updates will install it."));
    QCOMPARE(second.funnelSteps, QStringList({"update_checked"}));
    QCOMPARE(second.log, QStringList({"Update check: corsairgale 1.7.0 is available (installed 1.6.9)"}));
    QCOMPARE(QSettings().value(AnnouncedVersionKey).toString(), QStringLiteral("1.7.0"));

    // The next start: the player has been told.
    Start third = start();
    QCOMPARE(third.note, QString());
    QCOMPARE(third.funnelSteps, QStringList());
    QCOMPARE(third.log.size(), 1);

    // Another version is news again.
    QVERIFY(publish(QStringLiteral("1.6.9"), {QStringLiteral("1.7.1")}));
    Start fourth = start();
    QCOMPARE(fourth.note, told.arg(QStringLiteral("1.7.1")));
    QCOMPARE(fourth.funnelSteps, QStringList({"update_checked"}));

    // Once the system has installed it, there is nothing to tell.
    QVERIFY(publish(QStringLiteral("1.7.1"), {}));
    Start fifth = start();
    QCOMPARE(fifth.note, QString());
    QCOMPARE(fifth.funnelSteps, QStringList());
}

void PackageUpdateTest::unreadableCacheSaysNothing()
{
    QVERIFY(publish(QStringLiteral("1.6.9"), {QStringLiteral("1.7.2")}));
    // A configuration apt cannot parse: apt-cache stops with an error.
    const QString broken = m_dir.filePath(QStringLiteral("broken.conf"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Dir::State \"unterminated;\n");
    file.close();
    qputenv("APT_CONFIG", broken.toLocal8Bit());
    Start result = start();
    QCOMPARE(result.note, QString());
    QCOMPARE(result.funnelSteps, QStringList());
    QCOMPARE(result.log.size(), 1);
    QVERIFY2(result.log.at(0).startsWith(QLatin1String("Update check: the package cache could not be read (apt-cache ended with exit status 100")),
             qPrintable(result.log.at(0)));
    QVERIFY(!QSettings().contains(AnnouncedVersionKey));
}

void PackageUpdateTest::notInstalledSaysNothing()
{
    QVERIFY(publish(QStringLiteral("1.6.9"), {QStringLiteral("1.7.3")}));
    Start result = start(QStringLiteral("corsairgale-elsewhere"));
    QCOMPARE(result.note, QString());
    QCOMPARE(result.funnelSteps, QStringList());
    QCOMPARE(result.log, QStringList({"Update check: corsairgale-elsewhere is not installed as a package"}));
}

LAUNCHER_WEBENGINE_TEST_MAIN(PackageUpdateTest)
#include "tst_packageupdate.moc"
