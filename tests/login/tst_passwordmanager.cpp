/*
 * Tests PasswordManager's handling of saved game logins: its store (logins, primary password,
 * remember flag), its session (a login held after submit until the site's answer), the dialogs it
 * opens, and the page scripts built by LoginForm. init clears the settings before every test and
 * row. CredentialTest helpers such as storedLogins, storedLoginsUnder and storedPasswordValue read
 * or alter the settings apart from any manager. Many tests write with one manager in saveLogins
 * and then create a new one that acts as a later run, so loading from settings is exercised.
 * Dialogs are answered by ModalAnswerer callbacks that click a named button or reject, and record
 * the title and text seen. Operations return 0 on success or a CredentialCipher error value.
 */
#include "credentialtestsupport.h"
#include "login/loginmenuwindow.h"
#include "login/passwordwindow.h"
#include "login/primarypassworddialogs.h"
#include "siterules/loginform.h"
#include "texts/interfacetext.h"

#include "modalanswerer.h"
#include "testsettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QtTest>
#include <memory>

using namespace CredentialTest;

class TestPasswordManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void noSavedData();
    void savedSettingsLayout();
    void rewriteKeepsStoredLogins_data();
    void rewriteKeepsStoredLogins();
    void rewriteRefusesUnreadableLogins_data();
    void rewriteRefusesUnreadableLogins();
    void corruptedStoredValue_data();
    void corruptedStoredValue();
    void damagedArraySizeReadsWhatIsThere_data();
    void damagedArraySizeReadsWhatIsThere();
    void goldenSettingsAreRead();
    void primaryPasswordSurvivesRestart();
    void credentialForReadsStoredLogins_data();
    void credentialForReadsStoredLogins();
    void accessTable_data();
    void accessTable();
    void submitLoginArmsSaveOnlyWhenComplete_data();
    void submitLoginArmsSaveOnlyWhenComplete();
    void storePendingLoginKeepsSavedPassword();
    void takenLoginWithAnotherPassword_data();
    void takenLoginWithAnotherPassword();
    void refusedLoginAsksAndSavesNothing_data();
    void refusedLoginAsksAndSavesNothing();
    void unprotectedKeyIsToldOnce_data();
    void unprotectedKeyIsToldOnce();
    void clearedPendingLoginIsNotStored();
    void removeCredentialRemovesFirstDuplicate();
    void clearAllKeepsFlags();
    void callsAfterWindowIsGoneDoNothing();
    void loginFormScriptEscapes_data();
    void loginFormScriptEscapes();
    void rememberCheckBoxScript();

private:
    std::unique_ptr<TestSettings> m_settings;
};

void TestPasswordManager::initTestCase()
{
    m_settings = std::make_unique<TestSettings>(QStringLiteral("Veltrix GmbH"), QStringLiteral("Corsairgale"));
    prepareProcess();
}

void TestPasswordManager::init()
{
    // Runs before each test function and each data row, so every case starts from empty settings.
    m_settings->clear();
}

void TestPasswordManager::noSavedData()
{
    PasswordManager store;
    // With nothing saved, loading succeeds with no logins and no primary password set. Remembering
    // defaults to on.
    QCOMPARE(store.store()->loadLogins(true), 0);
    QVERIFY(store.store()->logins().isEmpty());
    QVERIFY(!store.store()->primaryPassword().isSet());
    QVERIFY(store.store()->rememberCredentials());
}

void TestPasswordManager::savedSettingsLayout()
{
    PasswordManager store;
    QCOMPARE(store.store()->addLogin(QStringLiteral("alice"), QStringLiteral("Sup3rSecretA")), 0);
    QCOMPARE(store.store()->addLogin(QStringLiteral("bob"), QStringLiteral("Sup3rSecretB")), 0);
    store.store()->primaryPassword().setIsSet(false);
    store.store()->setRememberCredentials(false);

    // Checks the file text for the exact group and key names. Renaming any of them would stop
    // existing settings from being read.
    const QByteArray raw = m_settings->rawContents();
    QVERIFY2(raw.contains("[47e55cef3e9bcfbc9e5a1a1913ac7f98]"), raw.constData());
    // QSettings stores array entries from index 1 in the file and adds a size entry, so the two
    // logins appear as 1 and 2 with size=2.
    QVERIFY(raw.contains("Corsairgale\\1\\d0525454ed00ce80acfb8168b32bed27=alice"));
    QVERIFY(raw.contains("Corsairgale\\2\\d0525454ed00ce80acfb8168b32bed27=bob"));
    QVERIFY(raw.contains("Corsairgale\\1\\ded81eab7c88d4f439997a6e0b19d928="));
    QVERIFY(raw.contains("Corsairgale\\size=2"));
    // Version 4: no verifier; without a primary password and without a system credential store
    // the data key is kept in the settings, and the location says so.
    QVERIFY(!raw.contains("[d2d773c8732aca927d6983a83a905bb1]"));
    QVERIFY(raw.contains("[179a37358c6ecfe21f0bfe037fa1ad69]\n179a37358c6ecfe21f0bfe037fa1ad69=settings"));
    QVERIFY(raw.contains("[54284cf8363bf0b75d9ecedb108b843f]\n54284cf8363bf0b75d9ecedb108b843f="));
    QVERIFY(!raw.contains("[3469e2f863fdaad45a96798b656130ea]"));
    QVERIFY(raw.contains("[d65e204ad1ec56b251caae17d0c441a9]\nd65e204ad1ec56b251caae17d0c441a9=false"));
    QVERIFY(raw.contains("[eecac6a0f98cceda7c99dd5e6d0b855f]\neecac6a0f98cceda7c99dd5e6d0b855f=false"));
    // Neither plaintext password appears anywhere in the file.
    QVERIFY(!raw.contains("Sup3rSecret"));
    QVERIFY(!raw.contains("ENCRYPTKEY"));

    // Version byte, nonce, the sealed UTF-8 password and its tag.
    const QByteArray value = QByteArray::fromBase64(storedPasswordValue(0).toLatin1());
    QCOMPARE(value.at(0), char(0x04));
    // For "Sup3rSecretA" (12 characters): 1 + 24 + 12 + 16 = 53 bytes. The sealed text is exactly
    // as long as the password.
    QCOMPARE(value.size(), 1 + 24 + int(qstrlen("Sup3rSecretA")) + 16);
    const QList<Login> expected{{QStringLiteral("alice"), QStringLiteral("Sup3rSecretA")},
                                     {QStringLiteral("bob"), QStringLiteral("Sup3rSecretB")}};
    // storedLogins decrypts from the settings on its own, so this confirms the values round-trip.
    QCOMPARE(storedLogins(), expected);
}

