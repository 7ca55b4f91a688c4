/*
 * Tests LoginSession and CredentialStore together without any widget or web page, against real
 * QSettings under a test-only organisation and application name. Each test builds a fresh
 * CredentialStore for one owner, wraps it in a LoginSession and drives the session through a
 * login's steps. A submitted login is held only when it wants saving, and an internal page on the
 * same page object, before the answer timeout, takes it as pending. The pending login is then
 * matched against, stored into or updated in the saved logins. init wipes the settings before
 * every case, and later CredentialStore instances read back what earlier ones wrote.
 */
#include "config/settingskeys.h"
#include "credentials/credentialstore.h"
#include "credentials/datakeyvault.h"
#include "credentials/loginsession.h"

#include <QSettings>
#include <QtTest>
#include <memory>

// The login flow's rules on the saved logins' core alone: real settings in the test's private
// folders, no widgets, no page.
class TestLoginSession : public QObject
{
    Q_OBJECT
private slots:
    // Setting the organisation and application names makes every default-constructed QSettings in
    // this test, including the ones in init and in the damaged-login row, read and write the same
    // test-only settings.
    void initTestCase();
    void init();

    void submittedLoginWantsSaving_data();
    void submittedLoginWantsSaving();
    void siteAnswer_data();
    void siteAnswer();
    void closedPageNeverAnswers();
    void submitWaitsOnlyWhenItWantsSaving();
    void pendingLoginMatch_data();
    void pendingLoginMatch();
    void updateReplacesOnlyThatPassword();
    void access_data();
    void access();
    void passwordShowingAccess_data();
    void passwordShowingAccess();
    void storePendingLogin();
    void deletingEveryLoginDropsThePendingOne();
    void unprotectedKeyNoteOnceSomethingIsSaved();

private:
    // The game name in owner() is the same literal that pendingLoginMatch writes into a settings
    // path by hand, so the two must change together.
    static CredentialOwner owner() { return CredentialOwner{QStringLiteral("Veltrix GmbH"), GameName}; }
    static bool isInternal(const QUrl &url)
    {
        return url.host() == QLatin1String("game.example") && url.query().contains(QLatin1String("internal"));
    }

    static inline const QString GameName = QStringLiteral("Corsairgale");
};

void TestLoginSession::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("VeltrixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("LoginSessionTest"));
}

// Clears and syncs the settings before each test function and before each data row, so every case
// starts with no saved logins, no data key and no note marks.
void TestLoginSession::init()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}

// Only the first row wants saving. Each other row turns off exactly one of four conditions
// (non-empty user name, non-empty password, remember-me box seen, remember credentials on), which
// shows that each condition is needed on its own.
void TestLoginSession::submittedLoginWantsSaving_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("boxSeen");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("wantsSaving");

    QTest::newRow("filled, box seen, remembering") << "alice" << "pw" << true << true << true;
    QTest::newRow("no user name") << "" << "pw" << true << true << false;
    QTest::newRow("no password") << "alice" << "" << true << true << false;
    QTest::newRow("box never shown") << "alice" << "pw" << false << true << false;
    QTest::newRow("not remembering") << "alice" << "pw" << true << false << false;
}

void TestLoginSession::submittedLoginWantsSaving()
{
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(bool, boxSeen);
    QFETCH(bool, remember);
    QFETCH(bool, wantsSaving);

    CredentialStore store(owner);
    // Remembering is a store setting, while having seen the box is a session setting;
    // submittedLoginWantsSaving needs both.
    store.setRememberCredentials(remember);
    LoginSession session(&store);
    session.setRememberCheckBoxSeen(boxSeen);
    session.setPendingLogin(userName, password);
    QCOMPARE(session.submittedLoginWantsSaving(), wantsSaving);
}

