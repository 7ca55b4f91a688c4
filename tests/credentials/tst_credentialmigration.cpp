#include "credentialtestsupport.h"
#include "credentials/datakeyvault.h"
#include "credentials/systemkeyring.h"

#include "testsettings.h"

#include <QProcess>
#include <QtTest>
#include <memory>

using namespace CredentialTest;

// Saved logins of the version-3 launcher move to version 4 the first time they are read, and
// where the data key is kept: wrapped by the primary password, in the system's credential store
// (run once with a real Secret Service on a private D-Bus session) or, without one, in the
// settings file.
class TestCredentialMigration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void version3SettingsMigrate_data();
    void version3SettingsMigrate();
    void wrongPrimaryPasswordLeavesVersion3Alone();
    void changingPrimaryPasswordRewrapsOnly();
    void removingPrimaryPasswordMovesTheKey();
    void unavailableKeyIsNeverReplaced();

private:
    static bool keyringPresent() { return qgetenv("LAUNCHER_TEST_KEYRING") == "present"; }
    // Writes the settings file as the version-3 launcher left it (made by the independent generator).
    void writeVersion3Settings(const QString &primaryPassword);
    static QString location();
    static QStringList storedValues();

    std::unique_ptr<TestSettings> m_settings;
};

namespace {
const QList<Credential> kLogins{{QStringLiteral("alice"), QStringLiteral("pw-alice")},
                                {QStringLiteral("bob"), QStringLiteral("p:w \u00fc \u2713 \"q\"")},
                                {QStringLiteral("carol"), QString()}};
}

// The logins saved by the store, then protected by a primary password.
static void saveUnderPrimaryPassword(PasswordManager &store, const QString &primaryPassword)
{
    for (const Credential &login : kLogins)
        QCOMPARE(store.store()->addCredential(login.first, login.second), 0);
    QCOMPARE(store.store()->setPrimaryPassword(primaryPassword), 0);
    store.store()->setHasPrimaryPassword(true);
}

void TestCredentialMigration::initTestCase()
{
    m_settings = std::make_unique<TestSettings>(QStringLiteral("Veltrix GmbH"), QStringLiteral("Corsairgale"));
    prepareProcess();
}

void TestCredentialMigration::init()
{
    m_settings->clear();
    SystemKeyring(QStringLiteral("Veltrix GmbH"), GameName).remove();
}

void TestCredentialMigration::writeVersion3Settings(const QString &primaryPassword)
{
    QStringList arguments{QStringLiteral(LAUNCHER_SOURCE_DIR "/tests/credentials/golden/make_vectors.py"),
                          QStringLiteral("--settings"), m_settings->fileName(), QStringLiteral("--game"), GameName};
    if (primaryPassword.isEmpty())
        arguments << QStringLiteral("--key") << QStringLiteral("0x%1").arg(CredentialKeyManager::defaultKey(), 16, 16, QLatin1Char('0'));
    else
        arguments << QStringLiteral("--primary") << primaryPassword;
    for (const Credential &login : kLogins)
        arguments << QStringLiteral("--login") << login.first + QLatin1Char(':') + login.second;
    QProcess generator;
    generator.start(QStringLiteral("python3"), arguments);
    QVERIFY(generator.waitForFinished(30000));
    QCOMPARE(generator.exitCode(), 0);
    QSettings().sync();  // read the file anew
}

QString TestCredentialMigration::location()
{
    QSettings settings;
    settings.beginGroup(CredentialSettings::DataKeyLocationGroup);
    return settings.value(CredentialSettings::DataKeyLocationKey).toString();
}

QStringList TestCredentialMigration::storedValues()
{
    QStringList values;
    for (int i = 0; i < kLogins.size(); ++i)
        values << storedPasswordValue(i);
    return values;
}

void TestCredentialMigration::version3SettingsMigrate_data()
{
    QTest::addColumn<QString>("primaryPassword");
    QTest::newRow("built-in key") << QString();
    QTest::newRow("primary password") << QStringLiteral("Correct Horse 7");
}

