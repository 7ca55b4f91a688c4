// SystemKeyring against a real Secret Service and against none. One executable, three CTest runs,
// told apart by LAUNCHER_TEST_KEYRING:
//   present  run-test.sh's keyring mode: a private D-Bus session with gnome-keyring unlocked
//   absent   the session bus address names a socket that does not exist
//   silent   it names a socket that accepts connections and never answers
// The test sets the address itself for absent and silent (before anything opens the bus), so
// no run ever reaches the user's own session or keyring. Only absent is "no store at all", where
// the caller may keep the key in the settings file; silent is a store that fails.
#include "credentials/datakey.h"
#include "credentials/systemkeyring.h"

#include "keyringscenario.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>


class TestSystemKeyring : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void serviceName_data();
    void serviceName();
    void storeLoadRemove();
    void gamesAreSeparate();
    void noStoreAnswersWithinTheWait_data();
    void noStoreAnswersWithinTheWait();
    void fallbackIsLoggedOncePerProcess();

private:
    KeyringScenario m_keyring;
};

namespace {
const QString Organisation = QStringLiteral("Launcher Test");
constexpr int SilentTimeoutMs = 1500;

int fallbackMessages = 0;
int failureMessages = 0;
QtMessageHandler previousHandler = nullptr;

void countFallbackMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("no system credential store")))
        ++fallbackMessages;
    if (message.contains(QLatin1String("credential store failed")))
        ++failureMessages;
    previousHandler(type, context, message);
}

QString uniqueGame()
{
    return QStringLiteral("Game ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The entry as the Secret Service itself holds it (QtKeychain's schema: server, user; binary
// data Base64-encoded), or an empty string.
QString secretToolLookup(const QString &service)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), { QStringLiteral("lookup"), QStringLiteral("server"), service,
                                                QStringLiteral("user"), SystemKeyring::dataKeyEntry() });
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QString();
    return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
}
} // namespace

void TestSystemKeyring::initTestCase()
{
    const char *failure = m_keyring.setUp();
    QVERIFY2(!failure, failure);
    if (m_keyring.isPresent()) {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty(),
                 "secret-tool (libsecret-tools) is needed to look at the Secret Service directly");
    }
    previousHandler = qInstallMessageHandler(countFallbackMessages);
}

void TestSystemKeyring::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

void TestSystemKeyring::serviceName_data()
{
    QTest::addColumn<QString>("organisation");
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("service");
    QTest::newRow("plain") << QStringLiteral("Veltrix") << QStringLiteral("Skyforge") << QStringLiteral("Veltrix Skyforge");
    QTest::newRow("trimmed") << QStringLiteral(" Veltrix ") << QStringLiteral("Sky Forge\n")
                             << QStringLiteral("Veltrix Sky Forge");
    QTest::newRow("non-ascii") << QStringLiteral("Ölwerk") << QStringLiteral("Spiel") << QStringLiteral("Ölwerk Spiel");
}

void TestSystemKeyring::serviceName()
{
    QFETCH(QString, organisation);
    QFETCH(QString, game);
    QFETCH(QString, service);
    QCOMPARE(SystemKeyring::serviceName(organisation, game), service);
    QCOMPARE(SystemKeyring(organisation, game).service(), service);
}

void TestSystemKeyring::storeLoadRemove()
{
    if (!m_keyring.isPresent())
        QSKIP("needs the Secret Service of run-test.sh's keyring mode");
    SystemKeyring keyring(Organisation, uniqueGame());
    DataKey loaded;
    QCOMPARE(keyring.load(&loaded), SystemKeyring::NotFound);
    QVERIFY(loaded.isNull());

    const DataKey first = DataKey::generate();
    QCOMPARE(keyring.store(first), SystemKeyring::Ok);
    QCOMPARE(secretToolLookup(keyring.service()), first.toBase64());
    QCOMPARE(keyring.load(&loaded), SystemKeyring::Ok);
    QVERIFY(loaded == first);

    // A new key replaces the old one in place.
    const DataKey second = DataKey::generate();
    QCOMPARE(keyring.store(second), SystemKeyring::Ok);
    QCOMPARE(SystemKeyring(Organisation, keyring.service().mid(Organisation.size() + 1)).load(&loaded),
             SystemKeyring::Ok);
    QVERIFY(loaded == second);

    QCOMPARE(keyring.remove(), SystemKeyring::Ok);
    QCOMPARE(secretToolLookup(keyring.service()), QString());
    DataKey gone;
    QCOMPARE(keyring.load(&gone), SystemKeyring::NotFound);
    QVERIFY(gone.isNull());
    QCOMPARE(fallbackMessages, 0);
}

