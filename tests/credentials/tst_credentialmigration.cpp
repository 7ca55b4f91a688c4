/*
 * Drives PasswordManager and its CredentialStore through settings files that the Python generator
 * writes as a version-3 launcher would, and through setting, changing and removing a primary
 * password. After each step it inspects the raw settings bytes, the stored values and where the
 * data key now lives. TestSettings is created once, and init clears it and deletes the system
 * keyring entry, so every test starts with no logins and no data key anywhere. Several tests then
 * build a second PasswordManager to check what a later start reads from the same file.
 * LAUNCHER_TEST_KEYRING decides whether a keyring exists and so which key location is expected.
 */
#include "credentialtestsupport.h"
#include "credentials/datakeyvault.h"
#include "login/primarypassworddialogs.h"
#include "credentials/systemkeyring.h"
#include "texts/interfacetext.h"

#include "modalanswerer.h"
#include "testsettings.h"

#include <QDialog>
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
    void changingPrimaryPasswordSealsUnderNewKey();
    void removingPrimaryPasswordMovesTheKey();
    void oldCopyOpensNothingSavedLater_data();
    void oldCopyOpensNothingSavedLater();
    void flagWithoutVerifierRefusesEveryPassword_data();
    void flagWithoutVerifierRefusesEveryPassword();
    void earlierLauncherNoteOnce_data();
    void earlierLauncherNoteOnce();
    void unavailableKeyIsNeverReplaced();

private:
    // Only the exact value "present" counts; "absent", "silent" or an unset variable all mean a
    // key without a primary password is expected in the settings file.
    static bool keyringPresent() { return qgetenv("LAUNCHER_TEST_KEYRING") == "present"; }
    static QString location();
    // The data key as a copy of the settings file (with the credential store beside it) gives it
    // away: in the clear, from the credential store, or unwrapped by the primary password.
    static DataKey currentDataKey(const QString &primaryPassword);

    std::unique_ptr<TestSettings> m_settings;
};

namespace {
// Bob's password holds a colon, non-ASCII characters and quotes that must survive the generator's
// "user:password" argument; Carol's is empty.
const QList<Login> kLogins{{QStringLiteral("alice"), QStringLiteral("pw-alice")},
                                {QStringLiteral("bob"), QStringLiteral("p:w \u00fc \u2713 \"q\"")},
                                {QStringLiteral("carol"), QString()}};
}

// The logins saved by the store, then protected by a primary password.
static void saveUnderPrimaryPassword(PasswordManager &store, const QString &primaryPassword)
{
    // The logins are added while no primary password exists, so set has to move the existing data
    // key under it.
    for (const Login &login : kLogins)
        QCOMPARE(store.store()->addLogin(login.userName, login.password), 0);
    QCOMPARE(store.store()->primaryPassword().set(primaryPassword), 0);
    store.store()->primaryPassword().setIsSet(true);
}

void TestCredentialMigration::initTestCase()
{
    m_settings = std::make_unique<TestSettings>(QStringLiteral("Veltrix GmbH"), QStringLiteral("Corsairgale"));
    prepareProcess();
}

void TestCredentialMigration::init()
{
    // Clearing the settings alone would leave a previous test's keyring entry for a new store to
    // find; removing both gives each test a store with no key at all.
    m_settings->clear();
    SystemKeyring(QStringLiteral("Veltrix GmbH"), GameName).remove();
}

QString TestCredentialMigration::location()
{
    // The raw location string the store wrote, "primary", "keyring" or "settings"; empty when none
    // was written.
    QSettings settings;
    settings.beginGroup(CredentialSettings::DataKeyLocationGroup);
    return settings.value(CredentialSettings::DataKeyLocationKey).toString();
}

DataKey TestCredentialMigration::currentDataKey(const QString &primaryPassword)
{
    CredentialCipher::CipherError error = CredentialCipher::NoError;
    // Under a primary password the key exists only wrapped, so the password is needed; the other
    // two places load without one. The error is not looked at here; callers check the returned key
    // for null.
    if (DataKeyVault::location() == DataKeyVault::Location::Primary)
        return DataKeyVault::unwrap(primaryPassword, &error);
    return DataKeyVault::loadUnprotected(testOwner(), &error);
}

void TestCredentialMigration::version3SettingsMigrate_data()
{
    QTest::addColumn<QString>("primaryPassword");
    QTest::newRow("built-in key") << QString();
    QTest::newRow("primary password") << QStringLiteral("Correct Horse 7");
}

