#include "webengine/launcherprofile.h"

#include "loopbackhttpserver.h"
#include "pageinput.h"
#include "webenginetestmain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

// The launcher's web profile keeps the player's cookies and storage on disk, in the folders the
// launcher has always used, whichever Qt version it is built against. The restart test runs this
// program twice more as a child (LAUNCHER_PROFILE_CHILD names the step), with the same private
// folders.
class TestLauncherProfile : public QObject
{
    Q_OBJECT
private slots:
    void profileKeepsItsDataInTheLaunchersFolders();
    void cookiesSurviveARestart();
    void childStep();
};

void TestLauncherProfile::profileKeepsItsDataInTheLaunchersFolders()
{
    QWebEngineProfile *profile = LauncherProfile::profile();
    QVERIFY(profile);
    QCOMPARE(LauncherProfile::profile(), profile);
    QVERIFY(!profile->isOffTheRecord());
    QCOMPARE(profile->storageName(), QStringLiteral("Default"));
    QCOMPARE(profile->persistentStoragePath(),
             QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/QtWebEngine/Default"));
    QCOMPARE(profile->cachePath(),
             QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/QtWebEngine/Default"));
    QVERIFY(profile->persistentCookiesPolicy() != QWebEngineProfile::NoPersistentCookies);
    QCOMPARE(LauncherProfile::settings(), profile->settings());
}

void TestLauncherProfile::cookiesSurviveARestart()
{
    if (qEnvironmentVariableIsSet("LAUNCHER_PROFILE_CHILD"))
        QSKIP("the child runs childStep only");
    LoopbackHttpServer server;
    server.setHandler([](const LoopbackHttpServer::Request &request) {
        auto response = LoopbackHttpServer::Response::html("<html><body>page</body></html>");
        if (request.path == QLatin1String("/set"))
            response.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("kept=yes; Max-Age=86400; Path=/")));
        return response;
    });
    QVERIFY(server.listen());

    const auto runChild = [&](const QString &step, const QString &path) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LAUNCHER_PROFILE_CHILD"), step);
        environment.insert(QStringLiteral("LAUNCHER_PROFILE_URL"), server.url(path).toString());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("childStep")});
        if (!child.waitForStarted(10000))
            return false;
        // The server answers from this event loop while the child runs.
        return QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 90000)
            && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    };

    QVERIFY(runChild(QStringLiteral("set"), QStringLiteral("/set")));
    QCOMPARE(server.requestsTo(QStringLiteral("/set")).size(), 1);
    QVERIFY(server.requestsTo(QStringLiteral("/set")).first().header("cookie").isEmpty());

    QVERIFY(runChild(QStringLiteral("read"), QStringLiteral("/read")));
    const QList<LoopbackHttpServer::Request> reads = server.requestsTo(QStringLiteral("/read"));
    QCOMPARE(reads.size(), 1);
    QCOMPARE(reads.first().header("cookie"), QByteArray("kept=yes"));
}

void TestLauncherProfile::childStep()
{
    const QString step = qEnvironmentVariable("LAUNCHER_PROFILE_CHILD");
    if (step.isEmpty())
        QSKIP("run by cookiesSurviveARestart");
    QWebEngineProfile *profile = LauncherProfile::profile();
    QScopedPointer<QWebEnginePage> page(new QWebEnginePage(profile));
    QVERIFY(PageInput::load(page.get(), QUrl(qEnvironmentVariable("LAUNCHER_PROFILE_URL"))));
    if (step == QLatin1String("set")) {
        // Chromium writes cookies to disk in batches; the page is dropped and the program ends
        // the normal way, which writes what is left.
        QTRY_VERIFY_WITH_TIMEOUT(PageInput::evaluate(page.get(), QStringLiteral("document.cookie")).toString()
                                     == QLatin1String("kept=yes"), 10000);
    }
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestLauncherProfile)
#include "tst_launcherprofile.moc"