void TestSystemKeyring::gamesAreSeparate()
{
    if (!m_keyring.isPresent())
        QSKIP("needs the Secret Service of run-test.sh's keyring mode");
    SystemKeyring one(Organisation, uniqueGame());
    SystemKeyring other(Organisation, uniqueGame());
    const DataKey oneKey = DataKey::generate();
    const DataKey otherKey = DataKey::generate();
    QCOMPARE(one.store(oneKey), SystemKeyring::Ok);
    DataKey loaded;
    QCOMPARE(other.load(&loaded), SystemKeyring::NotFound);
    QCOMPARE(other.store(otherKey), SystemKeyring::Ok);
    QCOMPARE(one.load(&loaded), SystemKeyring::Ok);
    QVERIFY(loaded == oneKey);
    QCOMPARE(other.remove(), SystemKeyring::Ok);
    QCOMPARE(one.load(&loaded), SystemKeyring::Ok);
    QVERIFY(loaded == oneKey);
    QCOMPARE(one.remove(), SystemKeyring::Ok);
}

void TestSystemKeyring::noStoreAnswersWithinTheWait_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("load") << QStringLiteral("load");
    QTest::newRow("store") << QStringLiteral("store");
    QTest::newRow("remove") << QStringLiteral("remove");
}

void TestSystemKeyring::noStoreAnswersWithinTheWait()
{
    if (m_keyring.isPresent())
        QSKIP("a credential store answers in this run");
    QFETCH(QString, operation);
    const bool silent = m_keyring.isSilent();
    const int timeoutMs = silent ? SilentTimeoutMs : SystemKeyring::DefaultTimeoutMs;
    SystemKeyring keyring(Organisation, uniqueGame(), timeoutMs);
    DataKey loaded;
    QElapsedTimer clock;
    clock.start();
    SystemKeyring::Status status = SystemKeyring::Ok;
    if (operation == QLatin1String("load"))
        status = keyring.load(&loaded);
    else if (operation == QLatin1String("store"))
        status = keyring.store(DataKey::generate());
    else
        status = keyring.remove();
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(status, silent ? SystemKeyring::Unavailable : SystemKeyring::NoStore);
    QVERIFY(!SystemKeyring::answered(status));
    QVERIFY(loaded.isNull());
    QVERIFY(!keyring.lastErrorText().isEmpty());
    // The margins are for a loaded machine and for the wait's coarse timer (within 5 %).
    QVERIFY2(elapsed < timeoutMs + 2000, qPrintable(QString::number(elapsed)));
    if (silent)
        QVERIFY2(elapsed >= timeoutMs * 9 / 10, qPrintable(QString::number(elapsed))); // it waited, then gave up
}

void TestSystemKeyring::fallbackIsLoggedOncePerProcess()
{
    if (m_keyring.isPresent()) {
        QCOMPARE(fallbackMessages, 0);
        return;
    }
    // noStoreAnswersWithinTheWait made three calls; a few more change nothing. A store that does
    // not answer is no reason to keep the key in the settings file, and is reported every time.
    const bool silent = m_keyring.isSilent();
    const int failuresBefore = failureMessages;
    SystemKeyring keyring(Organisation, uniqueGame(), SilentTimeoutMs);
    QCOMPARE(keyring.remove(), silent ? SystemKeyring::Unavailable : SystemKeyring::NoStore);
    QCOMPARE(fallbackMessages, silent ? 0 : 1);
    QCOMPARE(failureMessages, failuresBefore + (silent ? 1 : 0));
}

QTEST_GUILESS_MAIN(TestSystemKeyring)
#include "tst_systemkeyring.moc"
