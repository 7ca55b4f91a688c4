/*
 * Tests the Tracking service end to end. Events are built from the settings store and the game
 * config, queued, posted in batches to a loopback HTTP server, and dropped or kept according to
 * the stored usage-statistics choice. The server and the settings store are made once in
 * initTestCase and shared by every test. Before each test, init clears the settings, sets a
 * default player, points the config at the server, resets the server's handler and recorded
 * requests, and starts a fresh LogCapture; cleanup ends that capture. Most tests build their own
 * Tracking and call shutdown() before reading the server's requests, so that queued events have
 * been posted and answered by then.
 */
#include "config/launcherconfig.h"
#include "funnelevents.h"
#include "logcapture.h"
#include "testsettings.h"
#include "threadedhttpserver.h"
#include "tracking/funnelsteps.h"
#include "tracking/tracking.h"
#include "tracking/trackingevents.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTextCodec>
#include <QtTest>

#include <memory>

using Response = LoopbackHttpServer::Response;

namespace {

// Two different environment keys. A test tells which one a post used from the last segment of its
// path, "/collect/api/<key>".
const QString LiveKey = QStringLiteral("live-0123456789abcdef");
const QString TestKey = QStringLiteral("test-fedcba9876543210");

// Wall-clock milliseconds. The tests compare these against the server's receivedAtMs and
// LogCapture's atMs, so the clock has to be the same.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// QJsonObject keeps its keys sorted, so the compact text has a fixed byte order. That lets a whole
// event be compared byte for byte.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Separate posts may arrive in any order.
QStringList sortedSteps(const QList<LoopbackHttpServer::Request> &requests)
{
    // funnelSteps yields one step per request. A device event has no step and shows up as "", as
    // in {"", "launcher_started"}.
    QStringList steps = funnelSteps(requests);
    steps.sort();
    return steps;
}

} // namespace

// QtTest runs the private slots in the order they are declared. instanceIsOneObject leaves the
// shared instance running, and the usage-statistics tests declared after it run with that instance
// still alive.
class TrackingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eventsIdentifyThePlayer_data();
    void eventsIdentifyThePlayer();
    void funnelEventIsWrittenCompactWithSortedKeys();
    void deviceEventDescribesTheComputer();
    void deviceEventReportsWow64_data();
    void deviceEventReportsWow64();
    void withoutUserNothingIsQueued_data();
    void withoutUserNothingIsQueued();

    void eventsOfOneSecondGoAsSeparatePosts();
    void laterEventDoesNotPushTheFlushBack();
    void bodyIsUtf8WhateverTheLocalCodePage();
    void emptyDdnaUrlMakesNoRequest();
    void environmentKeyComesFromTheInstance_data();
    void environmentKeyComesFromTheInstance();
    void environmentKeyIsChosenOnceAtConstruction();

    void unansweredRequestIsCutAfterOneSecond();
    void failedRequestIsLoggedAndDropped_data();
    void failedRequestIsLoggedAndDropped();
    void shutdownWithNothingQueuedReturnsAtOnce();
    void shutdownPostsQueuedEventsBeforeWaiting();
    void shutdownGivesUpAfterAboutOneSecond();
    void destroyedWithoutShutdownStopsItsThread();
    void instanceIsOneObject();

    void usageStatisticsAreOnByDefault();
    void offSendsNothingFromTheStart();
    void turningOffDropsQueuedAndRunningEvents();
    void turningOnAgainResumes();
    void choiceSurvivesARestart_data();
    void choiceSurvivesARestart();
    void outlinesNameWhatTheEventsCarry();
    void docsListWhatIsSent();

private:
    void setPlayer(const QString &user, const QVariant &instance);
    void answerEverything();

    // One settings store for the whole run. init clears it, so a key like usageStatistics is
    // absent unless the test itself writes it.
    std::unique_ptr<TestSettings> m_settings;
    // The one loopback server for the run. Its handler and recorded requests are reset in init, so
    // what one test sets does not carry over to the next.
    std::unique_ptr<ThreadedHttpServer> m_server;
    // Made in init and destroyed in cleanup. Only one LogCapture may exist at a time. Assigning a
    // new unique_ptr would build the new capture before destroying the old one, so the reset in
    // cleanup must come first.
    std::unique_ptr<LogCapture> m_log;
};

// A QVERIFY failure in initTestCase aborts the whole run, so no test runs without a listening
// server.
void TrackingTest::initTestCase()
{
    m_settings = std::make_unique<TestSettings>();
    m_server = std::make_unique<ThreadedHttpServer>();
    QVERIFY(m_server->listen());
}