namespace {
// The baseline pair of logins that most tests save before starting a fresh manager.
const QList<Login> kSaved{{QStringLiteral("alice"), QStringLiteral("pw-alice")},
                               {QStringLiteral("bob"), QStringLiteral("pw-bob")}};

// Writes through a manager of its own that is destroyed on return. The next PasswordManager
// therefore sees only what reached the settings.
void saveLogins(const QList<Login> &logins, const QString &primaryPassword = QString())
{
    PasswordManager writer;
    for (const Login &pair : logins)
        QCOMPARE(writer.store()->addLogin(pair.userName, pair.password), 0);
    if (!primaryPassword.isEmpty()) {
        // set() seals the logins under the primary password, and setIsSet(true) records that one
        // is in use.
        QCOMPARE(writer.store()->primaryPassword().set(primaryPassword), 0);
        writer.store()->primaryPassword().setIsSet(true);
    }
}

// Runs one of the operations that rewrite the stored logins.
int runRewrite(PasswordManager &store, const QString &operation)
{
    // The pending-login path has to submit first; storePendingLogin then saves what was submitted.
    if (operation == QLatin1String("storePendingLogin")) {
        store.submitLogin(QStringLiteral("carol"), QStringLiteral("pw-carol"));
        return store.session()->storePendingLogin(GameName);
    }
    if (operation == QLatin1String("addLogin"))
        return store.store()->addLogin(QStringLiteral("carol"), QStringLiteral("pw-carol"));
    if (operation == QLatin1String("removeLogin"))
        return store.store()->removeLogin(QStringLiteral("bob"));
    if (operation == QLatin1String("setPrimaryPassword"))
        return store.store()->primaryPassword().set(QStringLiteral("new primary"));
    if (operation == QLatin1String("restoreDefaultKey"))
        return store.store()->primaryPassword().restoreDefaultKey();
    // An unknown operation name returns -1, which fails the caller's comparison against 0 or
    // NoKeySet.
    return -1;
}
} // namespace

void TestPasswordManager::rewriteKeepsStoredLogins_data()
{
    QTest::addColumn<QString>("operation");
    // True only where the logins end up sealed under "new primary" and must be read with it.
    QTest::addColumn<bool>("newKey");
    QTest::addColumn<QList<Login>>("expected");
    const Login carol(QStringLiteral("carol"), QStringLiteral("pw-carol"));
    QTest::newRow("storePendingLogin") << "storePendingLogin" << false << (kSaved + QList<Login>{carol});
    QTest::newRow("addLogin") << "addLogin" << false << (kSaved + QList<Login>{carol});
    // Removing "bob" leaves only "alice".
    QTest::newRow("removeLogin") << "removeLogin" << false << kSaved.mid(0, 1);
    QTest::newRow("setPrimaryPassword") << "setPrimaryPassword" << true << kSaved;
    QTest::newRow("restoreDefaultKey") << "restoreDefaultKey" << false << kSaved;
}

void TestPasswordManager::rewriteKeepsStoredLogins()
{
    QFETCH(QString, operation);
    QFETCH(bool, newKey);
    QFETCH(QList<Login>, expected);
    saveLogins(kSaved);

    PasswordManager store;  // a new run: nothing loaded yet
    QCOMPARE(runRewrite(store, operation), 0);
    QCOMPARE(newKey ? storedLoginsUnder(QStringLiteral("new primary")) : storedLogins(), expected);
}

