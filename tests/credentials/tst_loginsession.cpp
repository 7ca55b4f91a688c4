#include "credentials/credentialstore.h"
#include "credentials/loginsession.h"

#include <QSettings>
#include <QtTest>

// The login flow's rules on the saved logins' core alone: real settings in the test's private
// folders, no widgets, no page.
class TestLoginSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void submittedLoginWantsSaving_data();
    void submittedLoginWantsSaving();
    void saveGranted_data();
    void saveGranted();
    void pageAddressChanged_data();
    void pageAddressChanged();
    void access_data();
    void access();
    void storePendingLogin();
    void deletingEveryLoginDropsThePendingOne();

private:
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

void TestLoginSession::init()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}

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
    store.setRememberCredentials(remember);
    LoginSession session(&store);
    session.setRememberCheckBoxSeen(boxSeen);
    session.setPendingLogin(userName, password);
    QCOMPARE(session.submittedLoginWantsSaving(), wantsSaving);
}

void TestLoginSession::saveGranted_data()
{
    QTest::addColumn<QString>("submittedFrom");
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("dueNow");

    const QString login = QStringLiteral("https://game.example/?action=login");
    QTest::newRow("still on the login page") << login << login << false;
    QTest::newRow("moved on to an internal page") << login << "https://game.example/?action=internalStart" << true;
    QTest::newRow("moved on to an ordinary page") << login << "https://game.example/news" << false;
    QTest::newRow("moved on to a foreign internal page") << login << "https://evil.example/?action=internalStart" << false;
    // Submitted from an internal page and still there: that page is not the one after the login.
    QTest::newRow("submitted from the internal page itself")
        << "https://game.example/?action=internalStart" << "https://game.example/?action=internalStart" << false;
}

void TestLoginSession::saveGranted()
{
    QFETCH(QString, submittedFrom);
    QFETCH(QString, now);
    QFETCH(bool, dueNow);

    CredentialStore store(owner);
    LoginSession session(&store);
    session.setInternalPageRule(isInternal);
    QCOMPARE(session.saveGranted(QUrl(submittedFrom), QUrl(now)), dueNow);
    // Not due now: it waits, cleared for saving, for the next internal page.
    QCOMPARE(session.isLoginSavePending(), !dueNow);
}

void TestLoginSession::pageAddressChanged_data()
{
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("due");

    QTest::newRow("cleared, internal page") << true << "https://game.example/?action=internalGame" << true;
    QTest::newRow("cleared, ordinary page") << true << "https://game.example/login" << false;
    QTest::newRow("cleared, foreign internal page") << true << "https://evil.example/?action=internalGame" << false;
    QTest::newRow("not cleared, internal page") << false << "https://game.example/?action=internalGame" << false;
}

void TestLoginSession::pageAddressChanged()
{
    QFETCH(bool, cleared);
    QFETCH(QString, url);
    QFETCH(bool, due);

    CredentialStore store(owner);
    LoginSession session(&store);
    session.setInternalPageRule(isInternal);
    session.setLoginSavePending(cleared);
    QCOMPARE(session.pageAddressChanged(QUrl(url)), due);
    // Used up either way: a later internal page saves nothing more.
    QVERIFY(!session.isLoginSavePending());
    QVERIFY(!session.pageAddressChanged(QUrl(QStringLiteral("https://game.example/?action=internalMap"))));
}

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
    store.setHasPrimaryPassword(hasPrimaryPassword);
    store.setUnlocked(unlocked);
    LoginSession session(&store);
    QCOMPARE(int(session.access(skipFirstUsePrompt)), access);
}

void TestLoginSession::storePendingLogin()
{
    CredentialStore store(owner);
    LoginSession session(&store);
    QCOMPARE(session.storePendingLogin(GameName), 0);  // nothing pending: nothing written
    QCOMPARE(store.storedLoginCount(), 0);

    session.setPendingLogin(QStringLiteral("alice"), QStringLiteral("pw-alice"));
    QCOMPARE(session.storePendingLogin(GameName), 0);
    QVERIFY(!session.hasPendingLogin());
    QCOMPARE(store.storedLoginCount(), 1);
    // A saved name keeps its saved password.
    session.setPendingLogin(QStringLiteral("alice"), QStringLiteral("other"));
    QCOMPARE(session.storePendingLogin(GameName), 0);

    CredentialStore later(owner);
    QCOMPARE(later.loadLogins(true), 0);
    QCOMPARE(later.logins(), (QList<Login>{{QStringLiteral("alice"), QStringLiteral("pw-alice")}}));
}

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

QTEST_GUILESS_MAIN(TestLoginSession)
#include "tst_loginsession.moc"
