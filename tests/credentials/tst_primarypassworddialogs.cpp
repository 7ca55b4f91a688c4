/*
 * Drives the primary password set, enter and manage dialogs, plus the first-use prompt, the way a
 * user would. Before each call that opens a modal dialog, a ModalAnswerer is created; its callback
 * gets the dialog, fills line edits by object name and clicks buttons by their text. Each test
 * then checks the store's flags, which logins can be read under which password, and the funnel
 * steps the QSignalSpy caught from Tracking::sigAdd. initTestCase creates the settings and the spy
 * once, and init empties both before every test, so each test starts with no logins and no steps.
 */
#include "credentialtestsupport.h"
#include "credentials/primarypassworddialogs.h"
#include "tracking/funnelsteps.h"

#include "modalanswerer.h"
#include "testsettings.h"

#include <QDialog>
#include <QLabel>
#include <QtTest>
#include <memory>

using namespace CredentialTest;

class TestPrimaryPasswordDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void setEnterChangeRemoveReset();
    void cancellingSetRecordsOptoutTwice();
    void cancellingEnterRunsNothing();
    void firstUsePrompt_data();
    void firstUsePrompt();
    void wrongCurrentPasswordComesFirst_data();
    void wrongCurrentPasswordComesFirst();
    void dialogTexts();

private:
    // Created once in initTestCase and cleared by init. rawContents lets a test look for a
    // password in the written settings.
    std::unique_ptr<TestSettings> m_settings;
    // Spy on Tracking::sigAdd that lives across tests. funnelSteps turns what it caught into step
    // names, so tests clear it before the part they want to count.
    std::unique_ptr<QSignalSpy> m_funnel;
};

namespace {
// A user name and password pair. Tests read it as first and second and compare it with stored
// login lists.
const Credential kAlice(QStringLiteral("alice"), QStringLiteral("pw-alice"));
const QString kOptout = QStringLiteral("master_optout");
const QString kSelected = QStringLiteral("master_selected");

// The dialog must have a QLabel with this object name; findChild returns null when there is none.
QString labelText(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QLatin1String(name))->text();
}

// Fields are filled in the order given, then the button with that text is clicked. A failing
// QVERIFY here returns only from this helper, so the caller's test goes on running.
void typeAndClick(QWidget *dialog, const QList<QPair<const char *, QString>> &fields, const QString &button)
{
    for (const auto &field : fields)
        edit(dialog, field.first)->setText(field.second);
    QVERIFY(ModalAnswerer::clickButton(dialog, button));
}
} // namespace

void TestPrimaryPasswordDialogs::initTestCase()
{
    // The settings object is made before prepareProcess and the spy, and the same instance is
    // reused by every test.
    m_settings = std::make_unique<TestSettings>(QStringLiteral("Veltrix GmbH"), QStringLiteral("Corsairgale"));
    prepareProcess();
    m_funnel = std::make_unique<QSignalSpy>(Tracking::instance(), &Tracking::sigAdd);
}

void TestPrimaryPasswordDialogs::init()
{
    // Clearing the settings drops stored logins and the primary password, so the cases do not
    // depend on each other.
    m_settings->clear();
    setUserId();
    m_funnel->clear();
}