void TestCredentialMigration::version3SettingsMigrate()
{
    // Run twice: under the built-in version-3 key the logins open with loadLogins(true); under a
    // primary password they open once verify succeeds.
    QFETCH(QString, primaryPassword);
    QVERIFY(writeVersion3Settings(kLogins, primaryPassword));
    // The generator's version-3 file holds this hex string; its absence later shows the version-3
    // data was replaced, not kept beside the new.
    QVERIFY(m_settings->rawContents().contains("d2d773c8732aca927d6983a83a905bb1"));
    for (const QString &value : storedPasswordValues())
        QVERIFY(!CredentialSealV4::isVersion4(value));

    {
        PasswordManager first;
        CredentialStore *store = first.store();
        QCOMPARE(store->primaryPassword().isSet(), !primaryPassword.isEmpty());
        if (primaryPassword.isEmpty())
            QCOMPARE(store->loadLogins(true), 0);
        else
            QCOMPARE(store->primaryPassword().verify(primaryPassword), 0);
        QCOMPARE(store->logins(), kLogins);
    }

    // Rewritten in one go: every value version 4, the version-3 verifier gone, the key in its place.
    const QByteArray raw = m_settings->rawContents();
    for (const QString &value : storedPasswordValues())
        QVERIFY2(CredentialSealV4::isVersion4(value), qPrintable(value));
    QVERIFY(!raw.contains("d2d773c8732aca927d6983a83a905bb1"));
    for (const Login &login : kLogins) {
        // Empty passwords are skipped, since any byte array contains an empty one.
        if (!login.password.isEmpty())
            QVERIFY(!raw.contains(login.password.toUtf8()));
    }
    // A primary password decides the place first; without one the keyring is used when present,
    // and the settings file otherwise.
    const QString expectedLocation = !primaryPassword.isEmpty() ? QStringLiteral("primary")
                                     : keyringPresent()          ? QStringLiteral("keyring")
                                                                 : QStringLiteral("settings");
    QCOMPARE(location(), expectedLocation);
    // The plain key's name appears in the file exactly when the key is kept there.
    QCOMPARE(raw.contains(CredentialSettings::PlainDataKeyKey.toLatin1()), expectedLocation == QLatin1String("settings"));

    // A second start reads version 4 only, and writes nothing when it just reads.
    const QByteArray migrated = m_settings->rawContents();
    PasswordManager second;
    if (primaryPassword.isEmpty())
        QCOMPARE(second.store()->loadLogins(true), 0);
    else
        QCOMPARE(second.store()->primaryPassword().verify(primaryPassword), 0);
    QCOMPARE(second.store()->logins(), kLogins);
    // Byte-for-byte equal: a start that only reads must not migrate or reseal again.
    QCOMPARE(m_settings->rawContents(), migrated);
}

void TestCredentialMigration::wrongPrimaryPasswordLeavesVersion3Alone()
{
    QVERIFY(writeVersion3Settings(kLogins, QStringLiteral("Correct Horse 7")));
    const QByteArray before = m_settings->rawContents();
    PasswordManager store;
    // The wrong password differs only in case; verify fails with IntegrityFailed, addLogin is
    // refused with the same code, and the file stays the version-3 original byte for byte.
    QCOMPARE(store.store()->primaryPassword().verify(QStringLiteral("correct horse 7")), int(CredentialCipher::IntegrityFailed));
    QCOMPARE(store.store()->addLogin(QStringLiteral("dave"), QStringLiteral("pw-dave")), int(CredentialCipher::IntegrityFailed));
    QCOMPARE(m_settings->rawContents(), before);
}

void TestCredentialMigration::changingPrimaryPasswordSealsUnderNewKey()
{
    PasswordManager store;
    saveUnderPrimaryPassword(store, QStringLiteral("first"));
    const QStringList values = storedPasswordValues();
    QCOMPARE(location(), QStringLiteral("primary"));
    QVERIFY(!m_settings->rawContents().contains(CredentialSettings::PlainDataKeyKey.toLatin1()));
    // NotFound is checked only when a real keyring exists: under a primary password the key is in
    // neither the clear nor the keyring.
    if (keyringPresent()) {
        DataKey key;
        QCOMPARE(SystemKeyring(QStringLiteral("Veltrix GmbH"), GameName).load(&key), SystemKeyring::NotFound);
    }

    QCOMPARE(store.store()->primaryPassword().verify(QStringLiteral("first")), 0);
    QCOMPARE(store.store()->primaryPassword().set(QStringLiteral("second")), 0);
    // Every value sealed again, under a new key that only the new password opens.
    const QStringList resealed = storedPasswordValues();
    // Each value differs at its own index, so every login was resealed, not only the key
    // rewrapped.
    for (int i = 0; i < values.size(); ++i)
        QVERIFY(resealed.at(i) != values.at(i));
    QCOMPARE(storedLoginsUnder(QStringLiteral("second")), kLogins);
    PasswordManager later;
    // A fresh manager confirms the old password no longer unwraps the stored key.
    QCOMPARE(later.store()->primaryPassword().verify(QStringLiteral("first")), int(CredentialCipher::IntegrityFailed));
    QCOMPARE(later.store()->primaryPassword().verify(QStringLiteral("second")), 0);
    QCOMPARE(later.store()->logins(), kLogins);
}

