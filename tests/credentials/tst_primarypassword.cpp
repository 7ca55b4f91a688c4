/*
 * Tests how a primary password protects the data key that seals saved logins, using
 * CredentialStore, PrimaryPassword and DataKeyVault against real settings and real Argon2id. init
 * sets the wrap cost to its minimum and wipes the settings, so each case starts with no key. The
 * first addLogin creates an unprotected key in the settings, set() wraps a new key under the
 * password and reseals the logins, and verify() unwraps it again. Tests read the stored values
 * directly with the CredentialTest helpers to show which key opens them, and open fresh stores to
 * see what a later start finds.
 */
#include "config/settingskeys.h"
#include "credentials/credentialerror.h"
#include "credentials/credentialsealv4.h"
#include "credentials/credentialstore.h"
#include "credentials/datakeyvault.h"
#include "credentials/storedpassword.h"
#include "credentials/wrappeddatakey.h"

#include "storedlogins.h"

#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <algorithm>
#include <QtTest>

using namespace CredentialTest;

// The primary password's protection of the data key, on the saved logins' core alone: real
// settings in the test's private folders, real Argon2id (at its lowest cost unless a test needs
// it to take its time).
class TestPrimaryPassword : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void unlockError_data();
    void unlockError();
    void setSealsEveryLoginUnderAWrappedKey();
    void verify_data();
    void verify();
    void verifyAsyncAnswersOnlyALiveContext();
    void removeKeepsANewKeyUnprotected();
    void restoreDefaultKeyRefusedWhileFlagged();
    void earlierLauncherLoginsMoveOnFirstEntry();

private:
    static CredentialOwner owner() { return CredentialOwner{QStringLiteral("Veltrix GmbH"), GameName}; }
    // Whether no stored password opens with key, as a copy of the settings file beside it would.
    static bool opensNone(const DataKey &key);
    void saveLogins(CredentialStore &store);

    static inline const QString Primary = QStringLiteral("Harbour Master 9");
    // bob's password has a colon, spaces, non-ASCII letters and quotes, so sealing and reading
    // back must keep every character.
    const QList<Login> m_logins{{QStringLiteral("alice"), QStringLiteral("pw-alice")},
                                {QStringLiteral("bob"), QStringLiteral("p:w \u00fc \u2713 \"q\"")}};
};

void TestPrimaryPassword::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("VeltrixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("PrimaryPasswordTest"));
}

void TestPrimaryPassword::init()
{
    // Argon2id at its lowest cost keeps every set() and verify() fast;
    // verifyAsyncAnswersOnlyALiveContext raises the cost on purpose.
    DataKeyVault::setWrapCost(WrappedDataKey::minimumCost());
    QSettings settings;
    settings.clear();
    settings.sync();
}

// readStoredLogins gives each password that does not open under key as text starting with <error,
// so all such values mean the key opens none. With no stored logins at all, all_of is also true.
bool TestPrimaryPassword::opensNone(const DataKey &key)
{
    const QList<Login> opened = readStoredLogins(key, 0);
    return std::all_of(opened.cbegin(), opened.cend(),
                       [](const Login &login) { return login.password.startsWith(QLatin1String("<error")); });
}

void TestPrimaryPassword::saveLogins(CredentialStore &store)
{
    for (const Login &login : m_logins)
        QCOMPARE(store.addLogin(login.userName, login.password), 0);
}