void TrackingTest::init()
{
    m_settings->clear();
    // The default player. Every event then carries userID "7|12345" and projectID 7, as the
    // expected JSON below shows.
    setPlayer(QStringLiteral("12345"), QStringLiteral("7"));
    GameConfig &config = LauncherConfig::instance()->gameConfig;
    config.setGameName(QStringLiteral("Corsairgale"));
    config.setVersion(QStringLiteral("1.6.9"));
    // Events go to the loopback server. Tests that only inspect sigAdd set this URL empty, so that
    // nothing is posted.
    config.setDdnaUrl(m_server->url().toString());
    config.setDdnaEnvKeyLive(LiveKey);
    config.setDdnaEnvKeyTest(TestKey);
    // No test instances, so the live key is chosen unless a test sets a list of its own.
    config.setTestInstanceIds({});
    // Tests replace the handler to fail or hang. Restoring the default makes every later post get
    // 200 with an empty body.
    answerEverything();
    // Drops requests recorded earlier, including late ones from the previous test.
    m_server->clearRequests();
    // Created last, so the messages logged during setup are not counted.
    m_log = std::make_unique<LogCapture>();
}

void TrackingTest::cleanup()
{
    // Ends the capture before the next init creates a new one, because at most one LogCapture may
    // exist at a time.
    m_log.reset();
}

void TrackingTest::usageStatisticsAreOnByDefault()
{
    // init cleared the store, so the enabled state must come from Tracking's own default.
    QVERIFY(!QSettings().contains(QStringLiteral("usageStatistics")));
    Tracking tracking;
    QVERIFY(tracking.isEnabled());
    tracking.addFunnelEvent(FunnelStep::LauncherStarted);
    // shutdown posts what is queued and waits, so the request is already recorded when the next
    // line reads it.
    tracking.shutdown();
    QCOMPARE(sortedSteps(m_server->requests()), QStringList({"launcher_started"}));
}

void TrackingTest::offSendsNothingFromTheStart()
{
    // Written before the constructor runs, because the stored choice is read when Tracking is
    // constructed.
    QSettings().setValue(QStringLiteral("usageStatistics"), false);
    Tracking tracking;
    QVERIFY(!tracking.isEnabled());
    // sigAdd fires once per event accepted into the queue. A count of zero means every event was
    // rejected before it was queued.
    QSignalSpy added(&tracking, &Tracking::sigAdd);
    // What a start sends: the device event from main, the start step from the window.
    tracking.addDeviceEvent();
    tracking.addFunnelEvent(FunnelStep::LauncherStarted);
    tracking.addFunnelEvent(FunnelStep::UpdateChecked);
    // Longer than the one-second batch delay. Any batch that had been scheduled would have been
    // posted by now.
    QTest::qWait(1500);
    tracking.addFunnelEvent(FunnelStep::LauncherClosed);
    tracking.shutdown();
    QCOMPARE(added.count(), 0);
    QCOMPARE(m_server->requestCount(), 0);
    // Logged exactly once, at construction. Four dropped events still produce only one line.
    QCOMPARE(m_log->count(QStringLiteral("Usage statistics are off: no events are sent")), 1);
}

void TrackingTest::turningOffDropsQueuedAndRunningEvents()
{
    // The first request stays open, so a request is still running when the service is turned off.
    m_server->setHandler([](const LoopbackHttpServer::Request &) { return Response::neverAnswer(); });
    Tracking tracking;
    tracking.addFunnelEvent(FunnelStep::LauncherStarted);
    // Waits for the first batch, which is posted about a second after the event. 8000 ms leaves
    // room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(), 1, 8000);
    // One request is running (never answered), two events wait for their batch.
    tracking.addFunnelEvent(FunnelStep::MasterSelected);
    tracking.addDeviceEvent();
    QElapsedTimer clock;
    clock.start();
    // Turning off must cut the open request and empty the queue together.
    tracking.setEnabled(false);
    // The running request is cut at once, not after its one-second limit.
    QTRY_COMPARE_WITH_TIMEOUT(tracking.outstandingWork(), 0, 600);
    QVERIFY2(clock.elapsed() < 700, qPrintable(QString::number(clock.elapsed())));
    // Past the batch delay. The two dropped events would have been posted by now if they were
    // still queued.
    QTest::qWait(1500);
    tracking.addFunnelEvent(FunnelStep::LauncherClosed);
    tracking.shutdown();
    // Only the request that was already running when the service was turned off.
    QCOMPARE(m_server->requestCount(), 1);
    // setEnabled writes the choice to the settings store.
    QCOMPARE(QSettings().value(QStringLiteral("usageStatistics")), QVariant(false));
    QCOMPARE(m_log->count(QStringLiteral("Usage statistics turned off: no events are sent")), 1);
}