// One scenario in steps, each resting on the one before: alice's login, then primary-1, primary-2,
// removal, primary-3 and a reset. Reordering the blocks changes which password is the right one at
// each step.
void TestPrimaryPasswordDialogs::setEnterChangeRemoveReset()
{
    {
        // Scoped so this manager is gone before the next block builds a fresh one, which must find
        // alice through the settings alone.
        PasswordManager writer;
        QCOMPARE(writer.store()->addCredential(kAlice.first, kAlice.second), 0);
    }

    // Set, after two refused attempts.
    {
        PasswordManager store;
        QStringList errors;
        // The callback runs while the set dialog is open. Attempt two has an empty new field and a
        // confirm of "x". Its error is "No Primary Password entered", not a mismatch, so emptiness
        // is checked before the two fields are compared.
        ModalAnswerer answer([&](QWidget *d) {
            typeAndClick(d, {{"setNewEdit", "abc"}, {"setConfirmEdit", "abd"}}, QStringLiteral("Set"));
            errors << labelText(d, "setErrorLabel");
            typeAndClick(d, {{"setNewEdit", ""}, {"setConfirmEdit", "x"}}, QStringLiteral("Set"));
            errors << labelText(d, "setErrorLabel");
            typeAndClick(d, {{"setNewEdit", "primary-1"}, {"setConfirmEdit", "primary-1"}}, QStringLiteral("Set"));
        });
        store.showPrimaryPasswordSettings();
        QVERIFY(answer.answered());
        QCOMPARE(answer.seenTitle(), QStringLiteral("Set Primary Password"));
        QCOMPARE(errors, (QStringList{QStringLiteral("Primary Passwords entered do not match"),
                                      QStringLiteral("No Primary Password entered")}));
        QVERIFY(store.store()->hasPrimaryPassword());
        QVERIFY(store.store()->isUnlocked());
        QVERIFY(!store.primaryPasswordDialogs()->setPasswordDialog()->isVisible());
        // A successful set leaves kOptout then kSelected. Cancelling instead leaves kOptout twice;
        // see cancellingSetRecordsOptoutTwice.
        QCOMPARE(funnelSteps(*m_funnel), (QStringList{kOptout, kSelected}));
        QCOMPARE(storedLoginsUnder(QStringLiteral("primary-1")), QList<Credential>{kAlice});
        // The login must be readable under primary-1, while its plain password must not appear
        // anywhere in the settings.
        QVERIFY(!m_settings->rawContents().contains("pw-alice"));
    }

    // A new run: enter a wrong password, then the right one.
    PasswordManager store;
    // Cleared so that only the steps of the enter dialog are counted below.
    m_funnel->clear();
    int granted = 0;
    QString enterError;
    ModalAnswerer enter([&](QWidget *d) {
        typeAndClick(d, {{"enterEdit", "primary-x"}}, QStringLiteral("Ok"));
        enterError = labelText(d, "enterErrorLabel");
        typeAndClick(d, {{"enterEdit", "primary-1"}}, QStringLiteral("Ok"));
    });
    // The grant callback must run once, after the right password. The wrong one only shows the
    // error label.
    store.requestAccess([&] { ++granted; }, [] {}, false);
    QVERIFY(enter.answered());
    QCOMPARE(enter.seenTitle(), QStringLiteral("Password Required"));
    QCOMPARE(enterError, QStringLiteral("Incorrect Primary Password entered"));
    QCOMPARE(granted, 1);
    QVERIFY(store.store()->isUnlocked());
    QCOMPARE(store.store()->credentials(), QList<Credential>{kAlice});
    // Each submitted attempt, wrong or right, adds one kSelected.
    QCOMPARE(funnelSteps(*m_funnel), (QStringList{kSelected, kSelected}));

    // Change: wrong current password, then mismatching new ones, then a good change.
    m_funnel->clear();
    // Fetched before showing: the same dialog object is reused for both the change and the remove
    // parts.
    QDialog *manage = store.primaryPasswordDialogs()->managePasswordDialog();
    // With a primary password set and the store unlocked, the settings open the manage dialog
    // rather than the set dialog.
    store.showPrimaryPasswordSettings();
    QVERIFY(manage->isVisible());
    QVERIFY(manage->isModal());
    typeAndClick(manage, {{"manageCurrentEdit", "primary-x"}}, QStringLiteral("Change Primary Password"));
    QCOMPARE(labelText(manage, "manageCurrentErrorLabel"), QStringLiteral("Incorrect Primary Password entered"));
    typeAndClick(manage, {{"manageCurrentEdit", "primary-1"}, {"manageNewEdit", "a"}, {"manageConfirmEdit", "b"}},
                 QStringLiteral("Change Primary Password"));
    // Once the current password is right its error is cleared, and only then are the new fields
    // checked.
    QCOMPARE(labelText(manage, "manageCurrentErrorLabel"), QString());
    QCOMPARE(labelText(manage, "manageNewErrorLabel"), QStringLiteral("Primary Passwords entered do not match"));
    typeAndClick(manage, {{"manageNewEdit", "primary-2"}, {"manageConfirmEdit", "primary-2"}},
                 QStringLiteral("Change Primary Password"));
    // A good change closes the dialog and re-keys the logins, so alice is now read under
    // primary-2.
    QVERIFY(!manage->isVisible());
    QCOMPARE(storedLoginsUnder(QStringLiteral("primary-2")), QList<Credential>{kAlice});
    QVERIFY(store.store()->hasPrimaryPassword());

    // Remove: the old password is refused, "Cancel" keeps it, "Yes, Remove it" removes it.
    store.showPrimaryPasswordSettings();
    // On reopening, the current-password field starts empty.
    QVERIFY(manage->isVisible());
    QCOMPARE(edit(manage, "manageCurrentEdit")->text(), QString());
    // After the change, primary-1 is an old password and is refused like any wrong one.
    typeAndClick(manage, {{"manageCurrentEdit", "primary-1"}}, QStringLiteral("Remove Primary Password"));
    QCOMPARE(labelText(manage, "manageCurrentErrorLabel"), QStringLiteral("Incorrect Primary Password entered"));
    {
        // Answers only the confirmation box raised by this attempt; the Yes answerer below handles
        // the second one.
        ModalAnswerer cancel([](QWidget *box) { ModalAnswerer::clickButton(box, QStringLiteral("Cancel")); });
        typeAndClick(manage, {{"manageCurrentEdit", "primary-2"}}, QStringLiteral("Remove Primary Password"));
        QVERIFY(cancel.answered());
        QCOMPARE(cancel.seenTitle(), QStringLiteral("Remove Primary Password"));
        QCOMPARE(cancel.seenText(), QStringLiteral("If you remove your Primary Password your credentials will not be "
                                                   "protected in case your computer is compromised."));
    }
    // Cancelling the confirmation keeps both the manage dialog and the password.
    QVERIFY(manage->isVisible());
    QVERIFY(store.store()->hasPrimaryPassword());
    {
        ModalAnswerer yes([](QWidget *box) { ModalAnswerer::clickButton(box, QStringLiteral("Yes, Remove it")); });
        // No retyping here: the current field still holds primary-2 from the cancelled attempt.
        QVERIFY(ModalAnswerer::clickButton(manage, QStringLiteral("Remove Primary Password")));
        QVERIFY(yes.answered());
    }
    QVERIFY(!manage->isVisible());
    QVERIFY(!store.store()->hasPrimaryPassword());
    // With no primary password, storedLogins still reads alice.
    QCOMPARE(storedLogins(), QList<Credential>{kAlice});
    // Changing and removing added no funnel steps.
    QCOMPARE(funnelSteps(*m_funnel), QStringList());

    // Reset through "Forgot Primary Password?" in a later run: "No" keeps everything, "Yes, Reset"
    // drops the logins and the primary password, and the pending action does not run.
    QCOMPARE(store.store()->setPrimaryPassword(QStringLiteral("primary-3")), 0);
    // Set directly on the old manager, so the next run starts with a primary password and a locked
    // store.
    store.store()->setHasPrimaryPassword(true);
    RecordingStore later;
    granted = 0;
    bool stayedOpenAfterNo = false;
    bool resetAnswered = false;
    // Clicking "Forgot Primary Password?" opens a confirmation box over the enter dialog. "No"
    // must leave the enter dialog open; the second click answers "Yes, Reset".
    ModalAnswerer forgot([&](QWidget *d) {
        {
            // Scoped so it is gone before the reset answerer waits for the second box.
            ModalAnswerer no([](QWidget *box) { ModalAnswerer::clickButton(box, QStringLiteral("No")); });
            ModalAnswerer::clickButton(d, QStringLiteral("Forgot Primary Password?"));
            stayedOpenAfterNo = no.answered() && d->isVisible() && no.seenTitle() == QLatin1String("Forgot Primary Password");
        }
        ModalAnswerer reset([](QWidget *box) { ModalAnswerer::clickButton(box, QStringLiteral("Yes, Reset")); });
        ModalAnswerer::clickButton(d, QStringLiteral("Forgot Primary Password?"));
        resetAnswered = reset.answered();
    });
    later.requestAccess([&] { ++granted; }, [] {}, false);
    QVERIFY(forgot.answered());
    QVERIFY(stayedOpenAfterNo);
    QVERIFY(resetAnswered);
    QVERIFY(!later.primaryPasswordDialogs()->enterPasswordDialog()->isVisible());
    // After a reset the pending action is dropped rather than granted.
    QCOMPARE(granted, 0);
    QVERIFY(!later.store()->hasPrimaryPassword());
    QVERIFY(!later.store()->isUnlocked());
    QCOMPARE(storedLogins(), QList<Credential>());
    QCOMPARE(funnelSteps(*m_funnel), QStringList());

    // The next submitted login goes through the first-use prompt again.
    later.store()->setRememberCheckBoxSeen(true);
    // With no logins and no primary password, the first-use prompt opens again;
    // setRememberCheckBoxSeen(true) comes first, as in firstUsePrompt.
    ModalAnswerer prompt([](QWidget *box) {
        ModalAnswerer::clickButton(box, QStringLiteral("Continue without Primary Password"));
    });
    later.submitLogin(QStringLiteral("bob"), QStringLiteral("pw-bob"));
    QVERIFY(prompt.answered());
    QCOMPARE(prompt.seenTitle(), QStringLiteral("Remember My Credentials"));
    // Choosing to continue leaves the login pending; storePendingLogin then writes it, readable
    // with no password.
    QVERIFY(later.store()->isLoginSavePending());
    QCOMPARE(later.store()->storePendingLogin(GameName), 0);
    QCOMPARE(storedLogins(),
             (QList<Credential>{{QStringLiteral("bob"), QStringLiteral("pw-bob")}}));
}