void TestCredentialMigration::removingPrimaryPasswordMovesTheKey()
{
    PasswordManager store;
    saveUnderPrimaryPassword(store, QStringLiteral("first"));
    const QStringList values = storedPasswordValues();

    // Removing the password reseals every value once more and moves the key to the keyring or the
    // settings file, leaving no wrapped key behind.
    QCOMPARE(store.store()->primaryPassword().remove(), 0);
    QVERIFY(!store.store()->primaryPassword().isSet());
    const QStringList resealed = storedPasswordValues();
    for (int i = 0; i < values.size(); ++i)
        QVERIFY(resealed.at(i) != values.at(i));
    QCOMPARE(location(), keyringPresent() ? QStringLiteral("keyring") : QStringLiteral("settings"));
    QVERIFY(!m_settings->rawContents().contains(CredentialSettings::WrappedDataKeyKey.toLatin1()));
    PasswordManager later;
    // loadLogins(true) opens the logins with no password at all.
    QCOMPARE(later.store()->loadLogins(true), 0);
    QCOMPARE(later.store()->logins(), kLogins);
}

void TestCredentialMigration::oldCopyOpensNothingSavedLater_data()
{
    // Rows: set a password where there was none, change one, and remove one; an empty string means
    // no primary password.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("set") << QString() << QStringLiteral("second");
    QTest::newRow("change") << QStringLiteral("first") << QStringLiteral("second");
    QTest::newRow("remove") << QStringLiteral("first") << QString();
}

// Whoever kept a copy of the file from before the change (the key in the clear, in the credential
// store, or under an old and perhaps weak primary password) opens nothing saved after it.
void TestCredentialMigration::oldCopyOpensNothingSavedLater()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    const Login dave(QStringLiteral("dave"), QStringLiteral("pw-dave"));
    PasswordManager store;
    CredentialStore *credentials = store.store();
    for (const Login &login : kLogins)
        QCOMPARE(credentials->addLogin(login.userName, login.password), 0);
    if (!before.isEmpty()) {
        QCOMPARE(credentials->primaryPassword().set(before), 0);
        QVERIFY(credentials->primaryPassword().isSet());
        QCOMPARE(credentials->primaryPassword().verify(before), 0);
    }
    // The key that a copy of the file taken now would give; it opens all three logins. The
    // version-3 key argument plays no part, as every value here is version 4.
    const DataKey oldKey = currentDataKey(before);
    QVERIFY(!oldKey.isNull());
    QCOMPARE(readStoredLogins(oldKey, 0), kLogins);

    if (after.isEmpty())
        QCOMPARE(credentials->primaryPassword().remove(), 0);
    else
        QCOMPARE(credentials->primaryPassword().set(after), 0);
    QCOMPARE(credentials->primaryPassword().isSet(), !after.isEmpty());
    // Dave is saved only after the change, so his value was never sealed under the old key.
    QCOMPARE(credentials->addLogin(dave.userName, dave.password), 0);

    const QList<Login> expected = kLogins + QList<Login>{dave};
    const DataKey newKey = currentDataKey(after);
    QVERIFY(!newKey.isNull());
    // Each change must bring a new data key, not a new wrapping of the same one.
    QVERIFY(newKey != oldKey);
    QCOMPARE(readStoredLogins(newKey, 0), expected);
    // Both the earlier logins, now resealed, and Dave's fail under the old key with
    // IntegrityFailed and an empty result.
    for (int i = 0; i < expected.size(); ++i) {
        CredentialCipher::CipherError error = CredentialCipher::NoError;
        QCOMPARE(CredentialSealV4::open(oldKey, storedPasswordValue(i), GameName, expected.at(i).userName, &error), QString());
        QCOMPARE(error, CredentialCipher::IntegrityFailed);
    }
    QVERIFY(!m_settings->rawContents().contains(oldKey.toBase64().toLatin1()));
    // Only the "set" row had its key in the keyring beforehand; that entry must be gone too.
    if (keyringPresent() && before.isEmpty()) {
        // The credential store's entry went once the wrapped key was written.
        DataKey gone;
        QCOMPARE(SystemKeyring(QStringLiteral("Veltrix GmbH"), GameName).load(&gone), SystemKeyring::NotFound);
    }

    PasswordManager later;
    if (after.isEmpty())
        QCOMPARE(later.store()->loadLogins(true), 0);
    else
        QCOMPARE(later.store()->primaryPassword().verify(after), 0);
    QCOMPARE(later.store()->logins(), expected);
}

