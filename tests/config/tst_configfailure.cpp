// Built with a GameConfig.xml that breaks off inside ScreenResolution and without any
// BrowserConfig.xml, so that both resources fail while the configuration is created.
#include "app/argumentvector.h"
#include "config/launcherconfig.h"

#include "logcapture.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

// QtTest runs the private slots in the order declared here, and the configuration object is
// created only once per process, so every test after the first one sees the object that the first
// one built.
class TestConfigFailure : public QObject
{
    Q_OBJECT
private slots:
    // The capture exists before any test calls instance(), so the lines logged while the
    // configuration is built are among its texts.
    void initTestCase() { m_log = std::make_unique<LogCapture>(); }
    // Must run first: it makes the first calls of instance().
    void concurrentFirstCallsCreateOneObject();
    // Expects exactly five captured lines in a fixed order, so a second construction or a repeated
    // log line would fail it.
    void failuresAreLoggedOnce();
    void valuesReadBeforeTheErrorAreKept();
    void startupGoesOnWithoutBrowserSwitches();

private:
    std::unique_ptr<LogCapture> m_log;
};

void TestConfigFailure::concurrentFirstCallsCreateOneObject()
{
    constexpr int threadCount = 8;
    std::atomic<bool> go(false);
    std::atomic<int> ready(0);
    // Each thread writes only its own index, so the array needs no locking; the lambda captures by
    // reference and relies on all threads being joined before the array goes out of scope.
    LauncherConfig *results[threadCount] = {};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            // The ready counter lets the main thread wait until every thread is spinning, and then
            // one store to go releases them together, so their first calls of instance() overlap
            // as closely as possible.
            ++ready;
            while (!go.load())
                QThread::yieldCurrentThread();
            results[i] = LauncherConfig::instance();
        }));
        threads.back()->start();
    }
    // QTRY_COMPARE keeps polling and processing events until all eight threads have checked in or
    // its timeout passes.
    QTRY_COMPARE(ready.load(), threadCount);
    go = true;
    // wait() returns false after ten seconds, so a deadlock inside instance() fails the test
    // instead of hanging it.
    for (auto &thread : threads)
        QVERIFY(thread->wait(10000));

    QVERIFY(results[0]);
    for (LauncherConfig *result : results)
        QCOMPARE(result, results[0]);
    QCOMPARE(LauncherConfig::instance(), results[0]);
    // Every construction logs the failures of the broken files: one set of lines means one object.
    QCOMPARE(m_log->count(QStringLiteral("Failed to parse the Game Config XML file")), 1);
}

void TestConfigFailure::failuresAreLoggedOnce()
{
    LauncherConfig::instance();
    const QStringList lines = m_log->texts();
    // On failure, the message joins all captured lines with '|' so the unexpected ones are
    // visible.
    QVERIFY2(lines.size() == 5, qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY2(lines.at(0).startsWith(QLatin1String("Parser Exception: Line ")), qPrintable(lines.at(0)));
    QCOMPARE(lines.at(1), QStringLiteral("Failed to parse the Game Config XML file"));
    QCOMPARE(lines.at(2), QStringLiteral("Failed to open Browser Config XML File"));
    QVERIFY2(lines.at(3).startsWith(QLatin1String("Parser Exception: Line ")), qPrintable(lines.at(3)));
    QCOMPARE(lines.at(4), QStringLiteral("Failed to parse the Browser Config XML file"));
}

void TestConfigFailure::valuesReadBeforeTheErrorAreKept()
{
    // The fields that were stored before the parser hit the cut are kept, and the fields it never
    // reached stay at their default-constructed values.
    const GameConfig config = LauncherConfig::instance()->gameConfig;
    QCOMPARE(config.organizationName(), QStringLiteral("Broken Org"));
    QCOMPARE(config.gameName(), QStringLiteral("Broken Game"));
    // The resolution was cut off before ScreenResolution ended, so it was never stored.
    QCOMPARE(config.screenResolution(), ScreenResolution());
    QCOMPARE(config.gameUrl(), QString());
    QCOMPARE(config.version(), QString());
    // With no browser file, the parameter list is empty.
    QCOMPARE(LauncherConfig::instance()->browserParameters, QStringList());
}

void TestConfigFailure::startupGoesOnWithoutBrowserSwitches()
{
    // argv points into this QByteArray, so the array must outlive every use of arguments.
    QByteArray program("launcher");
    char *argv[] = {program.data()};
    ArgumentVector arguments;
    arguments.appendProcessArguments(1, argv);
    // Appending the empty switch list must leave only the program name.
    arguments.appendSwitches(LauncherConfig::instance()->browserParameters);
    QCOMPARE(arguments.count(), 1);
    QCOMPARE(QByteArray(arguments.data()[0]), program);
    // data() ends with a null pointer, like a process argv, so index 1 is the terminator.
    QCOMPARE(arguments.data()[1], nullptr);
}

QTEST_GUILESS_MAIN(TestConfigFailure)
#include "tst_configfailure.moc"