// Cancelling the set dialog runs the cancel callback once, never the done one, and leaves kOptout
// twice.
void TestPrimaryPasswordDialogs::cancellingSetRecordsOptoutTwice()
{
    PasswordManager store;
    int cancelled = 0;
    int done = 0;
    ModalAnswerer answer([](QWidget *d) { ModalAnswerer::clickButton(d, QStringLiteral("Cancel")); });
    store.primaryPasswordDialogs()->showSet([&] { ++done; }, [&] { ++cancelled; });
    QVERIFY(answer.answered());
    QCOMPARE(done, 0);
    QCOMPARE(cancelled, 1);
    QVERIFY(!store.store()->hasPrimaryPassword());
    QCOMPARE(funnelSteps(*m_funnel), (QStringList{kOptout, kOptout}));
}

// Cancelling the enter dialog runs neither the grant nor the cancel callback passed to
// requestAccess, and leaves the store locked.
void TestPrimaryPasswordDialogs::cancellingEnterRunsNothing()
{
    PasswordManager store;
    store.store()->setHasPrimaryPassword(true);
    int granted = 0;
    int cancelled = 0;
    ModalAnswerer answer([](QWidget *d) { ModalAnswerer::clickButton(d, QStringLiteral("Cancel")); });
    store.requestAccess([&] { ++granted; }, [&] { ++cancelled; }, false);
    QVERIFY(answer.answered());
    QCOMPARE(granted, 0);
    QCOMPARE(cancelled, 0);
    QVERIFY(!store.store()->isUnlocked());
    QCOMPARE(funnelSteps(*m_funnel), QStringList());
}

