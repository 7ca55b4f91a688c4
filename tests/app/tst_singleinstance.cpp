#include "app/singleinstance.h"

#include "loopbackhttpserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// One launcher per player and game, with the real demo launcher started twice on a private home,
// its site and analytics sink a real loopback server: the second start brings the first to the
// front and ends at once, having written and sent nothing.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nameDependsOnOrganizationGameAndUser();
    void secondStartRaisesFirstAndEndsQuietly();
    void nameLeftByCrashDoesNotBlockNextStart();
    void startWhileClosingWaitsThenStarts_data();
    void startWhileClosingWaitsThenStarts();

private:
    QProcess *startLauncher();
    int startedEvents() const;
    QByteArray settingsBytes() const;
    // Waits until the running launcher has stopped writing settings and sending requests.
    bool waitUntilQuiet();
    QString outputOf(QProcess *process);
    // File > Quit in the launcher's window, as a player chooses it (keys through the X server).
    bool quitThroughMenu(QProcess *process);

    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QString m_settingsFile;
    LoopbackHttpServer m_sink;
    QList<QProcess *> m_processes;
    QHash<QProcess *, QString> m_output;
    // The collect service takes events but never answers: a closing launcher lingers.
    bool m_silentSink = false;
};

void TestSingleInstance::initTestCase()
{
    QVERIFY(QFile::exists(QStringLiteral(LAUNCHER_DEMO_BINARY)));
    QVERIFY(m_home.isValid());
    m_sink.setHandler([this](const LoopbackHttpServer::Request &request) {
        if (request.path.startsWith(QLatin1String("/collect/")))
            return m_silentSink ? LoopbackHttpServer::Response::neverAnswer()
                                : LoopbackHttpServer::Response::text("{}", "application/json");
        return LoopbackHttpServer::Response::html("<html><head><title>demo site</title></head><body>site</body></html>");
    });
    // The demo launcher is built for this port; another run of the demo may hold it for a moment.
    QVERIFY2(QTest::qWaitFor([this] { return m_sink.listen(LAUNCHER_DEMO_PORT); }, 30000),
             "the demo port stays in use");

    m_environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = m_home.filePath(QString::fromLatin1(name).toLower());
        QVERIFY(QDir().mkpath(dir));
        m_environment.insert(QString::fromLatin1(name), dir);
    }
    QFile::setPermissions(m_environment.value(QStringLiteral("XDG_RUNTIME_DIR")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_settingsFile = m_environment.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/Veltrix GmbH/Corsairgale Demo.conf");
    QVERIFY(QDir().mkpath(QFileInfo(m_settingsFile).path()));
}

void TestSingleInstance::init()
{
    // A known player, so that the launcher sends its analytics events; nothing that launchers of
    // an earlier test function wrote or sent.
    QFile settings(m_settingsFile);
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write("[General]\ninstallerFilePath=C:/Downloads/CorsairgaleSetup.7.12345.exe\n");
    settings.close();
    m_sink.clearRequests();
}

void TestSingleInstance::cleanup()
{
    for (QProcess *process : qAsConst(m_processes)) {
        process->kill();
        process->waitForFinished(10000);
        delete process;
    }
    m_processes.clear();
    m_output.clear();
    m_silentSink = false;
}

QProcess *TestSingleInstance::startLauncher()
{
    auto *process = new QProcess;
    m_processes << process;
    process->setProcessEnvironment(m_environment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QStringLiteral(LAUNCHER_DEMO_BINARY), QStringList());
    return process;
}

QString TestSingleInstance::outputOf(QProcess *process)
{
    m_output[process] += QString::fromLocal8Bit(process->readAll());
    return m_output.value(process);
}

bool TestSingleInstance::quitThroughMenu(QProcess *process)
{
    auto xdotool = [](const QStringList &arguments) {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(20000);
        return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
    };
    const QString window = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--pid"), QString::number(process->processId())})
                               .section(QLatin1Char('\n'), 0, 0);
    if (window.isEmpty())
        return false;
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    xdotool({QStringLiteral("key"), QStringLiteral("alt+f")});
    QTest::qWait(500);
    // Quit is the menu's last entry.
    xdotool({QStringLiteral("key"), QStringLiteral("Up")});
    QTest::qWait(300);
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    return true;
}

int TestSingleInstance::startedEvents() const
{
    int count = 0;
    for (const LoopbackHttpServer::Request &request : m_sink.requestsTo(QStringLiteral("/collect/")))
        count += request.body.count("\"launcher_started\"");
    return count;
}

QByteArray TestSingleInstance::settingsBytes() const
{
    QFile file(m_settingsFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestSingleInstance::waitUntilQuiet()
{
    QByteArray settings = settingsBytes();
    int requests = m_sink.requests().size();
    int quietPolls = 0;
    for (int i = 0; i < 120 && quietPolls < 8; ++i) {
        QTest::qWait(250);
        const QByteArray nowSettings = settingsBytes();
        const int nowRequests = m_sink.requests().size();
        quietPolls = (nowSettings == settings && nowRequests == requests) ? quietPolls + 1 : 0;
        settings = nowSettings;
        requests = nowRequests;
    }
    return quietPolls >= 8;
}

void TestSingleInstance::nameDependsOnOrganizationGameAndUser()
{
    const QString name = SingleInstance::serverName(QStringLiteral("Veltrix GmbH"), QStringLiteral("Corsairgale"), QStringLiteral("ann"));
    QCOMPARE(SingleInstance::serverName(QStringLiteral("Veltrix GmbH"), QStringLiteral("Corsairgale"), QStringLiteral("ann")), name);
    QVERIFY(!QFileInfo(name).fileName().contains(QLatin1Char(' ')));
    QVERIFY(SingleInstance::serverName(QStringLiteral("Veltrix GmbH"), QStringLiteral("Corsairgale"), QStringLiteral("bob")) != name);
    QVERIFY(SingleInstance::serverName(QStringLiteral("Veltrix GmbH"), QStringLiteral("Corsairgale Demo"), QStringLiteral("ann")) != name);
    QVERIFY(SingleInstance::serverName(QStringLiteral("Other"), QStringLiteral("Corsairgale"), QStringLiteral("ann")) != name);
}

void TestSingleInstance::secondStartRaisesFirstAndEndsQuietly()
{
    QProcess *first = startLauncher();
    QTRY_COMPARE_WITH_TIMEOUT(startedEvents(), 1, 60000);
    QVERIFY(!m_sink.requestsTo(QStringLiteral("/")).isEmpty());
    QVERIFY(waitUntilQuiet());
    const QByteArray settingsBefore = settingsBytes();
    const int requestsBefore = m_sink.requests().size();

    QProcess *second = startLauncher();
    QVERIFY(second->waitForFinished(15000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);

    QTRY_VERIFY_WITH_TIMEOUT(outputOf(first).contains(QLatin1String("brings this window to the front")), 10000);
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(settingsBytes(), settingsBefore);
    QCOMPARE(m_sink.requests().size(), requestsBefore);
    QCOMPARE(startedEvents(), 1);
}

void TestSingleInstance::nameLeftByCrashDoesNotBlockNextStart()
{
    const QString runtimeDir = m_environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    QProcess *crashing = startLauncher();
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(runtimeDir).entryList({QStringLiteral("veltrix-launcher-*")}, QDir::System).isEmpty(), 60000);
    const int startedBefore = startedEvents();
    crashing->kill();
    QVERIFY(crashing->waitForFinished(10000));
    // The crash left its socket behind.
    QVERIFY(!QDir(runtimeDir).entryList({QStringLiteral("veltrix-launcher-*")}, QDir::System).isEmpty());

    QProcess *next = startLauncher();
    QTRY_COMPARE_WITH_TIMEOUT(startedEvents(), startedBefore + 1, 60000);
    QCOMPARE(next->state(), QProcess::Running);

    // And it is the one a further start finds.
    QProcess *further = startLauncher();
    QVERIFY(further->waitForFinished(15000));
    QCOMPARE(further->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(outputOf(next).contains(QLatin1String("brings this window to the front")), 10000);
}

void TestSingleInstance::startWhileClosingWaitsThenStarts_data()
{
    // Repeated: the moment between the window's end and the process's end is short.
    QTest::addColumn<int>("round");
    QTest::newRow("round 1") << 1;
    QTest::newRow("round 2") << 2;
}

void TestSingleInstance::startWhileClosingWaitsThenStarts()
{
    m_silentSink = true;
    QProcess *closing = startLauncher();
    QTRY_COMPARE_WITH_TIMEOUT(startedEvents(), 1, 60000);
    QVERIFY(waitUntilQuiet());

    QVERIFY(quitThroughMenu(closing));
    // Quitting has begun: the window is gone and the launcher no longer answers, but it still
    // hands its last events to the (silent) collect service for a moment.
    QTRY_VERIFY_WITH_TIMEOUT(outputOf(closing).contains(QLatin1String("no longer answering as the running launcher")), 10000);
    QProcess *next = startLauncher();
    QCOMPARE(closing->state(), QProcess::Running);

    // The new start waits for the closing one to end, then starts normally.
    QVERIFY(closing->waitForFinished(15000));
    QCOMPARE(closing->exitStatus(), QProcess::NormalExit);
    QCOMPARE(closing->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(startedEvents(), 2, 60000);
    QCOMPARE(next->state(), QProcess::Running);
    const QString nextOutput = outputOf(next);
    QVERIFY2(nextOutput.contains(QLatin1String("Waiting for the launcher that is closing to end")), qPrintable(nextOutput));
    QVERIFY(nextOutput.contains(QLatin1String("The launcher that was closing has ended; starting")));

    // It is the running launcher now.
    QVERIFY(waitUntilQuiet());
    QProcess *further = startLauncher();
    QVERIFY(further->waitForFinished(15000));
    QCOMPARE(further->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(outputOf(next).contains(QLatin1String("brings this window to the front")), 10000);
    QCOMPARE(startedEvents(), 2);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