void TestPasswordManager::rewriteRefusesUnreadableLogins_data()
{
    QTest::addColumn<QString>("operation");
    for (const char *op : {"storePendingLogin", "addLogin", "removeLogin", "setPrimaryPassword",
                           "restoreDefaultKey"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

void TestPasswordManager::rewriteRefusesUnreadableLogins()
{
    QFETCH(QString, operation);
    // The logins are sealed under "old primary", which the next manager is never given.
    saveLogins(kSaved, QStringLiteral("old primary"));
    const QByteArray before = m_settings->rawContents();

    PasswordManager store;  // a new run that has not been given the primary password
    // Every rewrite is refused with NoKeySet. The settings then stay byte-identical, and the
    // logins are still readable with the old primary password.
    QCOMPARE(runRewrite(store, operation), int(CredentialCipher::NoKeySet));
    QCOMPARE(m_settings->rawContents(), before);
    QCOMPARE(storedLoginsUnder(QStringLiteral("old primary")), kSaved);
}

void TestPasswordManager::corruptedStoredValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("error");
    QString truncated = QString();
    {
        CredentialCipher cipher;
        cipher.setKey(CredentialKeyManager::defaultKey());
        cipher.setCompressionMode(CredentialCipher::Always);
        cipher.setProtectionMode(CredentialCipher::Hash);
        // Real sealed text for "pw-bob" under the default key, cut to 15 bytes. Its version is
        // therefore recognised, but the check over its contents fails.
        truncated = QString::fromLatin1(cipher.encryptBytes("pw-bob").left(15).toBase64());
    }
    // Values that cannot be decoded or that are too short are both reported as UnknownVersion, not
    // as an integrity failure.
    QTest::newRow("not base64") << QStringLiteral("!!not a cipher text!!") << int(CredentialCipher::UnknownVersion);
    QTest::newRow("too short") << QStringLiteral("AwU=") << int(CredentialCipher::UnknownVersion);
    QTest::newRow("truncated") << truncated << int(CredentialCipher::IntegrityFailed);
    QTest::newRow("wrong version") << QStringLiteral("BwUAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=")
                                   << int(CredentialCipher::UnknownVersion);
}

void TestPasswordManager::corruptedStoredValue()
{
    QFETCH(QString, value);
    QFETCH(int, error);
    const QList<Login> logins = kSaved + QList<Login>{{QStringLiteral("carol"), QStringLiteral("pw-carol")}};
    saveLogins(logins);
    // Only the middle entry, bob's, is damaged; alice's and carol's values are kept for
    // comparison.
    setStoredPasswordValue(1, value);
    const QString aliceValue = storedPasswordValue(0);
    const QString carolValue = storedPasswordValue(2);

    PasswordManager store;
    // The load error box is acknowledged with OK.
    ModalAnswerer answer([](QWidget *box) { ModalAnswerer::clickButton(box, QStringLiteral("OK")); });
    store.openPasswordWindow();
    QVERIFY(answer.answered());
    QCOMPARE(answer.seenTitle(), interfaceText(67));
    QCOMPARE(answer.seenText(), QStringLiteral("Error loading credentials. Please clear all your credentials and try again."));
    // After the error is acknowledged, the password window stays open.
    QVERIFY(store.passwordWindow()->isVisible());
    store.passwordWindow()->close();

    // Nothing that could not be read is rewritten, and the readable logins stay as they were.
    QCOMPARE(store.store()->addLogin(QStringLiteral("dave"), QStringLiteral("pw-dave")), error);
    QCOMPARE(store.store()->removeLogin(QStringLiteral("alice")), error);
    QCOMPARE(storedPasswordValue(0), aliceValue);
    QCOMPARE(storedPasswordValue(1), value);
    QCOMPARE(storedPasswordValue(2), carolValue);
    QCOMPARE(storedLogins().size(), 3);
}

void TestPasswordManager::damagedArraySizeReadsWhatIsThere_data()
{
    QTest::addColumn<QVariant>("size");
    QTest::addColumn<int>("read");
    // The stored size is bounded by the entries actually present. A larger, negative or
    // non-numeric size reads all three, a smaller one reads that many, and zero reads none.
    QTest::newRow("as written") << QVariant(3) << 3;
    QTest::newRow("huge") << QVariant(2147483647) << 3;
    QTest::newRow("one more than there is") << QVariant(4) << 3;
    QTest::newRow("negative") << QVariant(-5) << 3;
    QTest::newRow("not a number") << QVariant(QStringLiteral("lots")) << 3;
    QTest::newRow("smaller") << QVariant(2) << 2;
    QTest::newRow("zero") << QVariant(0) << 0;
}

void TestPasswordManager::damagedArraySizeReadsWhatIsThere()
{
    QFETCH(QVariant, size);
    QFETCH(int, read);
    const QList<Login> logins = kSaved + QList<Login>{{QStringLiteral("carol"), QStringLiteral("pw-carol")}};
    saveLogins(logins);
    {
        QSettings settings;
        // Overwrites the array's size entry directly, at the group/game/size path that QSettings
        // arrays use.
        settings.setValue(CredentialSettings::CredentialsGroup + QLatin1Char('/') + GameName + QStringLiteral("/size"), size);
    }

    PasswordManager store;
    QCOMPARE(store.store()->loadLogins(true), 0);
    QCOMPARE(store.store()->logins(), logins.mid(0, read));
    // Both forms of loadLogins yield the same count.
    QCOMPARE(store.store()->loadLogins(false), 0);
    QCOMPARE(store.store()->logins().size(), read);
}

void TestPasswordManager::goldenSettingsAreRead()
{
    // Verifier and password made by tests/credentials/golden/make_vectors.py for the primary
    // password "Correct Horse 7" (key 0x90F5C7C94080B18D).
    {
        QSettings settings;
        settings.beginGroup(CredentialSettings::CredentialsGroup);
        // Uses the same layout the manager writes: a one-entry array under the credentials group,
        // plus the verifier under its own group.
        settings.beginWriteArray(GameName, 1);
        settings.setArrayIndex(0);
        settings.setValue(CredentialSettings::UserNameKey, QStringLiteral("alice"));
        settings.setValue(CredentialSettings::PasswordKey,
                          QStringLiteral("AwWOxbbdUdCg/IFBxwKER40uA7582ahvmgqASROYeXOtdNRX1ZVXSL/m"));
        settings.endArray();
        settings.endGroup();
        settings.beginGroup(CredentialSettings::VerifierGroup);
        settings.setValue(CredentialSettings::VerifierKey,
                          QStringLiteral("AwUqE2zvwKpTKFLdFgBGFEJJ6N33lvo9yFjfFkx/Q/cMFpcuX2kt7hubnC6h"));
    }
    PasswordManager store;
    // Verification is exact: the same phrase in lower case fails the integrity check.
    QCOMPARE(store.store()->primaryPassword().verify(QStringLiteral("correct horse 7")),
             int(CredentialCipher::IntegrityFailed));
    QCOMPARE(store.store()->primaryPassword().verify(QStringLiteral("Correct Horse 7")), 0);
    // After a successful verify, the logins are available without a separate loadLogins call.
    QCOMPARE(store.store()->logins(), (QList<Login>{{QStringLiteral("alice"), QStringLiteral("hunter2")}}));
}

void TestPasswordManager::primaryPasswordSurvivesRestart()
{
    {
        PasswordManager first;
        QCOMPARE(first.store()->addLogin(QStringLiteral("alice"), QStringLiteral("pw-alice")), 0);
        QCOMPARE(first.store()->primaryPassword().set(QStringLiteral("primary!")), 0);
        first.store()->primaryPassword().setIsSet(true);
    }
    // With no key, storedLogins puts "<error N>" where the password would be, N being NoKeySet.
    QCOMPARE(storedLogins().value(0).password,
             QStringLiteral("<error %1>").arg(int(CredentialCipher::NoKeySet)));

    RecordingStore second;
    QVERIFY(second.store()->primaryPassword().isSet());
    // The second run knows a primary password exists but has not been given it.
    QVERIFY(!second.store()->primaryPassword().isUnlocked());
    QCOMPARE(second.store()->loadLogins(true), int(CredentialCipher::NoKeySet));
    // Saving anything before the primary password is entered is refused.
    QCOMPARE(second.store()->addLogin(QStringLiteral("mallory"), QStringLiteral("x")), int(CredentialCipher::NoKeySet));
    QCOMPARE(second.store()->primaryPassword().verify(QStringLiteral("wrong")), int(CredentialCipher::IntegrityFailed));
    QCOMPARE(second.store()->primaryPassword().verify(QStringLiteral("primary!")), 0);
    // Once verified, the saved login decrypts, and a new login is sealed under the same primary
    // password.
    QCOMPARE(second.store()->logins(), (QList<Login>{{QStringLiteral("alice"), QStringLiteral("pw-alice")}}));
    QCOMPARE(second.store()->addLogin(QStringLiteral("bob"), QStringLiteral("pw-bob")), 0);
    QCOMPARE(storedLoginsUnder(QStringLiteral("primary!")),
             (QList<Login>{{QStringLiteral("alice"), QStringLiteral("pw-alice")},
                                {QStringLiteral("bob"), QStringLiteral("pw-bob")}}));
}

void TestPasswordManager::credentialForReadsStoredLogins_data()
{
    QTest::addColumn<QString>("primaryPassword");
    QTest::addColumn<bool>("unlock");
    QTest::addColumn<QString>("expected");
    // With no primary password, the default key reads the login without any unlock.
    QTest::newRow("default key") << QString() << false << "pw-bob";
    QTest::newRow("primary password entered") << "primary!" << true << "pw-bob";
    // If the primary password was never entered, the name is still returned but the password comes
    // back empty.
    QTest::newRow("primary password not entered") << "primary!" << false << "";
}

void TestPasswordManager::credentialForReadsStoredLogins()
{
    QFETCH(QString, primaryPassword);
    QFETCH(bool, unlock);
    QFETCH(QString, expected);
    saveLogins(kSaved, primaryPassword);

    PasswordManager store;  // a new run: the page asks before anything was loaded
    if (unlock) {
        QCOMPARE(store.store()->primaryPassword().verify(primaryPassword), 0);
        // Both the verify and setUnlocked are needed before loginFor can read.
        store.store()->primaryPassword().setUnlocked(true);
    }
    const Login pair = store.loginFor(GameName, QStringLiteral("bob"));
    QCOMPARE(pair.userName, QStringLiteral("bob"));
    QCOMPARE(pair.password, expected);
    // An unknown name gives an empty password.
    QCOMPARE(store.loginFor(GameName, QStringLiteral("nobody")).password, QString());
}

void TestPasswordManager::accessTable_data()
{
    QTest::addColumn<bool>("hasPrimary");
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<bool>("skipFirstUsePrompt");
    QTest::addColumn<bool>("savedLogin");
    QTest::addColumn<QString>("dialogTitle");  // empty: no dialog
    QTest::addColumn<QString>("answer");       // the button clicked in it
    QTest::addColumn<int>("granted");
    QTest::newRow("primary, locked") << true << false << false << true << "Password Required" << "Cancel" << 0;
    // skipFirstUsePrompt does not skip the primary password dialog.
    QTest::newRow("primary, locked, skip") << true << false << true << true << "Password Required" << "Cancel" << 0;
    QTest::newRow("primary, unlocked") << true << true << false << true << "" << "" << 1;
    QTest::newRow("primary, unlocked, skip") << true << true << true << true << "" << "" << 1;
    // Only first use, with no primary password and no saved login, asks whether to remember;
    // answering Save grants access.
    QTest::newRow("no primary, first use") << false << false << false << false << "Remember My Credentials"
                                           << "Save" << 1;
    QTest::newRow("no primary, saved login") << false << false << false << true << "" << "" << 1;
    QTest::newRow("no primary, skip") << false << false << true << false << "" << "" << 1;
    QTest::newRow("no primary, unlocked, skip") << false << true << true << false << "" << "" << 1;
}

void TestPasswordManager::accessTable()
{
    QFETCH(bool, hasPrimary);
    QFETCH(bool, unlocked);
    QFETCH(bool, skipFirstUsePrompt);
    QFETCH(bool, savedLogin);
    QFETCH(QString, dialogTitle);
    QFETCH(QString, answer);
    QFETCH(int, granted);
    if (savedLogin)
        saveLogins(kSaved, hasPrimary ? QStringLiteral("primary") : QString());
    PasswordManager store;
    // The flags are set directly after construction, overriding what the saved settings imply.
    store.store()->primaryPassword().setIsSet(hasPrimary);
    store.store()->primaryPassword().setUnlocked(unlocked);

    int grantedCount = 0;
    int cancelCount = 0;
    // A dialog blocks requestAccess until this answers it; without one nothing waits.
    ModalAnswerer answerer([answer](QWidget *w) {
        // If the named button is missing, the dialog is rejected, so requestAccess never waits
        // forever.
        if (!ModalAnswerer::clickButton(w, answer))
            ModalAnswerer::rejectDialog(w);
    });
    store.requestAccess([&] { ++grantedCount; }, [&] { ++cancelCount; }, skipFirstUsePrompt);
    QCOMPARE(answerer.answered(), !dialogTitle.isEmpty());
    QCOMPARE(answerer.seenTitle(), dialogTitle);
    QCOMPARE(grantedCount, granted);
    // No row in the table reaches the cancel callback.
    QCOMPARE(cancelCount, 0);
}

void TestPasswordManager::submitLoginArmsSaveOnlyWhenComplete_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("checkBoxSeen");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("armed");
    // A save is armed only with a non-empty user and password, the check box seen, and remembering
    // on. Failing any one of these leaves nothing pending.
    QTest::newRow("complete") << "carol" << "pw" << true << true << true;
    QTest::newRow("empty user") << "" << "pw" << true << true << false;
    QTest::newRow("empty password") << "carol" << "" << true << true << false;
    QTest::newRow("no check box") << "carol" << "pw" << false << true << false;
    QTest::newRow("remember off") << "carol" << "pw" << true << false << false;
}

void TestPasswordManager::submitLoginArmsSaveOnlyWhenComplete()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, checkBoxSeen);
    QFETCH(bool, remember);
    QFETCH(bool, armed);
    saveLogins(kSaved);  // a saved login: the first-use prompt is skipped
    PasswordManager store;
    store.session()->setRememberCheckBoxSeen(checkBoxSeen);
    store.store()->setRememberCredentials(remember);
    store.submitLogin(user, password);
    QCOMPARE(store.session()->isLoginSavePending(), armed);
    if (armed) {
        QCOMPARE(store.session()->storePendingLogin(GameName), 0);
        // A stored pending login is appended after the saved ones.
        QCOMPARE(storedLogins().last(), Login(user, password));
    }
}