void TestCredentialMigration::version3SettingsMigrate()
{
    QFETCH(QString, primaryPassword);
    writeVersion3Settings(primaryPassword);
    QVERIFY(m_settings->rawContents().contains("d2d773c8732aca927d6983a83a905bb1"));
    for (const QString &value : storedValues())
        QVERIFY(!CredentialSealV4::isVersion4(value));

    {
        PasswordManager first;
        CredentialStore *store = first.store();
        QCOMPARE(store->hasPrimaryPassword(), !primaryPassword.isEmpty());
        if (primaryPassword.isEmpty())
            QCOMPARE(store->loadCredentials(true), 0);
        else
            QCOMPARE(store->verifyPrimaryPassword(primaryPassword), 0);
        QCOMPARE(store->credentials(), kLogins);
    }

    // Rewritten in one go: every value version 4, the version-3 verifier gone, the key in its place.
    const QByteArray raw = m_settings->rawContents();
    for (const QString &value : storedValues())
        QVERIFY2(CredentialSealV4::isVersion4(value), qPrintable(value));
    QVERIFY(!raw.contains("d2d773c8732aca927d6983a83a905bb1"));
    for (const Credential &login : kLogins) {
        if (!login.second.isEmpty())
            QVERIFY(!raw.contains(login.second.toUtf8()));
    }
    const QString expectedLocation = !primaryPassword.isEmpty() ? QStringLiteral("primary")
                                     : keyringPresent()          ? QStringLiteral("keyring")
                                                                 : QStringLiteral("settings");
    QCOMPARE(location(), expectedLocation);
    QCOMPARE(raw.contains(CredentialSettings::PlainDataKeyKey.toLatin1()), expectedLocation == QLatin1String("settings"));

    // A second start reads version 4 only, and writes nothing when it just reads.
    const QByteArray migrated = m_settings->rawContents();
    PasswordManager second;
    if (primaryPassword.isEmpty())
        QCOMPARE(second.store()->loadCredentials(true), 0);
    else
        QCOMPARE(second.store()->verifyPrimaryPassword(primaryPassword), 0);
    QCOMPARE(second.store()->credentials(), kLogins);
    QCOMPARE(m_settings->rawContents(), migrated);
}

void TestCredentialMigration::wrongPrimaryPasswordLeavesVersion3Alone()
{
    writeVersion3Settings(QStringLiteral("Correct Horse 7"));
    const QByteArray before = m_settings->rawContents();
    PasswordManager store;
    QCOMPARE(store.store()->verifyPrimaryPassword(QStringLiteral("correct horse 7")), int(CredentialCipher::IntegrityFailed));
    QCOMPARE(store.store()->addCredential(QStringLiteral("dave"), QStringLiteral("pw-dave")), int(CredentialCipher::IntegrityFailed));
    QCOMPARE(m_settings->rawContents(), before);
}

void TestCredentialMigration::changingPrimaryPasswordRewrapsOnly()
{
    PasswordManager store;
    saveUnderPrimaryPassword(store, QStringLiteral("first"));
    const QStringList values = storedValues();
    QCOMPARE(location(), QStringLiteral("primary"));
    QVERIFY(!m_settings->rawContents().contains(CredentialSettings::PlainDataKeyKey.toLatin1()));
    if (keyringPresent()) {
        DataKey key;
        QCOMPARE(SystemKeyring(QStringLiteral("Veltrix GmbH"), GameName).load(&key), SystemKeyring::NotFound);
    }

    QCOMPARE(store.store()->verifyPrimaryPassword(QStringLiteral("first")), 0);
    QCOMPARE(store.store()->setPrimaryPassword(QStringLiteral("second")), 0);
    // The values are as they were; only the key's wrapping changed.
    QCOMPARE(storedValues(), values);
    QCOMPARE(storedLoginsUnder(QStringLiteral("second")), kLogins);
    PasswordManager later;
    QCOMPARE(later.store()->verifyPrimaryPassword(QStringLiteral("first")), int(CredentialCipher::IntegrityFailed));
    QCOMPARE(later.store()->verifyPrimaryPassword(QStringLiteral("second")), 0);
    QCOMPARE(later.store()->credentials(), kLogins);
}

void TestCredentialMigration::removingPrimaryPasswordMovesTheKey()
{
    PasswordManager store;
    saveUnderPrimaryPassword(store, QStringLiteral("first"));
    const QStringList values = storedValues();

    QCOMPARE(store.store()->removePrimaryPassword(), 0);
    QVERIFY(!store.store()->hasPrimaryPassword());
    QCOMPARE(storedValues(), values);
    QCOMPARE(location(), keyringPresent() ? QStringLiteral("keyring") : QStringLiteral("settings"));
    QVERIFY(!m_settings->rawContents().contains(CredentialSettings::WrappedDataKeyKey.toLatin1()));
    PasswordManager later;
    QCOMPARE(later.store()->loadCredentials(true), 0);
    QCOMPARE(later.store()->credentials(), kLogins);
}

void TestCredentialMigration::unavailableKeyIsNeverReplaced()
{
    {
        PasswordManager store;
        for (const Credential &login : kLogins)
            QCOMPARE(store.store()->addCredential(login.first, login.second), 0);
    }
    // The key's place answers nothing now (a credential store that is gone, a damaged entry).
    {
        QSettings settings;
        settings.beginGroup(CredentialSettings::DataKeyLocationGroup);
        settings.setValue(CredentialSettings::DataKeyLocationKey, QStringLiteral("settings"));
        settings.endGroup();
        settings.remove(CredentialSettings::PlainDataKeyGroup);
    }
    SystemKeyring(QStringLiteral("Veltrix GmbH"), GameName).remove();
    const QByteArray before = m_settings->rawContents();
    PasswordManager store;
    QCOMPARE(store.store()->loadCredentials(true), int(CredentialCipher::NoKeySet));
    QCOMPARE(store.store()->addCredential(QStringLiteral("dave"), QStringLiteral("pw-dave")), int(CredentialCipher::NoKeySet));
    QCOMPARE(m_settings->rawContents(), before);
}

QTEST_MAIN(TestCredentialMigration)
#include "tst_credentialmigration.moc"