void TrackingTest::turningOnAgainResumes()
{
    Tracking tracking;
    // The spy records each new enabled value as the signal's first argument.
    QSignalSpy changed(&tracking, &Tracking::enabledChanged);
    tracking.addFunnelEvent(FunnelStep::LauncherStarted);
    tracking.setEnabled(false);
    // Added while off, so it is dropped, not held until the service is turned on again.
    tracking.addFunnelEvent(FunnelStep::MasterOptout);
    tracking.setEnabled(true);
    tracking.addFunnelEvent(FunnelStep::MasterSelected);
    tracking.shutdown();
    // Only what came after turning it on again.
    QCOMPARE(sortedSteps(m_server->requests()), QStringList({"master_selected"}));
    // One emission per change, in order: false when turned off, then true.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toBool(), false);
    QCOMPARE(changed.at(1).at(0).toBool(), true);
    QCOMPARE(QSettings().value(QStringLiteral("usageStatistics")), QVariant(true));
}

void TrackingTest::choiceSurvivesARestart_data()
{
    QTest::addColumn<bool>("sendStatistics");
    QTest::newRow("turned off") << false;
    QTest::newRow("turned on again") << true;
}

void TrackingTest::choiceSurvivesARestart()
{
    QFETCH(bool, sendStatistics);
    // The opposite is stored first, so that the earlier start's setEnabled actually changes the
    // value.
    QSettings().setValue(QStringLiteral("usageStatistics"), !sendStatistics);
    {
        // Scoped so that the earlier instance is destroyed before the later one is built, as
        // across two launches.
        Tracking earlierStart;
        earlierStart.setEnabled(sendStatistics);
        earlierStart.shutdown();
    }
    // Drops whatever the earlier start may have posted. Only the later start's posts are compared.
    m_server->clearRequests();

    Tracking laterStart;
    // The later instance reads the choice the earlier one stored.
    QCOMPARE(laterStart.isEnabled(), sendStatistics);
    laterStart.addDeviceEvent();
    laterStart.addFunnelEvent(FunnelStep::LauncherStarted);
    laterStart.shutdown();
    // When on, the device event (step "") and the start step are posted. When off, nothing is.
    QCOMPARE(sortedSteps(m_server->requests()),
             sendStatistics ? QStringList({"", "launcher_started"}) : QStringList());
}

void TrackingTest::outlinesNameWhatTheEventsCarry()
{
    // No URL, so events only pass through sigAdd and nothing goes to the network.
    LauncherConfig::instance()->gameConfig.setDdnaUrl(QString());
    Tracking tracking;
    QSignalSpy added(&tracking, &Tracking::sigAdd);
    tracking.addFunnelEvent(FunnelStep::LauncherStarted);
    tracking.addDeviceEvent();
    QCOMPARE(added.count(), 2);
    // The outlines are expected in the order funnel then device, which is the order of the two
    // adds above.
    const QList<TrackingEvents::EventOutline> outlines = TrackingEvents::eventOutlines();
    QCOMPARE(outlines.size(), added.count());
    for (int i = 0; i < outlines.size(); ++i) {
        const QJsonObject event = added.at(i).at(0).toJsonObject();
        QCOMPARE(outlines.at(i).name, event.value("eventName").toString());
        // Nothing else sits beside the name, the user id and the parameters.
        QCOMPARE(event.keys(), QStringList({"eventName", "eventParams", "userID"}));
        // An outline's fields are "userID" followed by the parameter names, in the sorted order
        // that QJsonObject::keys returns.
        QCOMPARE(outlines.at(i).fields, QStringList{"userID"} + event.value("eventParams").toObject().keys());
    }
    QVERIFY(outlines.at(0).fields.contains("clientFunnelStep"));
}