void TestPasswordManager::storePendingLoginKeepsSavedPassword()
{
    saveLogins(kSaved);
    PasswordManager store;
    store.submitLogin(QStringLiteral("bob"), QStringLiteral("changed"));
    // Storing the pending login directly does not replace bob's saved password with the submitted
    // one.
    QCOMPARE(store.session()->storePendingLogin(GameName), 0);
    QCOMPARE(storedLogins(), kSaved);
}

void TestPasswordManager::takenLoginWithAnotherPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("answer"); // empty: no question expected
    QTest::addColumn<QString>("savedAfter");
    QTest::newRow("same password: nothing asked") << "pw-bob" << "" << "pw-bob";
    QTest::newRow("update") << "new-bob" << "Update" << "new-bob";
    QTest::newRow("keep the saved one") << "new-bob" << "Keep the Saved One" << "pw-bob";
    QTest::newRow("escape keeps the saved one") << "new-bob" << "<Esc>" << "pw-bob";
}

void TestPasswordManager::takenLoginWithAnotherPassword()
{
    QFETCH(QString, password);
    QFETCH(QString, answer);
    QFETCH(QString, savedAfter);
    saveLogins(kSaved);
    PasswordManager store;
    // Marking the note as shown makes the update question the only dialog that can appear.
    store.store()->setUnprotectedKeyNoteShown();
    store.session()->setRememberCheckBoxSeen(true);
    ModalAnswerer question([answer](QWidget *box) {
        if (answer == QLatin1String("<Esc>"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (!ModalAnswerer::clickButton(box, answer))
            ModalAnswerer::rejectDialog(box);
    }, answer.isEmpty() ? 1000 : 10000);
    store.submitLogin(QStringLiteral("bob"), password);
    // Reaching the site's internal page is what completes the pending login, and asks about the
    // changed password if needed.
    store.pageAddressChanged(internalGamePage());
    QCOMPARE(question.answered(), !answer.isEmpty());
    if (question.answered()) {
        QCOMPARE(question.seenTitle(), interfaceText(TextId::UpdatePasswordTitle));
        QCOMPARE(question.seenText(), interfaceText(TextId::UpdatePasswordQuestion).arg(QStringLiteral("bob")));
    }
    // Alice untouched, bob in his place with the password the player chose.
    QCOMPARE(storedLogins(), (QList<Login>{kSaved.at(0), {QStringLiteral("bob"), savedAfter}}));
    // Whatever the answer, the pending login is cleared.
    QVERIFY(!store.session()->hasPendingLogin());
}

void TestPasswordManager::refusedLoginAsksAndSavesNothing_data()
{
    QTest::addColumn<bool>("firstLogin");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QUrl>("next");
    // The first save's question and the update question both wait for the site's answer.
    QTest::newRow("first login, login page again") << true << "carol" << gameLoginPage();
    // Neither a data URL nor a foreign host with the internal action counts as the game's internal
    // page.
    QTest::newRow("first login, error page") << true << "carol" << QUrl(QStringLiteral("data:text/html,internalStart"));
    QTest::newRow("saved name, login page again") << false << "bob" << gameLoginPage();
    QTest::newRow("new name, foreign internal page") << false << "carol"
                                                     << QUrl(QStringLiteral("https://evil.example/?action=internalStart"));
}

void TestPasswordManager::refusedLoginAsksAndSavesNothing()
{
    QFETCH(bool, firstLogin);
    QFETCH(QString, userName);
    QFETCH(QUrl, next);
    if (!firstLogin)
        saveLogins(kSaved);
    const QByteArray before = m_settings->rawContents();
    PasswordManager store;
    store.session()->setRememberCheckBoxSeen(true);
    ModalAnswerer nothing([](QWidget *box) { ModalAnswerer::rejectDialog(box); }, 1000);
    store.submitLogin(userName, QStringLiteral("wrong"));
    store.pageAddressChanged(next);
    // The site's internal page after that is not this login's answer.
    store.pageAddressChanged(internalGamePage());
    QTest::qWait(100);
    QVERIFY(!nothing.answered());
    QVERIFY(!store.session()->hasPendingLogin());
    // Nothing was written: the settings are byte-identical to before the submit.
    QCOMPARE(m_settings->rawContents(), before);
}

void TestPasswordManager::unprotectedKeyIsToldOnce_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("primarySet");
    QTest::newRow("close") << "Close" << false;
    QTest::newRow("set a primary password") << "Set Primary Password" << true;
}

void TestPasswordManager::unprotectedKeyIsToldOnce()
{
    QFETCH(QString, answer);
    QFETCH(bool, primarySet);
    PasswordManager store;
    store.session()->setRememberCheckBoxSeen(true);
    // The tests have no system credential store: the first save puts the key into the settings.
    // The offer before it has just spoken of protecting the logins, so no second box follows it.
    int boxes = 0;
    ModalAnswerer firstSave([&boxes](QWidget *box) {
        ++boxes;
        QVERIFY(ModalAnswerer::clickButton(box, QStringLiteral("Save")));
    });
    store.submitLogin(QStringLiteral("carol"), QStringLiteral("pw-carol"));
    store.pageAddressChanged(internalGamePage());
    // The first save asks once, with a Save button.
    QVERIFY(firstSave.answered());
    {
        // For half a second, any further box is counted and rejected; the count must stay at 1.
        ModalAnswerer nothingYet([&boxes](QWidget *box) {
            ++boxes;
            ModalAnswerer::rejectDialog(box);
        }, 1000);
        QTest::qWait(500);
        QCOMPARE(boxes, 1);
    }
    QCOMPARE(storedLogins(), (QList<Login>{{QStringLiteral("carol"), QStringLiteral("pw-carol")}}));
    // The note is still due, to be shown at the next save.
    QVERIFY(store.store()->unprotectedKeyNoteDue());

    // The next save tells it.
    std::unique_ptr<ModalAnswerer> setDialog;
    ModalAnswerer note([&](QWidget *noteBox) {
        if (primarySet) {
            // Created inside the note's handler before its button is clicked, so it is ready when
            // choosing to set a primary password opens the set dialog.
            setDialog = std::make_unique<ModalAnswerer>([](QWidget *d) {
                // edit() finds the dialog's line edits by object name; both fields get "p" so they
                // match.
                edit(d, "setNewEdit")->setText(QStringLiteral("p"));
                edit(d, "setConfirmEdit")->setText(QStringLiteral("p"));
                ModalAnswerer::clickButton(d, QStringLiteral("Set"));
            });
        }
        QVERIFY(ModalAnswerer::clickButton(noteBox, answer));
    });
    store.submitLogin(QStringLiteral("dave"), QStringLiteral("pw-dave"));
    store.pageAddressChanged(internalGamePage());
    QTRY_VERIFY(note.answered());
    QCOMPARE(note.seenTitle(), interfaceText(TextId::UnprotectedKeyTitle));
    QCOMPARE(note.seenText(), interfaceText(TextId::UnprotectedKeyNote));
    if (primarySet)
        QTRY_VERIFY(setDialog->answered());
    QCOMPARE(store.store()->primaryPassword().isSet(), primarySet);
    const QList<Login> saved{{QStringLiteral("carol"), QStringLiteral("pw-carol")},
                             {QStringLiteral("dave"), QStringLiteral("pw-dave")}};
    // If a primary password was set, the logins are now sealed under "p".
    QCOMPARE(primarySet ? storedLoginsUnder(QStringLiteral("p")) : storedLogins(), saved);

    // Told once: neither the next save nor a later start tells again.
    PasswordManager later;
    later.session()->setRememberCheckBoxSeen(true);
    // Unlocked up front, so the later save does not stop to ask for the primary password.
    later.store()->primaryPassword().setUnlocked(true);
    if (primarySet)
        QCOMPARE(later.store()->primaryPassword().verify(QStringLiteral("p")), 0);
    ModalAnswerer none([](QWidget *d) { ModalAnswerer::rejectDialog(d); }, 1000);
    later.submitLogin(QStringLiteral("erin"), QStringLiteral("pw-erin"));
    later.pageAddressChanged(internalGamePage());
    QTest::qWait(300);
    QVERIFY(!none.answered());
    // The third save went through without any box, and the note is no longer due.
    QCOMPARE(later.store()->storedLoginCount(), 3);
    QVERIFY(!later.store()->unprotectedKeyNoteDue());
}

void TestPasswordManager::clearedPendingLoginIsNotStored()
{
    saveLogins(kSaved);
    PasswordManager store;
    store.submitLogin(QStringLiteral("carol"), QStringLiteral("pw-carol"));
    // The credentials editor rewrites the logins between the submit and the internal page.
    QCOMPARE(store.store()->removeLogin(QStringLiteral("bob")), 0);
    QCOMPARE(store.session()->storePendingLogin(GameName), 0);
    // Carol was dropped: a pending login is not stored after the logins were rewritten in between.
    QCOMPARE(storedLogins(), kSaved.mid(0, 1));
}

void TestPasswordManager::removeCredentialRemovesFirstDuplicate()
{
    PasswordManager store;
    QCOMPARE(store.store()->addLogin(QStringLiteral("alice"), QStringLiteral("first")), 0);
    QCOMPARE(store.store()->addLogin(QStringLiteral("bob"), QStringLiteral("pw-bob")), 0);
    QCOMPARE(store.store()->addLogin(QStringLiteral("alice"), QStringLiteral("second")), 0);
    Login pair(QStringLiteral("alice"), QString());
    // With duplicate names, findLogin returns the first entry.
    QVERIFY(store.store()->findLogin(GameName, pair));
    QCOMPARE(pair.password, QStringLiteral("first"));
    // Removes only the first "alice". Removing a name that is not there still returns 0.
    QCOMPARE(store.store()->removeLogin(QStringLiteral("alice")), 0);
    QCOMPARE(store.store()->removeLogin(QStringLiteral("nobody")), 0);
    QCOMPARE(storedLogins(),
             (QList<Login>{{QStringLiteral("bob"), QStringLiteral("pw-bob")},
                                {QStringLiteral("alice"), QStringLiteral("second")}}));
    QCOMPARE(store.loginFor(GameName, QStringLiteral("alice")).password, QStringLiteral("second"));
    // For an unknown name, loginFor returns that name with an empty password.
    QCOMPARE(store.loginFor(GameName, QStringLiteral("nobody")), Login(QStringLiteral("nobody"), QString()));
}

void TestPasswordManager::clearAllKeepsFlags()
{
    saveLogins(kSaved);
    PasswordManager store;
    store.store()->primaryPassword().setIsSet(true);
    store.store()->setRememberCredentials(false);
    // Clearing removes the logins but keeps the primary password flag and the remember flag.
    store.store()->clearAllLogins();
    QVERIFY(store.store()->logins().isEmpty());
    QVERIFY(store.store()->primaryPassword().isSet());
    QVERIFY(!store.store()->rememberCredentials());
    const QByteArray raw = m_settings->rawContents();
    // Both groups are gone from the file after the clear.
    QVERIFY(!raw.contains("47e55cef3e9bcfbc9e5a1a1913ac7f98"));
    QVERIFY(!raw.contains("d2d773c8732aca927d6983a83a905bb1"));
}

void TestPasswordManager::callsAfterWindowIsGoneDoNothing()
{
    {
        QSettings settings;
        // Three keys are seeded beside userId; after attachToWindow only userId is left.
        settings.setValue(QStringLiteral("dfcbee6a9678fe405c439d5b6d978282"), 1);
        settings.setValue(QStringLiteral("270143ebcd70e579a9bea841ed0e7b0b"), 2);
        settings.setValue(QStringLiteral("vdLOkFC89J"), 3);
        settings.setValue(QStringLiteral("userId"), QStringLiteral("kept"));
    }
    auto store = std::make_unique<PasswordManager>();
    auto *window = new QWidget;
    store->attachToWindow(window);
    // The login menu, the password window and the enter-password dialog are all created as
    // children of the attached window.
    QCOMPARE(store->window(), window);
    QCOMPARE(store->loginMenu()->parentWidget(), window);
    QCOMPARE(store->passwordWindow()->parentWidget(), window);
    QVERIFY(store->passwordWindow()->windowFlags().testFlag(Qt::Dialog));
    QCOMPARE(store->primaryPasswordDialogs()->enterPasswordDialog()->parentWidget(), window);
    QSettings settings;
    QCOMPARE(settings.allKeys(), QStringList{QStringLiteral("userId")});

    saveLogins(kSaved);
    // Deleting the window clears the manager's pointers to the window, the login menu, the
    // password window and the set-password dialog.
    delete window;
    QVERIFY(!store->window());
    QVERIFY(!store->loginMenu());
    QVERIFY(!store->passwordWindow());
    QVERIFY(!store->primaryPasswordDialogs()->setPasswordDialog());

    // Nothing may open: every call below would block in a dialog that this answerer records.
    ModalAnswerer noDialog([](QWidget *w) { ModalAnswerer::rejectDialog(w); });
    store->showLoginMenu(100, 200, 150);
    store->showPasswordWindow();
    store->openPasswordWindow();
    store->showPrimaryPasswordSettings();
    store->store()->primaryPassword().setIsSet(true);
    store->showPrimaryPasswordSettings();
    store->requestAccess([] {}, [] {}, false);
    store->store()->primaryPassword().setIsSet(false);
    store->requestAccess([] {}, [] {}, false);
    store->fillLoginForm(QStringLiteral("alice"), QStringLiteral("pw-alice"));
    store->setPageRememberCheckBox(true);
    // Looking up a login still works with no window.
    QCOMPARE(store->loginFor(GameName, QStringLiteral("alice")).userName, QStringLiteral("alice"));
    QVERIFY(!noDialog.answered());
    // The manager is destroyed explicitly, after its window.
    store.reset();
}

void TestPasswordManager::loginFormScriptEscapes_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "alice" << "hunter2";
    // The rows cover quotes, backslashes, a closing script tag, line breaks including U+2028 and
    // U+2029, and non-ASCII text.
    QTest::newRow("quotes") << "a\"lice'" << "\"); alert(1); (\"";
    QTest::newRow("backslash") << "a\\" << "\\\");x=(\"";
    QTest::newRow("script end") << "</script><script>alert(1)</script>" << "<!--";
    QTest::newRow("line breaks") << QString("a\nb\rc") << (QString("p") + QChar(0x2028) + "q" + QChar(0x2029));
    QTest::newRow("unicode") << "Jürgen ✓" << "pässwörd";
}