// Integer result codes map to the UnlockError kinds: a missing key or a silent store is
// Unavailable, an integrity failure is WrongPassword, and an unknown version or any unlisted code,
// such as 99, is Damaged.
void TestPrimaryPassword::unlockError_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");

    QTest::newRow("opened") << 0 << int(PrimaryPassword::UnlockError::None) << "no error";
    QTest::newRow("no key") << int(CredentialError::NoKeySet) << int(PrimaryPassword::UnlockError::Unavailable)
                            << "the key could not be had or derived";
    QTest::newRow("credential store silent") << int(CredentialError::StoreUnavailable)
                                             << int(PrimaryPassword::UnlockError::Unavailable)
                                             << "the key could not be had or derived";
    QTest::newRow("wrong password") << int(CredentialError::IntegrityFailed)
                                    << int(PrimaryPassword::UnlockError::WrongPassword) << "wrong primary password";
    QTest::newRow("unreadable") << int(CredentialError::UnknownVersion) << int(PrimaryPassword::UnlockError::Damaged)
                                << "the stored key or logins are damaged";
    QTest::newRow("a code of no meaning here") << 99 << int(PrimaryPassword::UnlockError::Damaged)
                                               << "the stored key or logins are damaged";
}

void TestPrimaryPassword::unlockError()
{
    QFETCH(int, result);
    QFETCH(int, error);
    QFETCH(QString, text);

    QCOMPARE(int(PrimaryPassword::unlockError(result)), error);
    // The text is looked up from the mapped kind, so rows with different codes but the same kind
    // must give the same text.
    QCOMPARE(PrimaryPassword::unlockErrorString(PrimaryPassword::unlockError(result)), text);
}

void TestPrimaryPassword::setSealsEveryLoginUnderAWrappedKey()
{
    CredentialStore store(owner);
    saveLogins(store);
    // Before set(), the first addLogin has put the key in the settings unprotected.
    QCOMPARE(DataKeyVault::location(), DataKeyVault::Location::Settings);
    CredentialError::Code error = CredentialError::NoError;
    // This key is kept so the test can show afterwards that it opens nothing.
    const DataKey unprotected = DataKeyVault::loadUnprotected(owner(), &error);
    QVERIFY(!unprotected.isNull());

    QCOMPARE(store.primaryPassword().set(Primary), 0);
    QVERIFY(PrimaryPassword::isSet());
    QVERIFY(store.primaryPassword().isUnlocked());
    QCOMPARE(DataKeyVault::location(), DataKeyVault::Location::Primary);
    // After set(), the plain key entry is gone from the settings and the location reports Primary.
    QVERIFY(!QSettings().contains(CredentialSettings::PlainDataKeyGroup + QLatin1Char('/') + CredentialSettings::PlainDataKeyKey));

    // The logins open under the key the password unwraps, and no longer under the key of before.
    const DataKey wrapped = DataKeyVault::unwrap(Primary, &error);
    QCOMPARE(error, CredentialError::NoError);
    // set() wraps a freshly made key rather than the old one, so a copy of the settings from
    // before cannot open what is saved now.
    QVERIFY(wrapped != unprotected);
    QCOMPARE(readStoredLogins(wrapped, 0), m_logins);
    QVERIFY(opensNone(unprotected));
}

// The damage column names what is changed after the password is set: nothing, the wrapped key's
// text, one stored password resealed under an unrelated key, or "flag only", where the is-set flag
// is raised but no key is ever wrapped.
void TestPrimaryPassword::verify_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("result");

    QTest::newRow("right") << Primary << "" << 0;
    QTest::newRow("wrong") << "Harbour Master 8" << "" << int(CredentialError::IntegrityFailed);
    // Refused before Argon2id runs: no password opens a wrapped key that cannot be read.
    QTest::newRow("wrapped key damaged") << Primary << "wrapped key" << int(CredentialError::UnknownVersion);
    // The key opens, so the password is right, but the logins are not under it.
    QTest::newRow("logins sealed under another key") << Primary << "logins" << int(CredentialError::UnknownVersion);
    QTest::newRow("key kept unprotected although flagged") << Primary << "flag only" << int(CredentialError::UnknownVersion);
}