void TrackingTest::docsListWhatIsSent()
{
    // LAUNCHER_SOURCE_DIR is a string literal macro, joined at compile time with the relative
    // path.
    QFile readme(QStringLiteral(LAUNCHER_SOURCE_DIR "/docs/player-features.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const int start = text.indexOf(QLatin1String("- **Usage statistics.**"));
    QVERIFY2(start >= 0, "docs/player-features.md has no usage statistics entry");
    // The entry ends at the next top-level bullet. If there is none, end is -1 and mid(start, -1)
    // takes the rest of the file.
    const int end = text.indexOf(QLatin1String("\n- **"), start + 1);
    const QString entry = text.mid(start, end < 0 ? -1 : end - start);
    // Every funnel step name, every event name and every field name must appear in the entry
    // inside backticks.
    QStringList named = FunnelStep::All;
    for (const TrackingEvents::EventOutline &outline : TrackingEvents::eventOutlines())
        named << outline.name << outline.fields;
    for (const QString &name : qAsConst(named))
        QVERIFY2(entry.contains(QLatin1Char('`') + name + QLatin1Char('`')), qPrintable(name));
}

// An invalid QVariant removes the instance key, which gives the "instance absent" cases.
void TrackingTest::setPlayer(const QString &user, const QVariant &instance)
{
    QSettings settings;
    settings.setValue(QStringLiteral("userId"), user);
    if (instance.isValid())
        settings.setValue(QStringLiteral("instance"), instance);
    else
        settings.remove(QStringLiteral("instance"));
}

void TrackingTest::answerEverything()
{
    m_server->setHandler([](const LoopbackHttpServer::Request &) { return Response::text("", "text/plain", 200); });
}

// The first game name gets the bare user id, but only on an exact-case match. Any other name gets
// "instance|user". With no instance, the prefix is empty ("|abc") and projectID is 0. A
// non-numeric instance such as "eu-1" stays in userID, but projectID falls to 0.
void TrackingTest::eventsIdentifyThePlayer_data()
{
    QTest::addColumn<QString>("gameName");
    QTest::addColumn<QVariant>("instance");
    QTest::addColumn<QString>("userID");
    QTest::addColumn<int>("projectID");

    QTest::newRow("Nova Drift: user id alone") << "Nova Drift" << QVariant("5") << "abc" << 5;
    QTest::newRow("another game: instance|user") << "Corsairgale" << QVariant("5") << "5|abc" << 5;
    QTest::newRow("game name compared exactly") << "nova drift" << QVariant("5") << "5|abc" << 5;
    QTest::newRow("instance absent") << "Corsairgale" << QVariant() << "|abc" << 0;
    QTest::newRow("instance absent, Nova Drift") << "Nova Drift" << QVariant() << "abc" << 0;
    QTest::newRow("non-numeric instance") << "Corsairgale" << QVariant("eu-1") << "eu-1|abc" << 0;
}

void TrackingTest::eventsIdentifyThePlayer()
{
    QFETCH(QString, gameName);
    QFETCH(QVariant, instance);
    QFETCH(QString, userID);
    QFETCH(int, projectID);

    // The pure helpers are checked first, then the same values as they come out of a real
    // Tracking.
    QCOMPARE(TrackingEvents::userId(gameName, QStringLiteral("abc"), instance), userID);
    QCOMPARE(TrackingEvents::projectId(instance), projectID);

    // The same through the service, from the settings store.
    LauncherConfig::instance()->gameConfig.setGameName(gameName);
    setPlayer(QStringLiteral("abc"), instance);
    LauncherConfig::instance()->gameConfig.setDdnaUrl(QString());
    Tracking tracking;
    QSignalSpy added(&tracking, &Tracking::sigAdd);
    tracking.addFunnelEvent(FunnelStep::LauncherStarted);
    tracking.addDeviceEvent();
    QCOMPARE(added.count(), 2);
    // Both the funnel and the device event must carry the same id and project.
    for (const QList<QVariant> &args : qAsConst(added)) {
        const QJsonObject event = args.at(0).toJsonObject();
        QCOMPARE(event.value("userID"), QJsonValue(userID));
        QCOMPARE(event.value("eventParams").toObject().value("projectID"), QJsonValue(projectID));
    }
}

void TrackingTest::funnelEventIsWrittenCompactWithSortedKeys()
{
    LauncherConfig::instance()->gameConfig.setDdnaUrl(QString());
    Tracking tracking;
    QSignalSpy added(&tracking, &Tracking::sigAdd);
    tracking.addFunnelEvent(FunnelStep::MasterOptout);
    QCOMPARE(added.count(), 1);
    // clientVersion comes from the version set in init (1.6.9), and projectID 7 from the instance.
    // The whole event is one compact line with sorted keys at every level.
    QCOMPARE(compact(added.at(0).at(0).toJsonObject()),
             QByteArray(R"({"eventName":"clientFunnel","eventParams":{"clientFunnelStep":"master_optout",)"
                        R"("clientVersion":"1.6.9","platform":"DLC","projectID":7},"userID":"7|12345"})"));
    QCOMPARE(m_log->count(QStringLiteral("added funneltracking: master_optout")), 1);
}

void TrackingTest::deviceEventDescribesTheComputer()
{
    LauncherConfig::instance()->gameConfig.setDdnaUrl(QString());
    Tracking tracking;
    QSignalSpy added(&tracking, &Tracking::sigAdd);
    tracking.addDeviceEvent();
    QCOMPARE(added.count(), 1);
    const QJsonObject event = added.at(0).at(0).toJsonObject();
    QCOMPARE(event.value("eventName"), QJsonValue("clientDevice"));
    QCOMPARE(event.value("userID"), QJsonValue("7|12345"));
    const QJsonObject params = event.value("eventParams").toObject();
    // Exactly these eight parameters, in sorted key order, with nothing extra.
    QCOMPARE(params.keys(), QStringList({"cpuArchitecture", "deviceName", "operatingSystem", "operatingSystemVersion",
                                         "platform", "projectID", "supports32BitProcesses",
                                         "supports64BitProcesses"}));
    QCOMPARE(params.value("platform"), QJsonValue("DLC"));
    QCOMPARE(params.value("projectID"), QJsonValue(7));
    QCOMPARE(params.value("cpuArchitecture"), QJsonValue(QSysInfo::currentCpuArchitecture()));
    // The product type is upper-cased before it is sent.
    QCOMPARE(params.value("operatingSystem"), QJsonValue(QSysInfo::productType().toUpper()));
    QCOMPARE(params.value("operatingSystemVersion"), QJsonValue(QSysInfo::productVersion()));
    // The device name is a fixed prefix followed by the launcher's configured version.
    QCOMPARE(params.value("deviceName"), QJsonValue("VeltrixClient 1.6.9"));
#ifndef Q_OS_WIN
    // No WOW64 outside Windows.
    QCOMPARE(params.value("supports64BitProcesses"), QJsonValue(false));
    QCOMPARE(params.value("supports32BitProcesses"), QJsonValue(true));
#endif
    // Each of these four description lines must be logged exactly once.
    const QStringList labels = {"cpuArchitecture " + QSysInfo::currentCpuArchitecture(),
                                "productType " + QSysInfo::productType().toUpper(),
                                "productVersion " + QSysInfo::productVersion(),
                                "prettyProductName " + QSysInfo::prettyProductName()};
    for (const QString &label : labels)
        QCOMPARE(m_log->count(label), 1);
}

void TrackingTest::deviceEventReportsWow64_data()
{
    QTest::addColumn<bool>("underWow64");
    QTest::newRow("32-bit launcher on 64-bit Windows") << true;
    QTest::newRow("32-bit Windows") << false;
}

void TrackingTest::deviceEventReportsWow64()
{
    QFETCH(bool, underWow64);
    // The description is filled in by hand, so both WOW64 cases can be checked on any platform.
    TrackingEvents::DeviceDescription device;
    device.underWow64 = underWow64;
    device.cpuArchitecture = QStringLiteral("i386");
    device.operatingSystem = QStringLiteral("WINDOWS");
    device.operatingSystemVersion = QStringLiteral("10");
    const QJsonObject params = TrackingEvents::deviceEvent(QStringLiteral("7|1"), 7, QStringLiteral("2.0"), device)
                                   .value("eventParams").toObject();
    // The two flags follow underWow64: true gives supports64BitProcesses true and
    // supports32BitProcesses false; false gives the reverse.
    QCOMPARE(params.value("supports64BitProcesses"), QJsonValue(underWow64));
    QCOMPARE(params.value("supports32BitProcesses"), QJsonValue(!underWow64));
    // Here the version comes from the argument ("2.0"), not from the config.
    QCOMPARE(params.value("deviceName"), QJsonValue("VeltrixClient 2.0"));
    QCOMPARE(params.value("cpuArchitecture"), QJsonValue("i386"));
}

void TrackingTest::withoutUserNothingIsQueued_data()
{
    QTest::addColumn<bool>("device");
    QTest::newRow("funnel event") << false;
    QTest::newRow("device event") << true;
}

void TrackingTest::withoutUserNothingIsQueued()
{
    QFETCH(bool, device);
    // Empty user id. The instance is still set, so only the user check can reject the event.
    setPlayer(QString(), QStringLiteral("7"));
    Tracking tracking;
    QSignalSpy added(&tracking, &Tracking::sigAdd);
    if (device)
        tracking.addDeviceEvent();
    else
        tracking.addFunnelEvent(FunnelStep::LauncherStarted);
    QCOMPARE(added.count(), 0);
    QCOMPARE(m_log->count(QStringLiteral("User is not set")), 1);
    QCOMPARE(m_log->countStartingWith(QStringLiteral("added funneltracking")), 0);
    if (device) {
        // The description is logged before the user check.
        const QStringList texts = m_log->texts();
        // Five lines in all: the four description lines, then the rejection. No "added" line
        // follows.
        QCOMPARE(texts.size(), 5);
        QVERIFY(texts.at(0).startsWith("cpuArchitecture "));
        QVERIFY(texts.at(1).startsWith("productType "));
        QVERIFY(texts.at(2).startsWith("productVersion "));
        QVERIFY(texts.at(3).startsWith("prettyProductName "));
        QCOMPARE(texts.at(4), QStringLiteral("User is not set"));
    }
    tracking.shutdown();
    // Nothing was queued, so nothing is posted even after shutdown.
    QCOMPARE(m_server->requestCount(), 0);
}

void TrackingTest::eventsOfOneSecondGoAsSeparatePosts()
{
    Tracking tracking;
    // Taken before the first add, so every delay below is measured from the first event.
    const qint64 first = nowMs();
    tracking.addFunnelEvent(FunnelStep::LauncherStarted);
    // Two 200 ms gaps keep all three events inside the first event's one-second window.
    QTest::qWait(200);
    tracking.addFunnelEvent(FunnelStep::MasterSelected);
    QTest::qWait(200);
    tracking.addDeviceEvent();

    // Three requests: each event is posted on its own.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(), 3, 8000);
    const auto requests = m_server->requests();
    QByteArray expectedFunnel =
        R"({"eventName":"clientFunnel","eventParams":{"clientFunnelStep":"launcher_started",)"
        R"("clientVersion":"1.6.9","platform":"DLC","projectID":7},"userID":"7|12345"})";
    QList<QByteArray> bodies;
    for (const auto &r : requests) {
        QCOMPARE(r.method, QByteArray("POST"));
        // The live key is used, since init listed no test instances.
        QCOMPARE(r.path, QStringLiteral("/collect/api/") + LiveKey);
        QCOMPARE(r.header("content-type"), QByteArray("application/json"));
        // The content-length header matches the body actually received.
        QCOMPARE(r.header("content-length"), QByteArray::number(r.body.size()));
        // Sent together, one second after the first event (not after each, not after the last).
        QVERIFY2(r.receivedAtMs - first >= 900, qPrintable(QString::number(r.receivedAtMs - first)));
        QVERIFY2(r.receivedAtMs - first < 4000, qPrintable(QString::number(r.receivedAtMs - first)));
        bodies.append(r.body);
    }
    QVERIFY(bodies.contains(expectedFunnel));
    // The device event shows as "", next to the two funnel steps.
    QCOMPARE(sortedSteps(requests), QStringList({"", "launcher_started", "master_selected"}));
    QCOMPARE(m_log->countStartingWith("tracking request failed"), 0);
    // Everything was answered, so no work is left once the replies have arrived.
    QTRY_COMPARE(tracking.outstandingWork(), 0);
}

void TrackingTest::bodyIsUtf8WhateverTheLocalCodePage()
{
    // As on a Western European Windows: the local 8-bit code page is not UTF-8.
    QTextCodec *before = QTextCodec::codecForLocale();
    // The locale codec is changed for this process only. It is restored after the scope, so later
    // tests see the original.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    // The name holds a character outside Latin-1, so any conversion through the locale codec would
    // change the bytes that are sent.
    const QString user = QStringLiteral("J\u00fcrgen-\u6e38\u620f");
    setPlayer(user, QStringLiteral("7"));
    {
        Tracking tracking;
        tracking.addFunnelEvent(FunnelStep::LauncherStarted);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(), 1, 8000);
        tracking.shutdown();
    }
    QTextCodec::setCodecForLocale(before);

    const LoopbackHttpServer::Request request = m_server->requests().first();
    QCOMPARE(request.header("content-type"), QByteArray("application/json"));
    // The raw body must hold the UTF-8 bytes of the name, not a locale or escaped form.
    QVERIFY(request.body.contains((QStringLiteral("\"userID\":\"7|") + user + QLatin1Char('"')).toUtf8()));
    QJsonParseError error;
    const QJsonObject event = QJsonDocument::fromJson(request.body, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(event.value("userID").toString(), QStringLiteral("7|") + user);
}

void TrackingTest::laterEventDoesNotPushTheFlushBack()
{
    Tracking tracking;
    const qint64 first = nowMs();
    tracking.addFunnelEvent(FunnelStep::LauncherStarted);
    QTest::qWait(600);
    const qint64 second = nowMs();
    tracking.addFunnelEvent(FunnelStep::LauncherClosed);
    // If the second event came 900 ms or more after the first, the timing checks below could not
    // tell the two behaviours apart.
    QVERIFY2(second - first < 900, "the test machine stalled before the second event");

    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(), 2, 8000);
    const auto requests = m_server->requests();
    for (const auto &r : requests) {
        // Example: first at 0 ms and second at 600 ms. A flush at about 1000 ms gives 1000 ≥ 900
        // from the first and 400 < 900 from the second. A restarted timer would post at about 1600
        // ms and fail the second check.
        QVERIFY2(r.receivedAtMs - first >= 900, qPrintable(QString::number(r.receivedAtMs - first)));
        // A restarted timer would send one second after the second event.
        QVERIFY2(r.receivedAtMs - second < 900, qPrintable(QString::number(r.receivedAtMs - second)));
    }
    QCOMPARE(sortedSteps(requests), QStringList({"launcher_closed", "launcher_started"}));
}

void TrackingTest::emptyDdnaUrlMakesNoRequest()
{
    LauncherConfig::instance()->gameConfig.setDdnaUrl(QString());
    Tracking tracking;
    tracking.addFunnelEvent(FunnelStep::LauncherStarted);
    tracking.addDeviceEvent();
    // One line per post: two events, two posts, two lines.
    QTRY_COMPARE_WITH_TIMEOUT(m_log->count(QStringLiteral("ddna URL is not set")), 2, 8000);
    // A post that is skipped for lack of a URL leaves no outstanding work behind.
    QCOMPARE(tracking.outstandingWork(), 0);
    tracking.shutdown();
    // shutdown has nothing more to post, so it adds no further line.
    QCOMPARE(m_log->count(QStringLiteral("ddna URL is not set")), 2);
    QCOMPARE(m_server->requestCount(), 0);
}

void TrackingTest::environmentKeyComesFromTheInstance_data()
{
    QTest::addColumn<QVariant>("instance");
    QTest::addColumn<QList<int>>("testInstances");
    QTest::addColumn<QString>("key");

    // The key is the test key only when the instance number is in the list. An absent or
    // non-numeric instance is treated as instance 0, as the last two rows show.
    QTest::newRow("instance listed") << QVariant("7") << QList<int>{3, 7} << TestKey;
    QTest::newRow("instance not listed") << QVariant("8") << QList<int>{3, 7} << LiveKey;
    QTest::newRow("no test instances") << QVariant("7") << QList<int>{} << LiveKey;
    QTest::newRow("instance absent") << QVariant() << QList<int>{3, 7} << LiveKey;
    QTest::newRow("instance absent, 0 listed") << QVariant() << QList<int>{0} << TestKey;
    QTest::newRow("non-numeric instance, 0 listed") << QVariant("eu") << QList<int>{0} << TestKey;
}

void TrackingTest::environmentKeyComesFromTheInstance()
{
    QFETCH(QVariant, instance);
    QFETCH(QList<int>, testInstances);
    QFETCH(QString, key);

    setPlayer(QStringLiteral("12345"), instance);
    LauncherConfig::instance()->gameConfig.setTestInstanceIds(testInstances);
    Tracking tracking;
    tracking.addFunnelEvent(FunnelStep::LauncherStarted);
    tracking.shutdown();
    QCOMPARE(m_server->requestCount(), 1);
    QCOMPARE(m_server->requests().at(0).path, QStringLiteral("/collect/api/") + key);
}

void TrackingTest::environmentKeyIsChosenOnceAtConstruction()
{
    // Tracking is built while the instance is still 7 from init, and only then set to 9. The live
    // key proves the key is not chosen again later.
    LauncherConfig::instance()->gameConfig.setTestInstanceIds({9});
    Tracking tracking;
    setPlayer(QStringLiteral("12345"), QStringLiteral("9"));
    tracking.addFunnelEvent(FunnelStep::LauncherStarted);
    tracking.shutdown();
    QCOMPARE(m_server->requestCount(), 1);
    QCOMPARE(m_server->requests().at(0).path, QStringLiteral("/collect/api/") + LiveKey);
}

void TrackingTest::unansweredRequestIsCutAfterOneSecond()
{
    // The request is held open until the client gives up on it.
    m_server->setHandler([](const LoopbackHttpServer::Request &) { return Response::neverAnswer(); });
    Tracking tracking;
    tracking.addFunnelEvent(FunnelStep::LauncherStarted);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(), 1, 8000);
    const QString cancelled = QStringLiteral("tracking request failed with error QNetworkReply::OperationCanceledError");
    QTRY_COMPARE_WITH_TIMEOUT(m_log->count(cancelled), 1, 8000);
    // Measured from the server's receipt of the request to the time the failure was logged, both
    // in wall-clock milliseconds.
    const qint64 cut = m_log->firstAt(cancelled) - m_server->requests().at(0).receivedAtMs;
    // About one second, with a wide upper margin for slow machines.
    QVERIFY2(cut >= 700 && cut < 4000, qPrintable(QString::number(cut)));
    QTRY_COMPARE(tracking.outstandingWork(), 0);
}

