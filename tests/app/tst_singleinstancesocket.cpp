#include "app/singleinstance.h"
#include "platform/localpeer.h"
#include "platform/privatepaths.h"

#include "logcapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <future>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The single-instance socket lives in a folder that only the player can enter, and each end obeys
// only a process of the player: real folders in a private temporary folder, real local sockets.
// Another user cannot be played without root, so the user a launcher trusts is substituted.
class TestSingleInstanceSocket : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void socketFolder_data();
    void socketFolder();
    void withoutPrivateFolderRunsAlone();
    void peerUserOfARealConnection_data();
    void peerUserOfARealConnection();
    void peerOfNoSocketIsRefused();
    void peersOfAnotherUserAreIgnored_data();
    void peersOfAnotherUserAreIgnored();
    void secondStartWithoutRuntimeDir();
};

namespace {
#ifdef Q_OS_UNIX
// Uses lstat, so a link reports its own mode rather than its target's. Keeps the permission,
// setuid, setgid and sticky bits (07777) and returns -1 when nothing is at path.
int modeOf(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

// True only when path itself is a symbolic link; a missing path gives false.
bool isLink(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Creates path with any missing parents, then sets the mode with chmod so the umask cannot change
// it; only the last folder gets mode.
bool makeFolder(const QString &path, int mode)
{
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}
#endif

// Sets up path as state says: missing, private (0700), open (0755), link (to a private folder) or
// file. True when that worked.
bool prepare(const QString &path, const QString &state)
{
#ifdef Q_OS_UNIX
    // Creates nothing: it only confirms that path is absent, so a leftover folder fails the row.
    if (state == QLatin1String("missing"))
        return !QFileInfo::exists(path);
    if (state == QLatin1String("private"))
        return makeFolder(path, 0700);
    if (state == QLatin1String("open"))
        return makeFolder(path, 0755);
    // The link points at a sibling folder that is itself 0700, so the only thing wrong with path
    // is that it is a link.
    if (state == QLatin1String("link")) {
        const QString target = path + QStringLiteral(".target");
        return makeFolder(target, 0700) && QFile::link(target, path);
    }
    // An owner-only regular file: its permissions are strict, so only its kind makes it unusable.
    if (state == QLatin1String("file")) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
#else
    // Every state fails on other platforms; initTestCase skips the whole case there.
    Q_UNUSED(path)
    Q_UNUSED(state)
#endif
    return false;
}

// Asks the launcher listening on name to come to the front, from another thread as a second start
// would from another process, while this thread's event loop serves the running one.
bool notifyFromAnotherThread(const QString &name, qint64 trustedUserId)
{
    // launch::async forces a new thread. The starting instance is built inside it, so its blocking
    // notifyRunningInstance, limited to 3000 ms, runs there while the test thread keeps handling
    // events.
    std::future<bool> notified = std::async(std::launch::async, [name, trustedUserId] {
        SingleInstance starting(name);
        starting.setTrustedUserId(trustedUserId);
        return starting.notifyRunningInstance(3000);
    });
    // Polls the future without blocking, so qWaitFor can spin the event loop and the listening
    // instance can accept and answer; it gives up after 15000 ms.
    const bool done = QTest::qWaitFor(
        [&notified] { return notified.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000);
    // get() runs only when the future is ready; on timeout, done short-circuits it, and the
    // std::async future's destructor then waits for the worker thread.
    return done && notified.get();
}
} // namespace

void TestSingleInstanceSocket::initTestCase()
{
#ifndef Q_OS_UNIX
    QSKIP("Unix sockets and folder modes; Windows uses per-user named pipes");
#endif
}

void TestSingleInstanceSocket::socketFolder_data()
{
    QTest::addColumn<QString>("runtimeState");  // "unset" or a state for prepare()
    QTest::addColumn<QString>("fallbackState");
    QTest::addColumn<QString>("expected");      // "runtime", "fallback" or "none"
    QTest::addColumn<int>("logLines");

    // Columns: the runtime folder's state, the fallback's state, the folder socketFolder should
    // return and the number of log lines. A usable runtime folder wins. A bad one costs one log
    // line before the fallback is used. An existing fallback is reused only if it is already
    // private.
    QTest::newRow("private runtime folder") << "private" << "missing" << "runtime" << 0;
    QTest::newRow("no runtime folder: a fresh private one") << "unset" << "missing" << "fallback" << 0;
    QTest::newRow("runtime folder missing") << "missing" << "missing" << "fallback" << 1;
    QTest::newRow("runtime folder open to others") << "open" << "missing" << "fallback" << 1;
    QTest::newRow("runtime folder is a link") << "link" << "missing" << "fallback" << 1;
    QTest::newRow("runtime folder is a file") << "file" << "missing" << "fallback" << 1;
    QTest::newRow("own folder of an earlier start") << "unset" << "private" << "fallback" << 0;
    // The fallback exists but is not private, so no folder is returned and the launcher goes on
    // without the check.
    QTest::newRow("folder made by someone, open to others") << "unset" << "open" << "none" << 1;
    QTest::newRow("link in place of the folder") << "unset" << "link" << "none" << 1;
    QTest::newRow("file in place of the folder") << "unset" << "file" << "none" << 1;
    // Both folders are unusable, yet the row still expects exactly one log line.
    QTest::newRow("neither is private") << "open" << "link" << "none" << 1;
}

void TestSingleInstanceSocket::socketFolder()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, runtimeState);
    QFETCH(QString, fallbackState);
    QFETCH(QString, expected);
    QFETCH(int, logLines);

    QTemporaryDir base;
    QVERIFY(base.isValid());
    // "unset" gives a null path, the case where no runtime folder is configured at all. Every
    // other state gives a real path under base.
    const QString runtime = runtimeState == QLatin1String("unset") ? QString() : base.filePath(QStringLiteral("runtime"));
    // Kept under the private base, so the per-user fallback name never meets a real one in the
    // system's temporary folder.
    const QString shared = base.filePath(QStringLiteral("tmp"));
    QVERIFY(makeFolder(shared, 0755));
    // The fallback name ends in the current user id, so each user gets a folder of their own.
    const QString fallback = shared + QStringLiteral("/veltrix-launcher-") + QString::number(currentUserId());
    if (!runtime.isNull())
        QVERIFY(prepare(runtime, runtimeState));
    QVERIFY(prepare(fallback, fallbackState));
    // Recorded before the call (-1 when missing) so the "none" rows can prove the mode did not
    // change.
    const int fallbackModeBefore = modeOf(fallback);

    LogCapture log;
    const QString folder = SingleInstance::socketFolder(runtime, shared);
    QCOMPARE(log.texts().size(), logLines);

    if (expected == QLatin1String("runtime")) {
        QCOMPARE(folder, runtime);
        // Choosing the runtime folder must not create the fallback as a side effect.
        QVERIFY(!QFileInfo::exists(fallback));
    } else if (expected == QLatin1String("fallback")) {
        QCOMPARE(folder, fallback);
        // Whether it is new or reused, the fallback must end up 0700.
        QCOMPARE(modeOf(fallback), 0700);
        QVERIFY(isPrivateDirectory(fallback));
    } else {
        QVERIFY(folder.isEmpty());
        QVERIFY(log.warnings().first().contains(QLatin1String("without the single-instance check")));
        // What someone else put there is neither used nor changed.
        QCOMPARE(modeOf(fallback), fallbackModeBefore);
        // A link stays a link and is not replaced by a folder; the other states stay non-links.
        QCOMPARE(isLink(fallback), fallbackState == QLatin1String("link"));
    }
#endif
}

void TestSingleInstanceSocket::withoutPrivateFolderRunsAlone()
{
    // An empty name means there is no folder, so both notifying and listening fail and the
    // launcher runs alone.
    SingleInstance alone{QString()};
    QVERIFY(!alone.notifyRunningInstance(500));
    QVERIFY(!alone.listen());
}

void TestSingleInstanceSocket::peerUserOfARealConnection_data()
{
    QTest::addColumn<bool>("serverEnd");
    // The offset is added to the process's own user id: 0 names this user, 1 names some other id.
    QTest::addColumn<qint64>("expectedOffset");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("running end, same user") << true << qint64(0) << true;
    QTest::newRow("running end, another user expected") << true << qint64(1) << false;
    QTest::newRow("starting end, same user") << false << qint64(0) << true;
    QTest::newRow("starting end, another user expected") << false << qint64(1) << false;
}

void TestSingleInstanceSocket::peerUserOfARealConnection()
{
    QFETCH(bool, serverEnd);
    QFETCH(qint64, expectedOffset);
    QFETCH(bool, accepted);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The user id as the file system records it, to check this process's own one against.
    QFile owned(dir.filePath(QStringLiteral("owned")));
    QVERIFY(owned.open(QIODevice::WriteOnly));
    QCOMPARE(currentUserId(), qint64(QFileInfo(owned.fileName()).ownerId()));

    QLocalServer server;
    QVERIFY(server.listen(dir.filePath(QStringLiteral("socket"))));
    QLocalSocket client;
    client.connectToServer(server.fullServerName());
    QVERIFY(client.waitForConnected(3000));
    QVERIFY(server.waitForNewConnection(3000));
    QLocalSocket *running = server.nextPendingConnection();
    QVERIFY(running);

    // Both ends belong to this process, so whichever end is asked, its peer is this same user.
    const qintptr descriptor = serverEnd ? running->socketDescriptor() : client.socketDescriptor();
    QCOMPARE(localPeerUserId(descriptor), currentUserId());
    // With offset 1 the expected id is not the peer's real one, so the check must refuse.
    QCOMPARE(localPeerRunsAs(descriptor, currentUserId() + expectedOffset), accepted);
}

void TestSingleInstanceSocket::peerOfNoSocketIsRefused()
{
#ifdef Q_OS_UNIX
    // An invalid descriptor has no peer: the id comes back as -1 and the check refuses.
    QCOMPARE(localPeerUserId(-1), qint64(-1));
    QVERIFY(!localPeerRunsAs(-1, currentUserId()));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("plain")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A regular file's descriptor is not a socket, so it gets the same answer as an invalid one.
    QCOMPARE(localPeerUserId(file.handle()), qint64(-1));
    QVERIFY(!localPeerRunsAs(file.handle(), currentUserId()));
#endif
}

void TestSingleInstanceSocket::peersOfAnotherUserAreIgnored_data()
{
    QTest::addColumn<qint64>("runningTrustsOffset");
    QTest::addColumn<qint64>("startingTrustsOffset");
    QTest::addColumn<bool>("startingEnds");
    QTest::addColumn<int>("activations");
    QTest::addColumn<QString>("warning");

    // Columns: the offset of the user the running instance trusts, the offset of the user the
    // starting one trusts, whether the start reports success and ends, the expected activations,
    // and the expected warning text.
    QTest::newRow("same user: the running launcher comes to the front")
        << qint64(0) << qint64(0) << true << 1 << QString();
    // The other user's start cannot tell a refusal from a busy launcher and ends; nothing happens
    // to the player's window.
    QTest::newRow("request of another user ignored")
        << qint64(1) << qint64(0) << true << 0 << QStringLiteral("Ignoring a single-instance request from another user's process");
    // The starting side trusts id+1, so the listener's real user fails its check.
    // notifyRunningInstance then returns false and the start goes on, with a warning.
    QTest::newRow("listener of another user does not end the start")
        << qint64(0) << qint64(1) << false << 0 << QStringLiteral("is held by another user's process; starting anyway");
}

void TestSingleInstanceSocket::peersOfAnotherUserAreIgnored()
{
    QFETCH(qint64, runningTrustsOffset);
    QFETCH(qint64, startingTrustsOffset);
    QFETCH(bool, startingEnds);
    QFETCH(int, activations);
    QFETCH(QString, warning);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("veltrix-launcher-test"));
    SingleInstance running(name);
    // The offset decides whether the starting process, which runs as this same user, is trusted.
    running.setTrustedUserId(currentUserId() + runningTrustsOffset);
    QVERIFY(running.listen());
    QSignalSpy activated(&running, &SingleInstance::activationRequested);