void TestPrimaryPassword::verify()
{
    QFETCH(QString, password);
    QFETCH(QString, damage);
    QFETCH(int, result);

    {
        CredentialStore writer(owner);
        saveLogins(writer);
        // Only the flag is raised, so the key is still unprotected in the settings while the
        // settings claim a primary password; verify must refuse this with UnknownVersion.
        if (damage == QLatin1String("flag only"))
            PrimaryPassword::setIsSet(true);
        else
            QCOMPARE(writer.primaryPassword().set(Primary), 0);
    }
    QSettings settings;
    if (damage == QLatin1String("wrapped key")) {
        // Replaces the wrapped key with a value the vault cannot read; the row expects
        // UnknownVersion.
        settings.setValue(CredentialSettings::WrappedDataKeyGroup + QLatin1Char('/') + CredentialSettings::WrappedDataKeyKey,
                          QStringLiteral("BAIAAAABAAAACA=="));
    } else if (damage == QLatin1String("logins")) {
        // Reseals the first stored password under a newly generated key, so the right password
        // unwraps the real key but this login does not open under it.
        setStoredPasswordValue(0, CredentialSealV4::seal(DataKey::generate(), QStringLiteral("x"), GameName,
                                                         m_logins.first().userName));
    }
    settings.sync();

    CredentialStore store(owner);
    // A fresh store under a primary password may not decrypt until verify succeeds. After any
    // failure it stays locked and shows no logins.
    QVERIFY(!store.mayDecrypt());
    QCOMPARE(store.primaryPassword().verify(password), result);
    QCOMPARE(store.primaryPassword().isUnlocked(), result == 0);
    QCOMPARE(store.mayDecrypt(), result == 0);
    QCOMPARE(store.logins(), result == 0 ? m_logins : QList<Login>());
}

// verifyAsync must not call back once its context object is gone, yet the derivation still
// finishes and unlocks the store.
void TestPrimaryPassword::verifyAsyncAnswersOnlyALiveContext()
{
    {
        CredentialStore writer(owner);
        saveLogins(writer);
        // A cost that takes longer than the quiet wait, so the answer comes from the event loop.
        DataKeyVault::setWrapCost(WrappedDataKey::defaultCost());
        QCOMPARE(writer.primaryPassword().set(Primary), 0);
    }
    CredentialStore store(owner);
    auto *context = new QObject;
    int answers = 0;
    store.primaryPassword().verifyAsync(Primary, context, [&answers](int) { ++answers; });
    // Right after the call the derivation is still running, so the context is deleted before any
    // answer could have come.
    QVERIFY(store.primaryPassword().isDeriving());
    delete context;
    QTRY_VERIFY_WITH_TIMEOUT(!store.primaryPassword().isDeriving(), 30000);
    // Gives any queued answer the chance to be delivered before the answers are counted.
    QCoreApplication::processEvents();
    QCOMPARE(answers, 0);
    // The password was right all the same: the logins are open.
    QVERIFY(store.primaryPassword().isUnlocked());
    QCOMPARE(store.logins(), m_logins);

    // With its context alive it answers once, with the result.
    CredentialStore again(owner);
    QObject alive;
    QList<int> results;
    // A wrong password with a live context yields exactly one answer, IntegrityFailed, and leaves
    // the store locked.
    again.primaryPassword().verifyAsync(QStringLiteral("wrong"), &alive, [&results](int result) { results << result; });
    QTRY_COMPARE_WITH_TIMEOUT(results, QList<int>{int(CredentialError::IntegrityFailed)}, 30000);
    QVERIFY(!again.primaryPassword().isUnlocked());
}