void TrackingTest::failedRequestIsLoggedAndDropped_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("error");

    // The mode column is stored as an int and cast back inside the handler. Answer with status 500
    // and Reset (connection dropped) each map to the Qt network error named in the row.
    QTest::newRow("HTTP 500") << int(Response::Mode::Answer) << "QNetworkReply::InternalServerError";
    QTest::newRow("connection reset") << int(Response::Mode::Reset) << "QNetworkReply::RemoteHostClosedError";
}

void TrackingTest::failedRequestIsLoggedAndDropped()
{
    QFETCH(int, mode);
    QFETCH(QString, error);
    // mode is captured by value, so the stored handler does not refer to this function's local.
    m_server->setHandler([mode](const LoopbackHttpServer::Request &) {
        Response r = Response::text("boom", "text/plain", 500);
        r.mode = Response::Mode(mode);
        return r;
    });
    Tracking tracking;
    tracking.addFunnelEvent(FunnelStep::LauncherStarted);
    QTRY_COMPARE_WITH_TIMEOUT(m_log->countStartingWith("tracking request failed with error"), 1, 8000);
    QCOMPARE(m_log->count("tracking request failed with error " + error), 1);
    QTRY_COMPARE(tracking.outstandingWork(), 0);

    // Dropped, not retried; the service goes on with the next event.
    answerEverything();
    m_server->clearRequests();
    tracking.addFunnelEvent(FunnelStep::LauncherClosed);
    tracking.shutdown();
    QCOMPARE(sortedSteps(m_server->requests()), QStringList({"launcher_closed"}));
    QCOMPARE(m_log->countStartingWith("tracking request failed with error"), 1);
    // The failure is reported as one ordinary log line, with no warning-level messages at all.
    QCOMPARE(m_log->warnings(), QStringList());
}