// Only an internal page on the game host, reached from a page that is not itself internal, on the
// same page object and before the answer timeout, takes the login. Every other row changes one of
// these and expects nothing pending afterwards.
void TestLoginSession::siteAnswer_data()
{
    QTest::addColumn<QString>("submittedFrom");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("samePage");
    QTest::addColumn<int>("answerAfterMs");
    QTest::addColumn<bool>("taken");

    const QString login = QStringLiteral("https://game.example/?action=login");
    const QString internal = QStringLiteral("https://game.example/?action=internalStart");
    QTest::newRow("internal page") << login << internal << true << 0 << true;
    QTest::newRow("login form again") << login << login << true << 0 << false;
    QTest::newRow("login form with an error") << login << "https://game.example/?action=login&error=1" << true << 0 << false;
    QTest::newRow("ordinary page") << login << "https://game.example/news" << true << 0 << false;
    // A data: URL whose text contains internalStart has no host, so isInternal rejects it despite
    // the word.
    QTest::newRow("the launcher's error page") << login << "data:text/html,internalStart" << true << 0 << false;
    // The same path and query on another host is refused by the host check in isInternal.
    QTest::newRow("foreign internal page") << login << "https://evil.example/?action=internalStart" << true << 0 << false;
    // Submitted from an internal page and still there: that page is not the one after the login.
    QTest::newRow("submitted from the internal page itself") << internal << internal << true << 0 << false;
    // Another tab that shows an internal page has not answered this login.
    QTest::newRow("internal page of another page") << login << internal << false << 0 << false;
    // Waiting 120 ms against the 60 ms timeout set in siteAnswer leaves a wide margin, so the row
    // does not hang on exact timer behaviour.
    QTest::newRow("internal page, too late") << login << internal << true << 120 << false;
}

void TestLoginSession::siteAnswer()
{
    QFETCH(QString, submittedFrom);
    QFETCH(QString, next);
    QFETCH(bool, samePage);
    QFETCH(int, answerAfterMs);
    QFETCH(bool, taken);

    CredentialStore store(owner);
    LoginSession session(&store);
    session.setInternalPageRule(isInternal);
    session.setRememberCheckBoxSeen(true);
    // A short timeout keeps the too-late row quick; rows with answerAfterMs 0 answer at once, well
    // inside it.
    session.setAnswerTimeoutMs(60);
    QObject page;
    QObject otherPage;
    // submitLogin returns true here because the box was seen and both fields are filled; from then
    // on the session waits for this page's next address.
    QVERIFY(session.submitLogin(QStringLiteral("alice"), QStringLiteral("pw"), QUrl(submittedFrom), &page));
    QVERIFY(session.isLoginSavePending());
    if (answerAfterMs > 0)
        QTest::qWait(answerAfterMs);

    // The page object passed must be the one given to submitLogin. otherPage stands for another
    // tab, which cannot answer this login even with an internal address.
    QCOMPARE(session.pageAddressChanged(QUrl(next), samePage ? &page : &otherPage), taken);
    // Taken, it waits for the player's answer; otherwise it is gone.
    QVERIFY(!session.isLoginSavePending());
    QCOMPARE(session.hasPendingLogin(), taken);
    QCOMPARE(session.pendingUserName(), taken ? QStringLiteral("alice") : QString());
    // A later internal page answers nothing more.
    QVERIFY(!session.pageAddressChanged(QUrl(QStringLiteral("https://game.example/?action=internalMap")), &page));
    QCOMPARE(session.hasPendingLogin(), taken);
}

// Here the page is given as a live object and then destroyed, so a later address change with a
// null page must not count as its answer. In submitWaitsOnlyWhenItWantsSaving, by contrast, a
// login submitted with a null page is answered by a null page.
void TestLoginSession::closedPageNeverAnswers()
{
    CredentialStore store(owner);
    LoginSession session(&store);
    session.setInternalPageRule(isInternal);
    session.setRememberCheckBoxSeen(true);
    auto page = std::make_unique<QObject>();
    QVERIFY(session.submitLogin(QStringLiteral("alice"), QStringLiteral("pw"),
                                QUrl(QStringLiteral("https://game.example/?action=login")), page.get()));
    // Destroying the page before any address change is the case under test.
    page.reset();
    // The window's next page, wherever it is, is not the closed page's answer.
    QVERIFY(!session.pageAddressChanged(QUrl(QStringLiteral("https://game.example/?action=internalStart")), nullptr));
    QVERIFY(!session.hasPendingLogin());
}