void TestCredentialMigration::flagWithoutVerifierRefusesEveryPassword_data()
{
    QTest::addColumn<QString>("version3Primary");
    QTest::addColumn<bool>("version3Logins");
    QTest::newRow("flag only") << QString() << false;
    QTest::newRow("logins under a primary password") << QStringLiteral("Correct Horse 7") << true;
    QTest::newRow("logins under the built-in key") << QString() << true;
}

// With the primary-password flag left but the verifier gone (a damaged or edited version-3 file),
// no password is right, and no key is ever kept unprotected while the flag stands.
void TestCredentialMigration::flagWithoutVerifierRefusesEveryPassword()
{
    QFETCH(QString, version3Primary);
    QFETCH(bool, version3Logins);
    if (version3Logins)
        QVERIFY(writeVersion3Settings(kLogins, version3Primary));
    {
        // The braces end this QSettings before rawContents runs; its destructor writes the removed
        // verifier and the raised flag to the file.
        QSettings settings;
        settings.remove(CredentialSettings::VerifierGroup);
        settings.beginGroup(CredentialSettings::PrimaryPasswordGroup);
        settings.setValue(CredentialSettings::PrimaryPasswordKey, true);
    }
    const QByteArray before = m_settings->rawContents();

    PasswordManager store;
    CredentialStore *credentials = store.store();
    // The empty string, an arbitrary word and the generator's own password all fail alike:
    // UnknownVersion, which unlockError maps to Damaged rather than to a wrong password.
    for (const QString &candidate : {QString(), QStringLiteral("anything"), QStringLiteral("Correct Horse 7")}) {
        const int result = credentials->primaryPassword().verify(candidate);
        QCOMPARE(result, int(CredentialCipher::UnknownVersion));
        QCOMPARE(PrimaryPassword::unlockError(result), PrimaryPassword::UnlockError::Damaged);
    }
    QVERIFY(!credentials->primaryPassword().isUnlocked());

    // Even a store that took itself for unlocked never writes a key in the clear.
    credentials->primaryPassword().setUnlocked(true);
    // Forcing the unlocked state skips verify; storing must still return an error, because the
    // flag stands with no key to seal under.
    QVERIFY(credentials->storeLogin(GameName, QStringLiteral("dave"), QStringLiteral("pw-dave")) != 0);
    QVERIFY(credentials->addLogin(QStringLiteral("erin"), QStringLiteral("pw-erin")) != 0);
    const QByteArray raw = m_settings->rawContents();
    QVERIFY(!raw.contains(CredentialSettings::PlainDataKeyKey.toLatin1()));
    QVERIFY(!raw.contains(CredentialSettings::DataKeyLocationKey.toLatin1()));
    // The whole file is unchanged, and with a keyring present no entry was created there either.
    QCOMPARE(raw, before);
    if (keyringPresent()) {
        DataKey none;
        QCOMPARE(SystemKeyring(QStringLiteral("Veltrix GmbH"), GameName).load(&none), SystemKeyring::NotFound);
    }
}

void TestCredentialMigration::earlierLauncherNoteOnce_data()
{
    QTest::addColumn<QString>("primaryPassword");
    QTest::newRow("primary password") << QStringLiteral("Correct Horse 7");
    QTest::newRow("built-in key") << QString();
}