void TrackingTest::shutdownWithNothingQueuedReturnsAtOnce()
{
    Tracking tracking;
    QElapsedTimer clock;
    clock.start();
    tracking.shutdown();
    // Nothing is queued, so shutdown must not wait for the batch delay or a request timeout.
    QVERIFY2(clock.elapsed() < 700, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(tracking.outstandingWork(), 0);
    QCOMPARE(m_server->requestCount(), 0);
    // Stopped: a second call returns without waiting and later events are never sent.
    clock.restart();
    tracking.shutdown();
    QVERIFY2(clock.elapsed() < 700, qPrintable(QString::number(clock.elapsed())));
    tracking.addFunnelEvent(FunnelStep::LauncherClosed);
    // Past the batch delay. An event added after shutdown would have been posted by now if it had
    // been accepted.
    QTest::qWait(1500);
    QCOMPARE(m_server->requestCount(), 0);
}

void TrackingTest::shutdownPostsQueuedEventsBeforeWaiting()
{
    Tracking tracking;
    tracking.addFunnelEvent(FunnelStep::LauncherStarted);
    tracking.addFunnelEvent(FunnelStep::LauncherClosed);
    QElapsedTimer clock;
    clock.start();
    // shutdown posts both queued events at once instead of waiting for the batch delay, then waits
    // for the answers.
    tracking.shutdown();
    // Both answered while shutdown waited: none of them was cut off.
    QCOMPARE(sortedSteps(m_server->requests()), QStringList({"launcher_closed", "launcher_started"}));
    QCOMPARE(tracking.outstandingWork(), 0);
    // Well under the batch delay plus the request limit, so neither was waited out.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    // The wait is announced once.
    QCOMPARE(m_log->count("waiting for tracking requests to finish..."), 1);
    QCOMPARE(m_log->countStartingWith("tracking request failed"), 0);
}

void TrackingTest::shutdownGivesUpAfterAboutOneSecond()
{
    // The only request hangs, so shutdown's wait can end only by giving up.
    m_server->setHandler([](const LoopbackHttpServer::Request &) { return Response::neverAnswer(); });
    Tracking tracking;
    tracking.addFunnelEvent(FunnelStep::LauncherClosed);
    QElapsedTimer clock;
    clock.start();
    tracking.shutdown();
    const qint64 elapsed = clock.elapsed();
    // About one second: the wait gives up instead of hanging or returning at once.
    QVERIFY2(elapsed >= 700 && elapsed < 4000, qPrintable(QString::number(elapsed)));
    // The queued event was still posted before shutdown waited.
    QCOMPARE(m_server->requestCount(), 1);
    QCOMPARE(m_log->warnings(), QStringList());
}

void TrackingTest::destroyedWithoutShutdownStopsItsThread()
{
    // The destructor runs with one request open and one event still queued.
    m_server->setHandler([](const LoopbackHttpServer::Request &) { return Response::neverAnswer(); });
    {
        Tracking tracking;
        tracking.addFunnelEvent(FunnelStep::LauncherStarted);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(), 1, 8000);
        tracking.addFunnelEvent(FunnelStep::LauncherClosed);  // still queued
        // Confirms the object really has pending work at the moment it is destroyed.
        QVERIFY(tracking.outstandingWork() > 0);
    }
    // Reaching here at all means the thread was stopped (a running QThread destroyed aborts);
    // the reply and its timer went with the thread, from the thread.
    QCOMPARE(m_log->warnings(), QStringList());
}

void TrackingTest::instanceIsOneObject()
{
    // The shared instance: two calls return the same pointer, and it starts with no pending work.
    Tracking *tracking = Tracking::instance();
    QVERIFY(tracking);
    QCOMPARE(Tracking::instance(), tracking);
    QCOMPARE(tracking->outstandingWork(), 0);
    // Left running on purpose: the application's end stops its thread, without shutdown(). Its
    // event is answered first, so that nothing of it reaches the test functions after this one.
    tracking->addFunnelEvent(FunnelStep::LauncherStarted);
    // Waits for the post and its answer, so that none of this instance's work is still in flight
    // during the tests declared after this one.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(), 1, 8000);
    QTRY_COMPARE(tracking->outstandingWork(), 0);
}

// A test main without a GUI application, which is enough for networking, timers and signals.
QTEST_GUILESS_MAIN(TrackingTest)
#include "tst_tracking.moc"