// The first submit does not want saving because setRememberCheckBoxSeen was never called on this
// session. As a result, even an internal address afterwards finds nothing to take.
void TestLoginSession::submitWaitsOnlyWhenItWantsSaving()
{
    CredentialStore store(owner);
    LoginSession session(&store);
    session.setInternalPageRule(isInternal);
    // The page never showed its remember-me box: nothing waits, and no internal page takes it.
    QVERIFY(!session.submitLogin(QStringLiteral("alice"), QStringLiteral("pw"), QUrl(), nullptr));
    QVERIFY(!session.isLoginSavePending());
    QVERIFY(!session.pageAddressChanged(QUrl(QStringLiteral("https://game.example/?action=internalStart")), nullptr));
    // A later submit that wants saving starts afresh.
    session.setRememberCheckBoxSeen(true);
    // Here the page is null both at submit and at the address change, and the two match, so bob's
    // login is taken and becomes the pending one.
    QVERIFY(session.submitLogin(QStringLiteral("bob"), QStringLiteral("pw-bob"), QUrl(), nullptr));
    QVERIFY(session.pageAddressChanged(QUrl(QStringLiteral("https://game.example/?action=internalStart")), nullptr));
    QCOMPARE(session.pendingUserName(), QStringLiteral("bob"));
}

// Saved logins are alice and bob. The rows produce each Match result: NotSaved for an unknown name
// or one differing only in case, SamePassword, OtherPassword, and Unreadable once a stored
// password is replaced with text that is not a cipher text.
void TestLoginSession::pendingLoginMatch_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<int>("match");

    QTest::newRow("new name") << "carol" << "pw-carol" << false << int(LoginSession::Match::NotSaved);
    QTest::newRow("saved as it is") << "bob" << "pw-bob" << false << int(LoginSession::Match::SamePassword);
    QTest::newRow("saved with another password") << "bob" << "new-bob" << false << int(LoginSession::Match::OtherPassword);
    // Names differ in case: another login.
    QTest::newRow("name in other case") << "Bob" << "new-bob" << false << int(LoginSession::Match::NotSaved);
    QTest::newRow("saved logins unreadable") << "bob" << "pw-bob" << true << int(LoginSession::Match::Unreadable);
}

void TestLoginSession::pendingLoginMatch()
{
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(bool, damaged);
    QFETCH(int, match);

    {
        // A separate store in its own scope writes the saved logins, so the store under test
        // starts from the settings alone, as a later start would.
        CredentialStore writer(owner);
        QCOMPARE(writer.addLogin(QStringLiteral("alice"), QStringLiteral("pw-alice")), 0);
        QCOMPARE(writer.addLogin(QStringLiteral("bob"), QStringLiteral("pw-bob")), 0);
    }
    if (damaged) {
        // Overwrites the stored password at entry 2 under the game's group with a value that is
        // not a cipher text; the row expects this to make the match Unreadable.
        QSettings settings;
        settings.setValue(CredentialSettings::CredentialsGroup + QStringLiteral("/Corsairgale/2/")
                              + CredentialSettings::PasswordKey,
                          QStringLiteral("!!not a cipher text!!"));
    }
    CredentialStore store(owner);
    LoginSession session(&store);
    session.setPendingLogin(userName, password);
    QCOMPARE(int(session.pendingLoginMatch()), match);
    // Matching leaves the pending name as it was, also when the saved logins cannot be read.
    QCOMPARE(session.pendingUserName(), userName);
}