// Removing the primary password does not put the old key in the clear. A new key goes into the
// settings, the wrapped text is emptied, and the logins are resealed under the new key.
void TestPrimaryPassword::removeKeepsANewKeyUnprotected()
{
    CredentialStore store(owner);
    saveLogins(store);
    QCOMPARE(store.primaryPassword().set(Primary), 0);
    CredentialError::Code error = CredentialError::NoError;
    const DataKey underPassword = DataKeyVault::unwrap(Primary, &error);
    QCOMPARE(error, CredentialError::NoError);

    QCOMPARE(store.primaryPassword().remove(), 0);
    QVERIFY(!PrimaryPassword::isSet());
    QCOMPARE(DataKeyVault::location(), DataKeyVault::Location::Settings);
    QVERIFY(DataKeyVault::wrappedText().isEmpty());
    // A copy of the file from under the primary password opens nothing saved from now on.
    const DataKey unprotected = DataKeyVault::loadUnprotected(owner(), &error);
    QVERIFY(unprotected != underPassword);
    QCOMPARE(readStoredLogins(unprotected, 0), m_logins);
    QVERIFY(opensNone(underPassword));

    CredentialStore later(owner);
    // A later start may decrypt at once, with no password asked.
    QVERIFY(later.mayDecrypt());
    QCOMPARE(later.loadLogins(true), 0);
    QCOMPARE(later.logins(), m_logins);
}

// While the is-set flag is up, restoreDefaultKey refuses with NoKeySet and changes neither the
// stored values nor the wrapped key.
void TestPrimaryPassword::restoreDefaultKeyRefusedWhileFlagged()
{
    CredentialStore store(owner);
    saveLogins(store);
    QCOMPARE(store.primaryPassword().set(Primary), 0);
    const QStringList before = storedPasswordValues();
    const QString wrappedBefore = DataKeyVault::wrappedText();

    QCOMPARE(store.primaryPassword().restoreDefaultKey(), int(CredentialError::NoKeySet));
    QCOMPARE(storedPasswordValues(), before);
    QCOMPARE(DataKeyVault::wrappedText(), wrappedBefore);
    QCOMPARE(DataKeyVault::location(), DataKeyVault::Location::Primary);

    // Without the flag the same key stays where it is kept, and the values are sealed again.
    QCOMPARE(store.primaryPassword().remove(), 0);
    CredentialError::Code error = CredentialError::NoError;
    // The key left in the settings by remove(); restoreDefaultKey must keep this same key and
    // reseal the values under it.
    const DataKey kept = DataKeyVault::loadUnprotected(owner(), &error);
    QCOMPARE(store.primaryPassword().restoreDefaultKey(), 0);
    QCOMPARE(DataKeyVault::loadUnprotected(owner(), &error), kept);
    QCOMPARE(readStoredLogins(kept, 0), m_logins);
}

// writeVersion3Settings lays down the logins in the version 3 form under the same primary
// password. A wrong password moves nothing. The first right one emits movedFromVersion3 once,
// rewrites the logins in the version 4 form under a wrapped key and removes the version 3 data.
void TestPrimaryPassword::earlierLauncherLoginsMoveOnFirstEntry()
{
    QVERIFY(writeVersion3Settings(m_logins, Primary));
    CredentialStore store(owner);
    QSignalSpy moved(&store.primaryPassword(), &PrimaryPassword::movedFromVersion3);

    QCOMPARE(store.primaryPassword().verify(QStringLiteral("Harbour Master 8")), int(CredentialError::IntegrityFailed));
    QCOMPARE(moved.count(), 0);
    QVERIFY(Version3Logins::present());

    // ignoreMessage also fails the test if this info line is not logged during the move.
    QTest::ignoreMessage(QtInfoMsg, "Saved logins were rewritten in the version 4 format.");
    QCOMPARE(store.primaryPassword().verify(Primary), 0);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(store.logins(), m_logins);
    QVERIFY(!Version3Logins::present());
    QCOMPARE(DataKeyVault::location(), DataKeyVault::Location::Primary);

    // The next entry unwraps the new key and moves nothing.
    CredentialStore later(owner);
    QSignalSpy movedLater(&later.primaryPassword(), &PrimaryPassword::movedFromVersion3);
    QCOMPARE(later.primaryPassword().verify(Primary), 0);
    QCOMPARE(movedLater.count(), 0);
    QCOMPARE(later.logins(), m_logins);
}

// The GUI-less main still runs the event loop through which verifyAsync answers and the QTRY
// macros poll.
QTEST_GUILESS_MAIN(TestPrimaryPassword)
#include "tst_primarypassword.moc"