// armed is the expected isLoginSavePending after the prompt, primarySet is whether a password ends
// up set, and steps are the expected funnel steps.
void TestPrimaryPasswordDialogs::firstUsePrompt_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("armed");
    QTest::addColumn<bool>("primarySet");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("continue without") << "Continue without Primary Password" << true << false << QStringList();
    QTest::newRow("set primary") << "Set Primary Password" << true << true << QStringList{kOptout, kSelected};
    QTest::newRow("set primary, then cancel") << "Set Primary Password" << false << false
                                              << QStringList{kOptout, kOptout};
}

void TestPrimaryPasswordDialogs::firstUsePrompt()
{
    QFETCH(QString, choice);
    QFETCH(bool, armed);
    QFETCH(bool, primarySet);
    QFETCH(QStringList, steps);
    PasswordManager store;
    store.store()->setRememberCheckBoxSeen(true);
    QString promptText;
    std::unique_ptr<ModalAnswerer> setAnswer;
    // The prompt's title is kept so it can be checked after the modal call returns.
    ModalAnswerer prompt([&](QWidget *box) {
        promptText = box->windowTitle();
        if (choice == QLatin1String("Set Primary Password")) {
            // The set dialog opens from inside the box's button: answer it too.
            setAnswer = std::make_unique<ModalAnswerer>([primarySet](QWidget *d) {
                if (primarySet)
                    typeAndClick(d, {{"setNewEdit", "p"}, {"setConfirmEdit", "p"}}, QStringLiteral("Set"));
                else
                    ModalAnswerer::clickButton(d, QStringLiteral("Cancel"));
            });
        }
        // For the set rows, the answerer made just above must exist before this click opens the
        // set dialog.
        ModalAnswerer::clickButton(box, choice);
    });
    store.submitLogin(QStringLiteral("carol"), QStringLiteral("pw-carol"));
    QVERIFY(prompt.answered());
    // setAnswer exists only for rows that chose "Set Primary Password".
    if (setAnswer)
        QCOMPARE(setAnswer->seenTitle(), QStringLiteral("Set Primary Password"));
    QCOMPARE(promptText, QStringLiteral("Remember My Credentials"));
    QCOMPARE(store.store()->isLoginSavePending(), armed);
    QCOMPARE(store.store()->hasPrimaryPassword(), primarySet);
    QCOMPARE(funnelSteps(*m_funnel), steps);

    // Once a login is saved the prompt never opens again.
    store.store()->setLoginSavePending(false);
    // A stored login and an unlocked store are the state in which the prompt no longer opens.
    QCOMPARE(store.store()->addCredential(QStringLiteral("dave"), QStringLiteral("pw-dave")), 0);
    store.store()->setUnlocked(true);
    // Rejects any dialog that opens. answered() staying false proves that no dialog appeared at
    // all.
    ModalAnswerer none([](QWidget *d) { ModalAnswerer::rejectDialog(d); });
    store.submitLogin(QStringLiteral("erin"), QStringLiteral("pw-erin"));
    QVERIFY(!none.answered());
    QVERIFY(store.store()->isLoginSavePending());
}

