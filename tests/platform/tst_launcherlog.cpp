#include "platform/launcherlog.h"
#include "platform/privatepaths.h"
#include "platform/rotatinglogfile.h"

#include "logcapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString numbered(int i)
{
    return QStringLiteral("line %1 of the launcher's log, with a little text").arg(i, 5, 10, QLatin1Char('0'));
}

} // namespace

// The launcher's own log: a file that never grows past its bound, keeps one older file and hands
// back its last lines in order, and a message handler that writes every message there and still
// passes it on. Real files in a temporary folder.
class TestLauncherLog : public QObject
{
    Q_OBJECT
private slots:
    void rotationKeepsTheFilesSmallAndInOrder_data();
    void rotationKeepsTheFilesSmallAndInOrder();
    void filesAreOnlyThePlayers();
    void lastLinesOfNoFileAreNone();
    void handlerWritesEveryMessageAndPassesItOn();
    void defaultFileIsInAPrivateDataFolder();
};

void TestLauncherLog::rotationKeepsTheFilesSmallAndInOrder_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("lastCount");
    QTest::addColumn<bool>("rotated");
    // Each line is 56 bytes with its end; the bound is 4096 bytes, 73 lines.
    QTest::newRow("fits, no older file") << 50 << 20 << false;
    QTest::newRow("one rotation, last lines from both files") << 100 << 60 << true;
    QTest::newRow("many rotations, one older file") << 1000 << 120 << true;
    QTest::newRow("asking for more than there is") << 1000 << 5000 << true;
}

void TestLauncherLog::rotationKeepsTheFilesSmallAndInOrder()
{
    QFETCH(int, lineCount);
    QFETCH(int, lastCount);
    QFETCH(bool, rotated);
    const qint64 bound = 4096;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("launcher.log"));
    RotatingLogFile log(path, bound);
    for (int i = 0; i < lineCount; ++i)
        QVERIFY(log.append(numbered(i)));

    QVERIFY(QFileInfo(path).size() <= bound);
    QCOMPARE(QFileInfo::exists(log.previousPath()), rotated);
    if (rotated)
        QVERIFY(QFileInfo(log.previousPath()).size() <= bound);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), rotated ? QStringList({"launcher.log", "launcher.log.1"})
                                                              : QStringList({"launcher.log"}));

    // The two files together are the newest lines, without a gap and in order.
    const QStringList kept = linesOf(log.previousPath()) + linesOf(path);
    QVERIFY(!kept.isEmpty());
    for (int i = 0; i < kept.size(); ++i)
        QCOMPARE(kept.at(i), numbered(lineCount - kept.size() + i));
    if (rotated)
        QVERIFY2(kept.size() * 56 > bound, "the older file holds a full file's worth");

    const QStringList last = log.lastLines(lastCount);
    QCOMPARE(last.size(), qMin(lastCount, kept.size()));
    QCOMPARE(last, kept.mid(kept.size() - last.size()));
    QCOMPARE(last.constLast(), numbered(lineCount - 1));
}

void TestLauncherLog::filesAreOnlyThePlayers()
{
    QTemporaryDir dir;
    RotatingLogFile log(dir.filePath(QStringLiteral("launcher.log")), 200);
    for (int i = 0; i < 20; ++i)
        QVERIFY(log.append(numbered(i)));
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    QCOMPARE(QFileInfo(log.path()).permissions(), ownerOnly);
    QCOMPARE(QFileInfo(log.previousPath()).permissions(), ownerOnly);
}

void TestLauncherLog::lastLinesOfNoFileAreNone()
{
    QTemporaryDir dir;
    RotatingLogFile log(dir.filePath(QStringLiteral("launcher.log")));
    QCOMPARE(log.lastLines(10), QStringList());
    QVERIFY(!QFileInfo::exists(log.path()));
}

void TestLauncherLog::handlerWritesEveryMessageAndPassesItOn()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("launcher.log"));
    LogCapture before;  // the handler installed before the launcher's
    {
        LauncherLog log(path);
        QCOMPARE(LauncherLog::current(), &log);
        qInfo("the window opens");
        qWarning("a page failed: %s", "net::ERR_CONNECTION_REFUSED");
        QThread *worker = QThread::create([] { qDebug("from the worker thread"); });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        const QStringList lines = log.lastLines(3);
        QCOMPARE(lines.size(), 3);
        const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\S* (\\w+) (.*)$"));
        const QStringList expected{"info the window opens", "warning a page failed: net::ERR_CONNECTION_REFUSED",
                                   "debug from the worker thread"};
        for (int i = 0; i < 3; ++i) {
            const QRegularExpressionMatch match = shape.match(lines.at(i));
            QVERIFY2(match.hasMatch(), qPrintable(lines.at(i)));
            QCOMPARE(match.captured(1) + QLatin1Char(' ') + match.captured(2), expected.at(i));
        }
    }
    QCOMPARE(LauncherLog::current(), nullptr);
    qInfo("after the log has gone");
    QCOMPARE(linesOf(path).size(), 3);
    // Every message also reached the handler before, the last one after the log had gone too.
    QCOMPARE(before.texts(), (QStringList{"the window opens", "a page failed: net::ERR_CONNECTION_REFUSED",
                                          "from the worker thread", "after the log has gone"}));
}

void TestLauncherLog::defaultFileIsInAPrivateDataFolder()
{
    QStandardPaths::setTestModeEnabled(true);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir(folder).removeRecursively();
    const QString path = LauncherLog::defaultFilePath();
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("launcher.log"));
    QVERIFY(isPrivateDirectory(folder));
    QDir(folder).removeRecursively();
}

QTEST_GUILESS_MAIN(TestLauncherLog)
#include "tst_launcherlog.moc"
