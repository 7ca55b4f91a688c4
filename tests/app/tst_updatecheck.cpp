/*
 * Tests runUpdateCheck against a shell script, written into a temporary directory, that plays the
 * maintenance tool. The script logs each call's arguments to calls.txt and, on --checkupdates,
 * runs a snippet chosen per case. Each check gets its own Tracking object, aimed at a loopback
 * HTTP server, so the funnel events a check sends can be read back from the server's request log.
 * initTestCase points the game config at that server once. init clears the settings, sets userId
 * and instance, empties the request log and makes a fresh directory, so no test sees an earlier
 * "updating" key or earlier tool calls. One data-driven test decides which tool outputs count as
 * an update, and markerOverThreeStarts follows the "updating" setting across three consecutive
 * starts.
 */
#include "app/updatecheck.h"
#include "config/launcherconfig.h"
#include "funnelevents.h"
#include "modalanswerer.h"
#include "testsettings.h"
#include "threadedhttpserver.h"
#include "tracking/tracking.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// The exact text the update message box must show, compared with what the answerer saw in the box.
const QString UpdateText = QStringLiteral("An update is available. Please update the application before proceeding.");

} // namespace

class UpdateCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void toolOutputDecides_data();
    void toolOutputDecides();
    void markerOverThreeStarts();

private:
    // A stand-in maintenance tool: records every call's arguments, and on --checkupdates runs
    // checkScript (shell).
    QString writeTool(const QString &checkScript);
    // Reads calls.txt back with one entry per tool call, each holding that call's arguments joined
    // by spaces. The list is empty when the tool never ran, because the file then does not exist.
    QStringList toolCalls() const;
    // One start's update check with a tracking service of its own, flushed at the end.
    bool runCheck(const QString &toolPath, int timeoutMs, QProcess *&process);

    // Created once for the whole run; init clears it before every test function and data row.
    std::unique_ptr<TestSettings> m_settings;
    // Answers every request with an empty 200 reply; the tests only count and inspect the requests
    // it records.
    std::unique_ptr<ThreadedHttpServer> m_server;
    // Replaced in init, so each test and row starts with no tool file and no calls.txt.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void UpdateCheckTest::initTestCase()
{
    m_settings = std::make_unique<TestSettings>();
    m_server = std::make_unique<ThreadedHttpServer>();
    QVERIFY(m_server->listen());
    // Any path gets a successful empty reply, so tracking requests are recorded and never answered
    // with an error status.
    m_server->setHandler([](const LoopbackHttpServer::Request &) {
        return LoopbackHttpServer::Response::text("", "text/plain", 200);
    });
    // Tracking events go to the loopback server, where each test reads them back.
    GameConfig &config = LauncherConfig::instance()->gameConfig;
    config.setDdnaUrl(m_server->url().toString());
    config.setDdnaEnvKeyLive(QStringLiteral("livekey"));
    config.setVersion(QStringLiteral("1.6.9"));
}