// Unlike storePendingLogin, updatePendingLogin overwrites the password of an already saved name.
// The final check shows the other logins untouched, their order kept and a new name added at the
// end.
void TestLoginSession::updateReplacesOnlyThatPassword()
{
    {
        CredentialStore writer(owner);
        for (const char *name : {"alice", "bob", "carol"})
            QCOMPARE(writer.addLogin(QLatin1String(name), QStringLiteral("pw-") + QLatin1String(name)), 0);
    }
    CredentialStore store(owner);
    LoginSession session(&store);
    session.setPendingLogin(QStringLiteral("bob"), QStringLiteral("new-bob"));
    QCOMPARE(session.updatePendingLogin(GameName), 0);
    // A successful update clears the pending login, so the next setPendingLogin starts afresh.
    QVERIFY(!session.hasPendingLogin());
    // A name not saved yet is added by the same call.
    session.setPendingLogin(QStringLiteral("dave"), QStringLiteral("pw-dave"));
    QCOMPARE(session.updatePendingLogin(GameName), 0);

    // A fresh store that loads from the settings proves the changes were written, not only held in
    // memory.
    CredentialStore later(owner);
    QCOMPARE(later.loadLogins(true), 0);
    QCOMPARE(later.logins(), (QList<Login>{{QStringLiteral("alice"), QStringLiteral("pw-alice")},
                                           {QStringLiteral("bob"), QStringLiteral("new-bob")},
                                           {QStringLiteral("carol"), QStringLiteral("pw-carol")},
                                           {QStringLiteral("dave"), QStringLiteral("pw-dave")}}));
}

// With a primary password, only an unlocked one grants access, and skipFirstUsePrompt makes no
// difference. Without one, skipFirstUsePrompt decides between offering a primary password and
// granting.
void TestLoginSession::access_data()
{
    QTest::addColumn<bool>("hasPrimaryPassword");
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<bool>("skipFirstUsePrompt");
    QTest::addColumn<int>("access");

    const int granted = int(LoginSession::Access::Granted);
    const int ask = int(LoginSession::Access::AskPrimaryPassword);
    const int offer = int(LoginSession::Access::OfferPrimaryPassword);
    QTest::newRow("primary password entered") << true << true << false << granted;
    QTest::newRow("primary password not entered") << true << false << false << ask;
    QTest::newRow("primary password not entered, no offer wanted") << true << false << true << ask;
    QTest::newRow("no primary password: offer one") << false << false << false << offer;
    QTest::newRow("no primary password, no offer wanted") << false << false << true << granted;
}

void TestLoginSession::access()
{
    QFETCH(bool, hasPrimaryPassword);
    QFETCH(bool, unlocked);
    QFETCH(bool, skipFirstUsePrompt);
    QFETCH(int, access);

    CredentialStore store(owner);
    // The primary password's state is set directly through these two calls rather than by setting
    // and entering a real password.
    store.primaryPassword().setIsSet(hasPrimaryPassword);
    store.primaryPassword().setUnlocked(unlocked);
    LoginSession session(&store);
    QCOMPARE(int(session.access(skipFirstUsePrompt)), access);
}

// Showing a saved password is stricter than access(): with a primary password it always asks, even
// when unlocked, and without one it grants.
void TestLoginSession::passwordShowingAccess_data()
{
    QTest::addColumn<bool>("hasPrimaryPassword");
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<int>("access");

    // Asked again even when entered: the person at an open launcher may be someone else.
    QTest::newRow("primary password entered") << true << true << int(LoginSession::Access::AskPrimaryPassword);
    QTest::newRow("primary password not entered") << true << false << int(LoginSession::Access::AskPrimaryPassword);
    QTest::newRow("no primary password") << false << false << int(LoginSession::Access::Granted);
}

void TestLoginSession::passwordShowingAccess()
{
    QFETCH(bool, hasPrimaryPassword);
    QFETCH(bool, unlocked);
    QFETCH(int, access);

    CredentialStore store(owner);
    store.primaryPassword().setIsSet(hasPrimaryPassword);
    store.primaryPassword().setUnlocked(unlocked);
    LoginSession session(&store);
    QCOMPARE(int(session.passwordShowingAccess()), access);
}