void TestPasswordManager::loginFormScriptEscapes()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    const QString script = LoginForm::fillScript(user, password);
    const QString head = QStringLiteral("$('#vxgcl_login_form_username').val(");
    const QString middle = QStringLiteral("); $('#vxgcl_login_form_password').val(");
    QVERIFY(script.startsWith(head));
    QVERIFY(script.endsWith(QStringLiteral(");")));
    // With no '<' in the output, "</script>" or "<!--" in a value cannot end or alter an enclosing
    // HTML script block.
    QVERIFY(!script.contains(QLatin1Char('<')));
    QVERIFY(!script.contains(QLatin1Char('\n')));
    // U+2028 and U+2029 end a line inside older JavaScript string literals, so they must not
    // appear raw.
    QVERIFY(!script.contains(QChar(0x2028)));
    QVERIFY(!script.contains(QChar(0x2029)));
    // Both arguments are string literals that read back as the original values.
    const int split = script.indexOf(middle);
    QVERIFY(split > 0);
    const QString first = script.mid(head.size(), split - head.size());
    // The final 2 characters removed are the closing ");".
    const QString second = script.mid(split + middle.size(), script.size() - split - middle.size() - 2);
    QJsonParseError error;
    // Wrapping both arguments in a JSON array checks that each one is a valid double-quoted string
    // literal that decodes back to the original value.
    const QJsonArray values = QJsonDocument::fromJson(QStringLiteral("[%1,%2]").arg(first, second).toUtf8(), &error).array();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(values.at(0).toString(), user);
    QCOMPARE(values.at(1).toString(), password);
    QVERIFY(first.startsWith(QLatin1Char('"')) && first.endsWith(QLatin1Char('"')));
}

void TestPasswordManager::rememberCheckBoxScript()
{
    QCOMPARE(LoginForm::rememberMeScript(true),
             QStringLiteral("$('.vxgcl_remember_me_checkbox').attr('checked', true);"));
    QCOMPARE(LoginForm::rememberMeScript(false),
             QStringLiteral("$('.vxgcl_remember_me_checkbox').attr('checked', false);"));
    // RecordingStore keeps each page script instead of running it.
    RecordingStore store;
    store.setPageRememberCheckBox(false);
    store.fillLoginForm(QStringLiteral("a"), QStringLiteral("b"));
    // The scripts are recorded in call order: the remember-me script first, then the fill script.
    QCOMPARE(store.scripts, (QStringList{LoginForm::rememberMeScript(false),
                                         LoginForm::fillScript(QStringLiteral("a"), QStringLiteral("b"))}));
}

QTEST_MAIN(TestPasswordManager)
#include "tst_passwordmanager.moc"