void UpdateCheckTest::init()
{
    m_settings->clear();
    QSettings settings;
    // The identity keys are written after the clear, so every case starts with the same user and
    // instance and without an "updating" key.
    settings.setValue(QStringLiteral("userId"), QStringLiteral("12345"));
    settings.setValue(QStringLiteral("instance"), QStringLiteral("7"));
    m_server->clearRequests();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString UpdateCheckTest::writeTool(const QString &checkScript)
{
    // The tool always has the same name in m_dir, so a second writeTool call in one test
    // overwrites the first, as markerOverThreeStarts relies on.
    const QString path = m_dir->filePath(QStringLiteral("maintenancetool"));
    QFile file(path);
    // An empty return means the file could not be written; toolOutputDecides checks for it.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    const QString calls = m_dir->filePath(QStringLiteral("calls.txt"));
    // Each call appends "$*" (the arguments joined by spaces) as one line to calls.txt, and
    // checkScript runs only when the first argument is --checkupdates. For example, a call with
    // --updater adds the line "--updater" and does nothing more. The calls path is inside single
    // quotes, so spaces in the temporary path do no harm.
    file.write(QStringLiteral("#!/bin/sh\n"
                              "printf '%s\\n' \"$*\" >> '%1'\n"
                              "if [ \"$1\" = --checkupdates ]; then\n%2\nfi\n")
                   .arg(calls, checkScript).toUtf8());
    file.close();
    // Without the owner execute bit, QProcess could not start the script at all.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

QStringList UpdateCheckTest::toolCalls() const
{
    QFile file(m_dir->filePath(QStringLiteral("calls.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    // SkipEmptyParts drops the empty piece after the final newline, so two calls give exactly two
    // entries.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool UpdateCheckTest::runCheck(const QString &toolPath, int timeoutMs, QProcess *&process)
{
    // A fresh Tracking object per call makes each check behave like a separate launcher start.
    Tracking tracking;
    QSettings settings;
    UpdateCheckOptions options;
    options.toolPath = toolPath;
    options.timeoutMs = timeoutMs;
    options.tracking = &tracking;
    // process is an out parameter; the caller owns whatever it receives and must delete it.
    const bool updating = runUpdateCheck(settings, process, options);
    // What the check queued and the update path did not already send.
    tracking.shutdown();
    return updating;
}

void UpdateCheckTest::toolOutputDecides_data()
{
    // A null script means that no tool file is written and the check is given a path that does not
    // exist.
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("update");

    // Only the lowercase marker counts, and it counts anywhere in the output and whatever the exit
    // code is, as the next rows show.
    QTest::newRow("marker alone") << "printf '<updates>\\n'" << 30000 << true;
    QTest::newRow("marker inside other text")
        << "printf 'checking...\\n<?xml version=\"1.0\"?><updates><update name=\"launcher\"/></updates>\\ndone\\n'"
        << 30000 << true;
    QTest::newRow("marker with an error exit code") << "printf '<updates>'; exit 3" << 30000 << true;
    QTest::newRow("no output") << ":" << 30000 << false;
    QTest::newRow("other text") << "printf 'There are currently no updates available.\\n'" << 30000 << false;
    QTest::newRow("marker in other case") << "printf '<UPDATES>\\n'" << 30000 << false;
    // The shell prints 'x', a NUL byte, then the marker; a marker found only after a NUL byte must
    // not count.
    QTest::newRow("marker after a NUL byte") << "printf 'x\\000<updates>\\n'" << 30000 << false;
    // The marker is printed, then the shell sends itself SIGSEGV; a crashed tool means no update,
    // even with the marker already written.
    QTest::newRow("tool crashes") << "printf '<updates>\\n'; kill -SEGV $$" << 30000 << false;
    // exec replaces the shell with sleep 60, so the process outlives the 500 ms time-out. The
    // marker it already printed must not count.
    QTest::newRow("tool hangs") << "printf '<updates>\\n'; exec sleep 60" << 500 << false;
    QTest::newRow("tool missing") << QString() << 30000 << false;
}

void UpdateCheckTest::toolOutputDecides()
{
    QFETCH(QString, script);
    QFETCH(int, timeoutMs);
    QFETCH(bool, update);

    const QString tool = script.isNull() ? m_dir->filePath(QStringLiteral("no-such-tool")) : writeTool(script);
    QVERIFY(!tool.isEmpty());
    // The shown window must be hidden when an update starts and must stay visible otherwise.
    QWidget window;
    window.show();
    if (update)  // the offscreen platform's note when the message box is shown
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");

    // Answers the box with OK; answered() and seenText() later tell whether a box appeared and
    // what it said.
    ModalAnswerer answerer([](QWidget *box) { ModalAnswerer::clickButton(box, QStringLiteral("OK")); });
    QProcess *process = nullptr;
    // The clock covers the whole check, including the tracking shutdown, for the time-out row.
    QElapsedTimer clock;
    clock.start();
    const bool updating = runCheck(tool, timeoutMs, process);
    const qint64 elapsed = clock.elapsed();
    // Even a missing tool yields a process object, which the test then owns.
    QVERIFY(process);
    std::unique_ptr<QProcess> owner(process);

    QCOMPARE(updating, update);
    QCOMPARE(answerer.answered(), update);
    // An absent key reads as 0 through toInt(), so both "never set" and "0" pass the no-update
    // case.
    QCOMPARE(QSettings().value(QStringLiteral("updating")).toInt(), update ? 1 : 0);
    if (update) {
        QCOMPARE(answerer.seenText(), UpdateText);
        QVERIFY(!window.isVisible());
        // An update sends exactly one funnel step, update_checked.
        QCOMPARE(funnelSteps(m_server->requests()), QStringList({"update_checked"}));
        // The --updater call can reach calls.txt after runCheck returns, so it is polled for up to
        // 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(toolCalls(), QStringList({"--checkupdates", "--updater"}), 10000);
    } else {
        QVERIFY(window.isVisible());
        // Without an update, no tracking request is sent at all.
        QCOMPARE(m_server->requestCount(), 0);
        // This wait gives a late --updater call time to show up before the log is checked for its
        // absence.
        QTest::qWait(200);
        QCOMPARE(toolCalls(), script.isNull() ? QStringList() : QStringList({"--checkupdates"}));
    }
    // Only the hang row has a time-out below 30000 ms.
    if (timeoutMs < 30000) {
        // The time-out holds, and the tool runs on until its process object goes.
        QVERIFY2(elapsed < 10000, qPrintable(QString::number(elapsed)));
        QCOMPARE(process->state(), QProcess::Running);
        // The still-running sleep is killed and waited for here, before owner deletes the
        // QProcess.
        process->kill();
        process->waitForFinished();
    }
}

void UpdateCheckTest::markerOverThreeStarts()
{
    // First start: the tool reports an update.
    const QString withUpdate = writeTool(QStringLiteral("printf '<updates>\\n'"));
    QProcess *process = nullptr;

    {
        // The message box is shown on this start, so the platform's warning is expected.
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
        ModalAnswerer answerer([](QWidget *box) { ModalAnswerer::clickButton(box, QStringLiteral("OK")); });
        QVERIFY(runCheck(withUpdate, 30000, process));
        // Deleted at once, because the caller owns every process that runCheck hands back.
        delete process;
        QVERIFY(answerer.answered());
    }
    // The update start leaves "updating" at 1 and sends update_checked.
    QCOMPARE(QSettings().value(QStringLiteral("updating")), QVariant(1));
    QCOMPARE(funnelSteps(m_server->requests()), QStringList({"update_checked"}));

    // The next start: the updater has done its work.
    const QString withoutUpdate = writeTool(QStringLiteral("printf 'no updates\\n'"));
    // A start without an update neither asks anything nor goes on to the updater.
    const auto startWithoutUpdate = [&] {
        // Rejecting keeps an unexpected box from blocking the run; answered() must still be false.
        ModalAnswerer answerer([](QWidget *box) { ModalAnswerer::rejectDialog(box); });
        QVERIFY(!runCheck(withoutUpdate, 30000, process));
        delete process;
        QVERIFY(!answerer.answered());
    };
    // Only the requests of the coming start are counted.
    m_server->clearRequests();
    startWithoutUpdate();
    // A QVERIFY inside the lambda only returns from the lambda, so a failure has to be caught here
    // before the test goes on.
    if (QTest::currentTestFailed())
        return;
    // The marker left by the update start turns this start without an update into
    // update_completed, and the key is removed.
    QVERIFY(!QSettings().contains(QStringLiteral("updating")));
    QCOMPARE(funnelSteps(m_server->requests()), QStringList({"update_completed"}));

    m_server->clearRequests();
    startWithoutUpdate();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!QSettings().contains(QStringLiteral("updating")));
    // With no marker left, the third start sends nothing.
    QCOMPARE(m_server->requestCount(), 0);
}

QTEST_MAIN(UpdateCheckTest)
#include "tst_updatecheck.moc"