    LogCapture log;
    QCOMPARE(notifyFromAnotherThread(name, currentUserId() + startingTrustsOffset), startingEnds);
    // Waits for whichever outcome the row expects: the activation, or the single warning.
    if (warning.isEmpty())
        QTRY_COMPARE(activated.count(), activations);
    else
        QTRY_COMPARE(log.warnings().size(), 1);
    // Time for anything late to arrive.
    QTest::qWait(300);
    // After the pause, the counts must not have grown; a late activation or a second warning fails
    // here.
    QCOMPARE(activated.count(), activations);
    QCOMPARE(log.warnings().size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QVERIFY(log.warnings().first().contains(warning));
}

void TestSingleInstanceSocket::secondStartWithoutRuntimeDir()
{
#ifdef Q_OS_UNIX
    QTemporaryDir sharedTemp;
    QVERIFY(sharedTemp.isValid());
    // 01777 is world-writable with the sticky bit, like a shared system temporary folder.
    QVERIFY(makeFolder(sharedTemp.path(), 01777));
    // Saved so the environment can be restored; a null value means the variable was unset.
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tempBefore = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(sharedTemp.path()));
    // The environment is changed only around this call, the one the test expects to pick the
    // folder from XDG_RUNTIME_DIR and TMPDIR.
    const QString name = SingleInstance::serverName(QStringLiteral("Veltrix GmbH"), QStringLiteral("Corsairgale"), QStringLiteral("ann"));
    // Restores each variable, unsetting those that were unset before, so later tests see the
    // original environment.
    for (const auto &[variable, value] : {std::make_pair("XDG_RUNTIME_DIR", runtimeBefore), std::make_pair("TMPDIR", tempBefore)}) {
        if (value.isNull())
            qunsetenv(variable);
        else
            qputenv(variable, value);
    }

    const QString folder = sharedTemp.path() + QStringLiteral("/veltrix-launcher-") + QString::number(currentUserId());
    // With no runtime folder, the socket goes in the per-user folder inside TMPDIR, created 0700.
    QCOMPARE(QFileInfo(name).absolutePath(), folder);
    QCOMPARE(modeOf(folder), 0700);

    SingleInstance running(name);
    QVERIFY(running.listen());
    QVERIFY(QFileInfo::exists(name));
    QSignalSpy activated(&running, &SingleInstance::activationRequested);
    // The second start, from another thread, reaches the running instance through that socket and
    // reports success.
    QVERIFY(notifyFromAnotherThread(name, currentUserId()));
    QTRY_COMPARE(activated.count(), 1);
#endif
}

QTEST_GUILESS_MAIN(TestSingleInstanceSocket)
#include "tst_singleinstancesocket.moc"