void TestPrimaryPasswordDialogs::wrongCurrentPasswordComesFirst_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("change") << "Change Primary Password";
    QTest::newRow("remove") << "Remove Primary Password";
}

// Both buttons are tried with a wrong current password and empty new fields. Only the current
// error appears, so the current password is checked before the new ones, and nothing changes.
void TestPrimaryPasswordDialogs::wrongCurrentPasswordComesFirst()
{
    QFETCH(QString, button);
    PasswordManager store;
    QCOMPARE(store.store()->addCredential(kAlice.first, kAlice.second), 0);
    QCOMPARE(store.store()->setPrimaryPassword(QStringLiteral("right")), 0);
    store.store()->setHasPrimaryPassword(true);
    store.showPrimaryPasswordSettings();
    QDialog *manage = store.primaryPasswordDialogs()->managePasswordDialog();
    QVERIFY(manage->isVisible());
    typeAndClick(manage, {{"manageCurrentEdit", "wrong"}, {"manageNewEdit", ""}, {"manageConfirmEdit", "x"}}, button);
    QCOMPARE(labelText(manage, "manageCurrentErrorLabel"), QStringLiteral("Incorrect Primary Password entered"));
    QCOMPARE(labelText(manage, "manageNewErrorLabel"), QString());
    QVERIFY(manage->isVisible());
    QVERIFY(store.store()->hasPrimaryPassword());
    QCOMPARE(storedLoginsUnder(QStringLiteral("right")), QList<Credential>{kAlice});
    // Closes the manage dialog this test opened.
    manage->close();
}

void TestPrimaryPasswordDialogs::dialogTexts()
{
    PasswordManager store;
    PrimaryPasswordDialogs *dialogs = store.primaryPasswordDialogs();
    QCOMPARE(dialogs->setPasswordDialog()->windowTitle(), QStringLiteral("Set Primary Password"));
    QCOMPARE(dialogs->enterPasswordDialog()->windowTitle(), QStringLiteral("Password Required"));
    QCOMPARE(dialogs->managePasswordDialog()->windowTitle(), QStringLiteral("Manage Primary Password"));
    // All three dialogs must be modal, and every line edit in them hides its input.
    for (QDialog *d : {dialogs->setPasswordDialog(), dialogs->enterPasswordDialog(), dialogs->managePasswordDialog()}) {
        QVERIFY(d->isModal());
        for (QLineEdit *e : d->findChildren<QLineEdit *>())
            QCOMPARE(e->echoMode(), QLineEdit::Password);
    }
    QCOMPARE(edit(dialogs->enterPasswordDialog(), "enterEdit")->placeholderText(), QStringLiteral("Enter Primary Password"));
    QCOMPARE(dialogs->setPasswordDialog()->findChild<QLabel *>(QStringLiteral("setErrorLabel"))->styleSheet(),
             QStringLiteral("QLabel { color : red; }"));
}

// QTEST_MAIN makes the application object the widgets need and runs every private slot in
// declaration order.
QTEST_MAIN(TestPrimaryPasswordDialogs)
#include "tst_primarypassworddialogs.moc"
