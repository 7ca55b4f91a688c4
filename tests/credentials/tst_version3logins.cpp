/*
 * These tests write logins in the version 3 format into the application's QSettings with
 * writeVersion3Settings, some under a primary password and some under the built-in key. They then
 * drive CredentialStore and Version3Logins to detect those logins, to check a primary password
 * against the stored verifier, and to rewrite the logins in version 4. Results are compared as int
 * codes, where 0 is success. initTestCase gives QSettings a test-only organization and
 * application, and init empties those settings before every test, so no stored values carry over
 * from one test to the next.
 */
#include "config/settingskeys.h"
#include "credentials/credentialerror.h"
#include "credentials/credentialstore.h"
#include "credentials/datakeyvault.h"
#include "credentials/storedpassword.h"
#include "credentials/wrappeddatakey.h"

#include "storedlogins.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

using namespace CredentialTest;

// Logins that earlier launchers saved, on the saved logins' core alone: settings files written by
// the independent generator, read, checked and moved to version 4.
class TestVersion3Logins : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void present_data();
    void present();
    void checkPrimaryPassword_data();
    void checkPrimaryPassword();
    void readingMovesThemWithoutPrimaryPassword();
    void rightPrimaryPasswordMovesThemUnderIt();
    void wrongPrimaryPasswordWritesNothing();

private:
    static CredentialOwner owner() { return CredentialOwner{QStringLiteral("Veltrix GmbH"), GameName}; }
    static QList<StoredPassword::Version> storedVersions();
    static QByteArray settingsFile();

    // The primary password used for writing version 3 logins, for the move under a primary
    // password, and for wrapping and unwrapping the data key.
    static inline const QString Primary = QStringLiteral("Harbour Master 9");
    // The second password mixes a colon, spaces, non-ASCII letters, a check mark and double
    // quotes, so that every round trip also carries characters outside plain ASCII.
    const QList<Login> m_logins{{QStringLiteral("alice"), QStringLiteral("pw-alice")},
                                {QStringLiteral("bob"), QStringLiteral("p:w \u00fc \u2713 \"q\"")}};
};

void TestVersion3Logins::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("VeltrixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("Version3LoginsTest"));
    // The minimum wrap cost keeps key derivation fast in every test that wraps a data key.
    DataKeyVault::setWrapCost(WrappedDataKey::minimumCost());
}

void TestVersion3Logins::init()
{
    // Clearing and syncing removes the logins, the verifier and any data key location that an
    // earlier test left behind.
    QSettings settings;
    settings.clear();
    settings.sync();
}

// Each stored password value's format version, in stored order. The tests use it to see whether a
// move rewrote the values.
QList<StoredPassword::Version> TestVersion3Logins::storedVersions()
{
    QList<StoredPassword::Version> versions;
    for (const QString &value : storedPasswordValues())
        versions << StoredPassword::versionOf(value);
    return versions;
}