void TestLoginSession::storePendingLogin()
{
    CredentialStore store(owner);
    LoginSession session(&store);
    // With nothing pending, storePendingLogin still returns 0 and the store count stays at zero.
    QCOMPARE(session.storePendingLogin(GameName), 0);  // nothing pending: nothing written
    QCOMPARE(store.storedLoginCount(), 0);

    session.setPendingLogin(QStringLiteral("alice"), QStringLiteral("pw-alice"));
    QCOMPARE(session.storePendingLogin(GameName), 0);
    QVERIFY(!session.hasPendingLogin());
    QCOMPARE(store.storedLoginCount(), 1);
    // A saved name keeps its saved password.
    session.setPendingLogin(QStringLiteral("alice"), QStringLiteral("other"));
    QCOMPARE(session.storePendingLogin(GameName), 0);

    // The later store shows alice still with pw-alice, so storePendingLogin never overwrites a
    // saved password, unlike updatePendingLogin.
    CredentialStore later(owner);
    QCOMPARE(later.loadLogins(true), 0);
    QCOMPARE(later.logins(), (QList<Login>{{QStringLiteral("alice"), QStringLiteral("pw-alice")}}));
}

// Removing the last saved login also clears the session's pending login, even one for a different
// name. A following storePendingLogin then has nothing to write, so the store is still empty after
// refreshFromStore.
void TestLoginSession::deletingEveryLoginDropsThePendingOne()
{
    CredentialStore store(owner);
    LoginSession session(&store);
    QCOMPARE(store.addLogin(QStringLiteral("bob"), QStringLiteral("pw-bob")), 0);
    session.setPendingLogin(QStringLiteral("carol"), QStringLiteral("pw-carol"));
    QCOMPARE(store.removeLogin(QStringLiteral("bob")), 0);
    QVERIFY(!session.hasPendingLogin());
    QCOMPARE(session.storePendingLogin(GameName), 0);
    QCOMPARE(store.refreshFromStore(), 0);
    QVERIFY(store.logins().isEmpty());
}

void TestLoginSession::unprotectedKeyNoteOnceSomethingIsSaved()
{
    // These tests run without a system credential store: the key lands in the settings.
    CredentialStore store(owner);
    // Nothing is saved yet, so no note about an unprotected key is due.
    QVERIFY(!store.unprotectedKeyNoteDue());
    QCOMPARE(store.addLogin(QStringLiteral("alice"), QStringLiteral("pw-alice")), 0);
    // The first addLogin places the data key; with no system credential store it lands in the
    // settings, which is what makes the note due.
    QCOMPARE(DataKeyVault::location(), DataKeyVault::Location::Settings);
    QVERIFY(store.unprotectedKeyNoteDue());
    // The shown mark lives in the settings, under the group removed further down.
    store.setUnprotectedKeyNoteShown();
    QVERIFY(!store.unprotectedKeyNoteDue());
    // Kept in the settings: a later start does not tell again.
    CredentialStore later(owner);
    QVERIFY(!later.unprotectedKeyNoteDue());

    // Under a primary password the key is not in the clear: nothing to tell.
    QSettings().remove(CredentialSettings::UnprotectedKeyNoteGroup);
    // With the shown mark removed the note is due again, so the change after set() comes from the
    // primary password alone.
    QVERIFY(later.unprotectedKeyNoteDue());
    // The lowest wrap cost keeps set() quick; nothing else in this test sets it.
    DataKeyVault::setWrapCost(WrappedDataKey::minimumCost());
    QCOMPARE(later.primaryPassword().set(QStringLiteral("primary")), 0);
    QVERIFY(!later.unprotectedKeyNoteDue());
}

QTEST_GUILESS_MAIN(TestLoginSession)
#include "tst_loginsession.moc"

