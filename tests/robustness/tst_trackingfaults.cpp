#include "config/launcherconfig.h"
#include "logcapture.h"
#include "loopbackhttpserver.h"
#include "testsettings.h"
#include "tracking/tracking.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>

#include <memory>

using Response = LoopbackHttpServer::Response;

namespace {

const QString FailureLine = QStringLiteral("tracking request failed with error");
constexpr int EventCount = 100;

QString marker(int i)
{
    return QStringLiteral("fault-%1").arg(i, 3, 10, QLatin1Char('0'));
}

enum class Sink { Refused, NeverAnswers, Status500, ResetMidAnswer, SlowAnswer };

} // namespace

Q_DECLARE_METATYPE(Sink)

// The tracking service against collect services that fail in every way a network can: it must
// neither crash nor lose count, and no event may reach the service twice.
class TrackingFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void everyEventPostedOnceOrReportedFailed_data();
    void everyEventPostedOnceOrReportedFailed();
    void destroyedWhileRequestsAreOpen_data();
    void destroyedWhileRequestsAreOpen();

private:
    void addSinks();
    QString collectBase(Sink sink);
    int failureLines() const;

    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<LoopbackHttpServer> m_server;
    quint16 m_closedPort = 0;
    std::unique_ptr<LogCapture> m_log;
};

void TrackingFaultsTest::initTestCase()
{
    m_settings = std::make_unique<TestSettings>();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->listen());

    // A port that was free a moment ago and has nobody listening any more.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    m_closedPort = probe.serverPort();
    probe.close();

    // The worker thread logs one line per failed request: counted, but not printed.
    m_log = std::make_unique<LogCapture>([](QtMsgType type, const QString &text) {
        return type != QtDebugMsg && !text.startsWith(FailureLine);
    });
}

void TrackingFaultsTest::cleanupTestCase()
{
    m_log.reset();
}

int TrackingFaultsTest::failureLines() const
{
    return m_log->countStartingWith(FailureLine);
}

void TrackingFaultsTest::init()
{
    m_settings->clear();
    QSettings settings;
    settings.setValue(QStringLiteral("userId"), QStringLiteral("4711"));
    settings.setValue(QStringLiteral("instance"), QStringLiteral("3"));
    GameConfig &config = LauncherConfig::instance()->gameConfig;
    config.setDdnaEnvKeyLive(QStringLiteral("live-key"));
    config.setTestInstanceIds({});
    m_server->closeHangingConnections();
    m_server->clearRequests();
    m_log->clear();
}

void TrackingFaultsTest::addSinks()
{
    QTest::addColumn<Sink>("sink");
    QTest::addColumn<bool>("allFail");
    QTest::newRow("connection refused") << Sink::Refused << true;
    QTest::newRow("accepts, never answers") << Sink::NeverAnswers << true;
    QTest::newRow("answers 500") << Sink::Status500 << true;
    QTest::newRow("resets mid-answer") << Sink::ResetMidAnswer << true;
    QTest::newRow("answers after 0.5 s") << Sink::SlowAnswer << false;
}

QString TrackingFaultsTest::collectBase(Sink sink)
{
    m_server->setHandler([sink](const LoopbackHttpServer::Request &) {
        Response response = Response::text("{\"status\":\"ok\"}", "application/json");
        switch (sink) {
        case Sink::NeverAnswers:
            response = Response::neverAnswer();
            break;
        case Sink::Status500:
            response = Response::text("collector down", "text/plain", 500);
            break;
        case Sink::ResetMidAnswer:
            response.mode = Response::Mode::ResetMidAnswer;
            break;
        case Sink::SlowAnswer:
            response.delayMs = 500;
            break;
        case Sink::Refused:
            break;
        }
        return response;
    });
    if (sink == Sink::Refused)
        return QStringLiteral("http://127.0.0.1:%1").arg(m_closedPort);
    return m_server->url(QString()).toString();
}

void TrackingFaultsTest::everyEventPostedOnceOrReportedFailed_data()
{
    addSinks();
}

void TrackingFaultsTest::everyEventPostedOnceOrReportedFailed()
{
    QFETCH(Sink, sink);
    QFETCH(bool, allFail);
    LauncherConfig::instance()->gameConfig.setDdnaUrl(collectBase(sink));

    Tracking tracking;
    for (int i = 0; i < EventCount; ++i)
        tracking.addFunnelEvent(marker(i));

    // The batch leaves after about a second; each request gets about a second more.
    QTRY_VERIFY_WITH_TIMEOUT(failureLines() + m_server->requests().size() >= EventCount
                                 && tracking.outstandingWork() == 0,
                             20000);
    // Late answers and late failure lines have their chance to show up.
    QTest::qWait(300);
    tracking.shutdown();
    QCOMPARE(tracking.outstandingWork(), 0);

    QHash<QString, int> received;
    for (const LoopbackHttpServer::Request &request : m_server->requests()) {
        QCOMPARE(request.path, QStringLiteral("/collect/api/live-key"));
        const QJsonObject event = QJsonDocument::fromJson(request.body).object();
        const QString step = event.value("eventParams").toObject().value("clientFunnelStep").toString();
        QVERIFY2(step.startsWith(QLatin1String("fault-")), request.body.constData());
        ++received[step];
    }
    for (auto it = received.cbegin(); it != received.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key() + QStringLiteral(" posted %1 times").arg(it.value())));

    const int failed = failureLines();
    qInfo("%d events received by the sink, %d reported failed", int(received.size()), failed);
    QVERIFY2(failed <= EventCount, qPrintable(QString::number(failed)));
    if (allFail) {
        QCOMPARE(failed, EventCount);
    } else {
        // Answered in time or cut off and reported: every event is one or the other.
        QVERIFY2(received.size() + failed >= EventCount,
                 qPrintable(QStringLiteral("%1 received, %2 failed").arg(received.size()).arg(failed)));
        QVERIFY(received.size() > 0);
    }
    if (sink == Sink::Refused)
        QCOMPARE(received.size(), 0);
}

void TrackingFaultsTest::destroyedWhileRequestsAreOpen_data()
{
    addSinks();
}

void TrackingFaultsTest::destroyedWhileRequestsAreOpen()
{
    QFETCH(Sink, sink);
    LauncherConfig::instance()->gameConfig.setDdnaUrl(collectBase(sink));

    auto tracking = std::make_unique<Tracking>();
    for (int i = 0; i < EventCount; ++i)
        tracking->addFunnelEvent(marker(i));
    if (sink != Sink::Refused)
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->requests().isEmpty(), 10000);
    else
        QTest::qWait(1200);
    // Requests still open go with the service and its thread, without waiting for them.
    QElapsedTimer clock;
    clock.start();
    tracking.reset();
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QTest::qWait(700);  // late answers to replies that are gone must not reach anything
    QVERIFY(failureLines() <= EventCount);
}

QTEST_GUILESS_MAIN(TrackingFaultsTest)
#include "tst_trackingfaults.moc"