// A version-3 file gives its primary password away; after moving logins kept under one, the
// player is told so once and may change it at once.
void TestCredentialMigration::earlierLauncherNoteOnce()
{
    QFETCH(QString, primaryPassword);
    QVERIFY(writeVersion3Settings(kLogins, primaryPassword));
    const QString noteTitle = interfaceText(TextId::EarlierLaunchersTitle);

    {
        PasswordManager store;
        std::unique_ptr<ModalAnswerer> note;
        int granted = 0;
        // With the built-in key no dialog appears: loadLogins grants access directly, counted by
        // hand, and the answerer is armed to reject any box that shows up.
        if (primaryPassword.isEmpty()) {
            QCOMPARE(store.store()->loadLogins(true), 0);
            ++granted;
            note = std::make_unique<ModalAnswerer>([](QWidget *box) { ModalAnswerer::rejectDialog(box); }, 1000);
        } else {
            // note is captured by reference, so the answerer armed inside this callback outlives
            // it and can be checked afterwards.
            ModalAnswerer enter([&](QWidget *dialog) {
                edit(dialog, "enterEdit")->setText(primaryPassword);
                // Armed now: the note comes once the enter dialog has gone.
                note = std::make_unique<ModalAnswerer>([](QWidget *box) {
                    ModalAnswerer::clickButton(box, interfaceText(TextId::ChangePrimaryPassword));
                });
                ModalAnswerer::clickButton(dialog, interfaceText(TextId::Ok));
            });
            store.requestAccess([&] { ++granted; }, [] {}, false);
            QVERIFY(enter.answered());
        }
        // granted counts grants; exactly one is expected in both rows.
        QCOMPARE(granted, 1);
        QCOMPARE(store.store()->logins(), kLogins);
        QVERIFY(!m_settings->rawContents().contains("d2d773c8732aca927d6983a83a905bb1"));
        if (primaryPassword.isEmpty()) {
            // Waits 1200 ms, beyond the 1000 given to the answerer, and expects no note shown and
            // none due; this row ends here, as there is no password to unlock with later.
            QTest::qWait(1200);
            QVERIFY(!note->answered());
            QVERIFY(!store.store()->version3().earlierLauncherNoteDue());
            return;
        }
        // The note is waited for, then its title and text are compared with the interface texts;
        // once shown it is no longer due.
        QTRY_VERIFY(note->answered());
        QCOMPARE(note->seenTitle(), noteTitle);
        QCOMPARE(note->seenText(), interfaceText(TextId::EarlierLaunchersNote));
        QVERIFY(!store.store()->version3().earlierLauncherNoteDue());
        // "Change Primary Password" opens the dialog that changes it.
        QDialog *manage = store.primaryPasswordDialogs()->managePasswordDialog();
        QTRY_VERIFY(manage->isVisible());
        // Closed so it does not stay open while the later manager asks for the password.
        manage->close();
    }

    // Later unlocks say nothing more.
    PasswordManager later;
    std::unique_ptr<ModalAnswerer> none;
    ModalAnswerer enter([&](QWidget *dialog) {
        edit(dialog, "enterEdit")->setText(primaryPassword);
        none = std::make_unique<ModalAnswerer>([](QWidget *box) { ModalAnswerer::rejectDialog(box); }, 1000);
        ModalAnswerer::clickButton(dialog, interfaceText(TextId::Ok));
    });
    later.requestAccess([] {}, [] {}, false);
    QVERIFY(enter.answered());
    QVERIFY(later.store()->primaryPassword().isUnlocked());
    QTest::qWait(1200);
    QVERIFY(!none->answered());
}

void TestCredentialMigration::unavailableKeyIsNeverReplaced()
{
    {
        PasswordManager store;
        // Saved without a primary password, so the key sits in the keyring or the settings file.
        for (const Login &login : kLogins)
            QCOMPARE(store.store()->addLogin(login.userName, login.password), 0);
    }
    // The key's place answers nothing now (a credential store that is gone, a damaged entry).
    {
        QSettings settings;
        settings.beginGroup(CredentialSettings::DataKeyLocationGroup);
        // The location now names the settings file while both the plain key group there and the
        // keyring entry are deleted, so the named place holds no key.
        settings.setValue(CredentialSettings::DataKeyLocationKey, QStringLiteral("settings"));
        settings.endGroup();
        settings.remove(CredentialSettings::PlainDataKeyGroup);
    }
    SystemKeyring(QStringLiteral("Veltrix GmbH"), GameName).remove();
    const QByteArray before = m_settings->rawContents();
    PasswordManager store;
    // Reading and adding both fail with NoKeySet and the file stays unchanged: no new key is made
    // in its place, which would leave the existing values unreadable.
    QCOMPARE(store.store()->loadLogins(true), int(CredentialCipher::NoKeySet));
    QCOMPARE(store.store()->addLogin(QStringLiteral("dave"), QStringLiteral("pw-dave")), int(CredentialCipher::NoKeySet));
    QCOMPARE(m_settings->rawContents(), before);
}

QTEST_MAIN(TestCredentialMigration)
#include "tst_credentialmigration.moc"