QByteArray TestVersion3Logins::settingsFile()
{
    QSettings settings;
    // Syncing first writes any pending changes from this process to disk before the file is read.
    // A file that cannot be opened gives empty bytes.
    settings.sync();
    QFile file(settings.fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestVersion3Logins::present_data()
{
    // The stored state is a tag that present() interprets. "v3" and "v3 primary" write version 3
    // settings, while "v4" and "mixed" add logins through the store.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("present");

    QTest::newRow("nothing stored") << "none" << false;
    QTest::newRow("version 4 only") << "v4" << false;
    QTest::newRow("version 3, built-in key") << "v3" << true;
    QTest::newRow("version 3, primary password") << "v3 primary" << true;
    QTest::newRow("one version 3 value among version 4 ones") << "mixed" << true;
}

void TestVersion3Logins::present()
{
    QFETCH(QString, stored);
    QFETCH(bool, present);

    // "v3 primary" both starts with "v3" and ends with "primary", so it is written under Primary.
    // Plain "v3" passes an empty QString.
    if (stored.startsWith(QLatin1String("v3")))
        QVERIFY(writeVersion3Settings(m_logins, stored.endsWith(QLatin1String("primary")) ? Primary : QString()));
    if (stored == QLatin1String("v4") || stored == QLatin1String("mixed")) {
        CredentialStore store(owner);
        for (const Login &login : m_logins)
            QCOMPARE(store.addLogin(login.userName, login.password), 0);
    }
    // The value at index 1 is replaced with one that the store's version 3 keys enciphered. A
    // single such value among version 4 ones must still count as present.
    if (stored == QLatin1String("mixed")) {
        CredentialStore store(owner);
        setStoredPasswordValue(1, store.version3().keys().encrypt(QStringLiteral("pw-old")));
    }
    QCOMPARE(Version3Logins::present(), present);
    // Expected format: 0 when nothing is stored, 3 whenever any version 3 value is present, and 4
    // otherwise. For example, "mixed" is present, so 3 is expected.
    QCOMPARE(CredentialStore::storedFormatVersion(), stored == QLatin1String("none") ? 0 : present ? 3 : 4);
}

void TestVersion3Logins::checkPrimaryPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("verifier");
    QTest::addColumn<int>("result");

    // A wrong password gives IntegrityFailed, while a verifier that cannot be read gives
    // UnknownVersion, so callers can tell the two cases apart.
    const int wrong = CredentialError::IntegrityFailed;
    const int unreadable = CredentialError::UnknownVersion;
    QTest::newRow("right") << Primary << "as written" << 0;
    QTest::newRow("wrong") << "Harbour Master 8" << "as written" << wrong;
    QTest::newRow("empty") << "" << "as written" << wrong;
    // A verifier that cannot be read never lets a password through.
    QTest::newRow("no verifier") << Primary << "removed" << unreadable;
    QTest::newRow("verifier not Base64") << Primary << "*** not a cipher text ***" << unreadable;
    QTest::newRow("verifier cut short") << Primary << "AwY=" << unreadable;
}

void TestVersion3Logins::checkPrimaryPassword()
{
    QFETCH(QString, password);
    QFETCH(QString, verifier);
    QFETCH(int, result);

    QVERIFY(writeVersion3Settings(m_logins, Primary));
    {
        // The verifier is edited inside its own scope, so this QSettings object is destroyed and
        // its changes written before the store below reads them.
        QSettings settings;
        settings.beginGroup(CredentialSettings::VerifierGroup);
        if (verifier == QLatin1String("removed"))
            settings.remove(CredentialSettings::VerifierKey);
        else if (verifier != QLatin1String("as written"))
            settings.setValue(CredentialSettings::VerifierKey, verifier);
    }
    CredentialStore store(owner);
    QCOMPARE(store.version3().checkPrimaryPassword(password), result);
}

void TestVersion3Logins::readingMovesThemWithoutPrimaryPassword()
{
    // Without a second argument, the logins are written under the built-in key, with no primary
    // password.
    QVERIFY(writeVersion3Settings(m_logins));
    {
        CredentialStore store(owner);
        // QTest fails the test if this expected info message is never logged, so the message also
        // proves that the rewrite took place.
        QTest::ignoreMessage(QtInfoMsg, "Saved logins were rewritten in the version 4 format.");
        QCOMPARE(store.loadLogins(true), 0);
        QCOMPARE(store.logins(), m_logins);
    }
    // After the move, both values are version 4, no version 3 value remains, the verifier key is
    // gone, and the data key is kept in the settings.
    QCOMPARE(storedVersions(), (QList<StoredPassword::Version>{StoredPassword::Version::Version4,
                                                               StoredPassword::Version::Version4}));
    QVERIFY(!Version3Logins::present());
    QVERIFY(!QSettings().contains(CredentialSettings::VerifierGroup + QLatin1Char('/') + CredentialSettings::VerifierKey));
    QCOMPARE(DataKeyVault::location(), DataKeyVault::Location::Settings);
    QVERIFY(!Version3Logins::earlierLauncherNoteDue());

    // A later run reads them with the key kept for them, and moves nothing again.
    CredentialStore later(owner);
    // A fresh store must read the rewritten values with the data key that the first store kept.
    QCOMPARE(later.loadLogins(true), 0);
    QCOMPARE(later.logins(), m_logins);
}

void TestVersion3Logins::rightPrimaryPasswordMovesThemUnderIt()
{
    QVERIFY(writeVersion3Settings(m_logins, Primary));
    CredentialStore store(owner);
    // Under a primary password nothing moves before the password is known.
    QCOMPARE(store.loadLogins(false), 0);
    // Both logins are still in version 3 after loading, because no password has been given yet.
    QCOMPARE(storedVersions().count(StoredPassword::Version::Version3), 2);

    // The caller makes the new data key and its wrap under Primary. moveUnderPrimaryPassword takes
    // both, together with the password that must open the version 3 logins.
    const DataKey key = DataKey::generate();
    CredentialError::Code error = CredentialError::NoError;
    const QString wrapped = WrappedDataKey::wrap(key, Primary, WrappedDataKey::minimumCost(), &error);
    QCOMPARE(error, CredentialError::NoError);
    QTest::ignoreMessage(QtInfoMsg, "Saved logins were rewritten in the version 4 format.");
    QCOMPARE(store.version3().moveUnderPrimaryPassword(Primary, key, wrapped), 0);
    QCOMPARE(store.logins(), m_logins);

    QVERIFY(!Version3Logins::present());
    QCOMPARE(DataKeyVault::location(), DataKeyVault::Location::Primary);
    // Unwrapping with Primary gives back the same key, which shows that the wrap passed to the
    // move is the one that was stored.
    QCOMPARE(DataKeyVault::unwrap(Primary, &error), key);
    // After a move under a primary password, the note for earlier launchers is due. Once it has
    // been shown, it is no longer due.
    QVERIFY(Version3Logins::earlierLauncherNoteDue());
    Version3Logins::setEarlierLauncherNoteShown();
    QVERIFY(!Version3Logins::earlierLauncherNoteDue());
}

void TestVersion3Logins::wrongPrimaryPasswordWritesNothing()
{
    QVERIFY(writeVersion3Settings(m_logins, Primary));
    // The raw file is taken before the failed move and compared after it, which shows that not
    // even part of a rewrite reached the settings.
    const QByteArray before = settingsFile();
    CredentialStore store(owner);
    const quint64 keyBefore = store.version3().keys().key();
    const DataKey key = DataKey::generate();
    const QString wrapped = WrappedDataKey::wrap(key, QStringLiteral("wrong"), WrappedDataKey::minimumCost());

    // For a wrong primary password, the move is expected to return UnknownVersion, and both the
    // version 3 key and the settings file must stay as they were.
    QCOMPARE(store.version3().moveUnderPrimaryPassword(QStringLiteral("wrong"), key, wrapped),
             int(CredentialError::UnknownVersion));
    QCOMPARE(store.version3().keys().key(), keyBefore);
    QCOMPARE(settingsFile(), before);
    QVERIFY(!Version3Logins::earlierLauncherNoteDue());
}

QTEST_GUILESS_MAIN(TestVersion3Logins)
#include "tst_version3logins.moc"
