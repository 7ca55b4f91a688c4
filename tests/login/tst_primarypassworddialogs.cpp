/*
 * Qt Test suite that drives the primary password dialogs for setting, entering and managing a
 * password through a PasswordManager test harness. Dialogs and message boxes block in their own
 * event loop, so each test first installs a ModalAnswerer that types and clicks inside the next
 * modal window, and only then triggers it. init() gives every test cleared settings, a fresh user
 * id, the minimum wrap cost and an empty funnel spy. Outcomes are read back through the store,
 * through storedLogins and storedLoginsUnder, which take the password the test expects to protect
 * the logins, and through the funnel steps collected from Tracking::sigAdd.
 */
#include "credentialtestsupport.h"
#include "login/briefnotice.h"
#include "login/credentialmessages.h"
#include "login/enterprimarypassworddialog.h"
#include "login/manageprimarypassworddialog.h"
#include "login/primarypassworddialogs.h"
#include "login/setprimarypassworddialog.h"
#include "tracking/funnelsteps.h"

#include "modalanswerer.h"
#include "testsettings.h"

#include "texts/interfacetext.h"

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QtEndian>
#include <QtTest>
#include <memory>

using namespace CredentialTest;

// Each private slot is one test function run by QTEST_MAIN, and the slots ending in _data supply
// rows to the slot of the same name without that suffix.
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
    void damagedKeyIsNotAWrongPassword_data();
    void damagedKeyIsNotAWrongPassword();
    void derivationRunsOffTheGuiThread();
    void eachDialogReportsWhatThePlayerChose();
    void destructiveQuestionsDefaultToTheSafeAnswer_data();
    void destructiveQuestionsDefaultToTheSafeAnswer();
    void enterAppliesTheManageForm();
    void keyboardNeverReachesRemoveOrForgot();
    void wrongPasswordIsSelectedForTheNextTry();
    void successIsToldBriefly();
    void filledFieldsKeepTheirNames();

private:
    // Owns the settings backend for the whole run; init() clears it before each test, and
    // rawContents() lets tests search or compare the stored bytes.
    std::unique_ptr<TestSettings> m_settings;
    // Created once in initTestCase() on the Tracking singleton and cleared in init(), so each
    // test's funnelSteps() only sees the steps recorded since that test began.
    std::unique_ptr<QSignalSpy> m_funnel;
};

namespace {
// The one login most tests write first and later expect back, either under a primary password or
// readable without one.
const Login kAlice(QStringLiteral("alice"), QStringLiteral("pw-alice"));
// Funnel step expected when the set dialog is shown or cancelled; for example, a single cancel
// yields two of these in cancellingSetRecordsOptoutTwice.
const QString kOptout = QStringLiteral("master_optout");
// Funnel step expected when a primary password is set successfully, and once for each Ok in the
// enter dialog in setEnterChangeRemoveReset.
const QString kSelected = QStringLiteral("master_selected");

// Returns the text of the QLabel child with this object name; the label must exist, since the
// result of findChild is used without a check.
QString labelText(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QLatin1String(name))->text();
}

// Fills each named line edit in list order, then clicks the button with the given text. Because
// QVERIFY returns only from this helper, a missing button is recorded as a failure while the
// caller keeps running.
void typeAndClick(QWidget *dialog, const QList<QPair<const char *, QString>> &fields, const QString &button)
{
    for (const auto &field : fields)
        edit(dialog, field.first)->setText(field.second);
    QVERIFY(ModalAnswerer::clickButton(dialog, button));
}
} // namespace

void TestPrimaryPasswordDialogs::initTestCase()
{
    // The organization and application names scope where QSettings stores its data for this run.
    m_settings = std::make_unique<TestSettings>(QStringLiteral("Veltrix GmbH"), QStringLiteral("Corsairgale"));
    prepareProcess();
    // The spy is made after prepareProcess() and lasts for every test, which is why init() clears
    // it instead of making a new one.
    m_funnel = std::make_unique<QSignalSpy>(Tracking::instance(), &Tracking::sigAdd);
}

void TestPrimaryPasswordDialogs::init()
{
    // The cheapest wrap cost keeps each set, verify and change fast; derivationRunsOffTheGuiThread
    // overrides it for its own run, and this line resets it before the next test.
    DataKeyVault::setWrapCost(WrappedDataKey::minimumCost());
    // Clearing removes stored logins and any wrapped key, so each test starts with no primary
    // password.
    m_settings->clear();
    setUserId();
    m_funnel->clear();
}

void TestPrimaryPasswordDialogs::setEnterChangeRemoveReset()
{
    {
        // Each scoped PasswordManager is destroyed at the end of its block, so the next one reads
        // only what was written to settings, as a later run of the program would.
        PasswordManager writer;
        QCOMPARE(writer.store()->addLogin(kAlice.userName, kAlice.password), 0);
    }

    // Set, after two refused attempts.
    {
        PasswordManager store;
        QStringList errors;
        // The first two clicks fail validation and leave the dialog open, so the error label is
        // read after each one before the third, matching pair closes it.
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
        // The second attempt pairs an empty new password with "x"; it reports the empty field
        // rather than the mismatch, so the check for an empty password comes before the check for
        // a match.
        QCOMPARE(errors, (QStringList{QStringLiteral("Primary Passwords entered do not match"),
                                      QStringLiteral("No Primary Password entered")}));
        QVERIFY(store.store()->primaryPassword().isSet());
        QVERIFY(store.store()->primaryPassword().isUnlocked());
        QVERIFY(!store.primaryPasswordDialogs()->setPasswordDialog()->isVisible());
        // The two refused attempts add no steps: one opt-out step from the dialog, then one
        // selection step from the success.
        QCOMPARE(funnelSteps(*m_funnel), (QStringList{kOptout, kSelected}));
        QCOMPARE(storedLoginsUnder(QStringLiteral("primary-1")), QList<Login>{kAlice});
        // The login's password must not appear in plain text anywhere in the stored settings bytes
        // once a primary password protects them.
        QVERIFY(!m_settings->rawContents().contains("pw-alice"));
    }

    // A new run: enter a wrong password, then the right one.
    PasswordManager store;
    m_funnel->clear();
    int granted = 0;
    QString enterError;
    ModalAnswerer enter([&](QWidget *d) {
        typeAndClick(d, {{"enterEdit", "primary-x"}}, QStringLiteral("Ok"));
        enterError = labelText(d, "enterErrorLabel");
        typeAndClick(d, {{"enterEdit", "primary-1"}}, QStringLiteral("Ok"));
    });
    // The first callback counts access being granted and the second one is given as a no-op; the
    // dialog's answerer supplies the wrong password and then the right one.
    store.requestAccess([&] { ++granted; }, [] {}, false);
    QVERIFY(enter.answered());
    QCOMPARE(enter.seenTitle(), QStringLiteral("Password Required"));
    QCOMPARE(enterError, QStringLiteral("Incorrect Primary Password entered"));
    QCOMPARE(granted, 1);
    QVERIFY(store.store()->primaryPassword().isUnlocked());
    QCOMPARE(store.store()->logins(), QList<Login>{kAlice});
    // The wrong attempt and the right one each add a selection step.
    QCOMPARE(funnelSteps(*m_funnel), (QStringList{kSelected, kSelected}));

    // Change: wrong current password, then mismatching new ones, then a good change.
    m_funnel->clear();
    // The pointer is taken before showing; with a primary password set,
    // showPrimaryPasswordSettings opens the manage dialog without blocking, so the test then
    // drives it directly.
    QDialog *manage = store.primaryPasswordDialogs()->managePasswordDialog();
    store.showPrimaryPasswordSettings();
    QVERIFY(manage->isVisible());
    QVERIFY(manage->isModal());
    typeAndClick(manage, {{"manageCurrentEdit", "primary-x"}}, QStringLiteral("Change Primary Password"));
    QCOMPARE(labelText(manage, "manageCurrentErrorLabel"), QStringLiteral("Incorrect Primary Password entered"));
    typeAndClick(manage, {{"manageCurrentEdit", "primary-1"}, {"manageNewEdit", "a"}, {"manageConfirmEdit", "b"}},
                 QStringLiteral("Change Primary Password"));
    // Once the current password is right, its error is cleared, and only the mismatch between "a"
    // and "b" is reported.
    QCOMPARE(labelText(manage, "manageCurrentErrorLabel"), QString());
    QCOMPARE(labelText(manage, "manageNewErrorLabel"), QStringLiteral("Primary Passwords entered do not match"));
    typeAndClick(manage, {{"manageNewEdit", "primary-2"}, {"manageConfirmEdit", "primary-2"}},
                 QStringLiteral("Change Primary Password"));
    // A successful change hides the dialog, and the logins are then readable only under the new
    // password.
    QVERIFY(!manage->isVisible());
    QCOMPARE(storedLoginsUnder(QStringLiteral("primary-2")), QList<Login>{kAlice});
    QVERIFY(store.store()->primaryPassword().isSet());

    // Remove: the old password is refused, "Cancel" keeps it, "Yes, Remove it" removes it.
    store.showPrimaryPasswordSettings();
    QVERIFY(manage->isVisible());
    // Reopening starts with an empty current-password field, so no typed password carries over
    // between openings.
    QCOMPARE(edit(manage, "manageCurrentEdit")->text(), QString());
    // "primary-1" was replaced by the change, so removing with it is refused before any
    // confirmation box appears.
    typeAndClick(manage, {{"manageCurrentEdit", "primary-1"}}, QStringLiteral("Remove Primary Password"));
    QCOMPARE(labelText(manage, "manageCurrentErrorLabel"), QStringLiteral("Incorrect Primary Password entered"));
    {
        // This answerer is scoped so it handles only the confirmation box raised by the next
        // click.
        ModalAnswerer cancel([](QWidget *box) { ModalAnswerer::clickButton(box, QStringLiteral("Cancel")); });
        typeAndClick(manage, {{"manageCurrentEdit", "primary-2"}}, QStringLiteral("Remove Primary Password"));
        QVERIFY(cancel.answered());
        QCOMPARE(cancel.seenTitle(), QStringLiteral("Remove Primary Password"));
        QCOMPARE(cancel.seenText(), QStringLiteral("If you remove your Primary Password your credentials will not be "
                                                   "protected in case your computer is compromised."));
    }
    // Answering Cancel leaves both the manage dialog and the primary password as they were.
    QVERIFY(manage->isVisible());
    QVERIFY(store.store()->primaryPassword().isSet());
    {
        ModalAnswerer yes([](QWidget *box) { ModalAnswerer::clickButton(box, QStringLiteral("Yes, Remove it")); });
        // The field still holds "primary-2" after Cancel, so clicking Remove again reaches the
        // confirmation box without typing.
        QVERIFY(ModalAnswerer::clickButton(manage, QStringLiteral("Remove Primary Password")));
        QVERIFY(yes.answered());
    }
    QVERIFY(!manage->isVisible());
    QVERIFY(!store.store()->primaryPassword().isSet());
    // After removal the logins read back without any primary password.
    QCOMPARE(storedLogins(), QList<Login>{kAlice});
    // The change and the removal add no funnel steps.
    QCOMPARE(funnelSteps(*m_funnel), QStringList());

    // Reset through "Forgot Primary Password?" in a later run: "No" keeps everything, "Yes, Reset"
    // drops the logins and the primary password, and the pending action does not run.
    QCOMPARE(store.store()->primaryPassword().set(QStringLiteral("primary-3")), 0);
    // set() stores the new password, and setIsSet(true) marks it as set, so the next run prompts
    // for it.
    store.store()->primaryPassword().setIsSet(true);
    RecordingStore later;
    granted = 0;
    bool stayedOpenAfterNo = false;
    bool resetAnswered = false;
    // Inside the enter dialog, "Forgot Primary Password?" is pressed twice: first answered No,
    // then Yes, Reset.
    ModalAnswerer forgot([&](QWidget *d) {
        {
            ModalAnswerer no([](QWidget *box) { ModalAnswerer::clickButton(box, QStringLiteral("No")); });
            ModalAnswerer::clickButton(d, QStringLiteral("Forgot Primary Password?"));
            // The block ends the No answerer before the Yes, Reset one is made, so each of the two
            // boxes gets its own answer; this line records whether the first box was seen and the
            // dialog stayed open.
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
    // A reset ends the request without running the granted callback, even though the dialog
    // closes.
    QCOMPARE(granted, 0);
    QVERIFY(!later.store()->primaryPassword().isSet());
    QVERIFY(!later.store()->primaryPassword().isUnlocked());
    // Reset removes the stored logins as well as the primary password.
    QCOMPARE(storedLogins(), QList<Login>());
    QCOMPARE(funnelSteps(*m_funnel), QStringList());

    // The next login the site takes goes through the first-use prompt again (the note about the
    // key kept in the settings is another test's).
    later.store()->setUnprotectedKeyNoteShown();
    later.session()->setRememberCheckBoxSeen(true);
    ModalAnswerer prompt([](QWidget *box) {
        ModalAnswerer::clickButton(box, QStringLiteral("Save"));
    });
    later.submitLogin(QStringLiteral("bob"), QStringLiteral("pw-bob"));
    // Submitting only records a pending save; the prompt waits until the page address changes to
    // the internal game page.
    QVERIFY(later.session()->isLoginSavePending());
    later.pageAddressChanged(internalGamePage());
    QVERIFY(prompt.answered());
    QCOMPARE(prompt.seenTitle(), QStringLiteral("Remember My Credentials"));
    // Answering Save with no primary password stores bob readable without one, replacing nothing
    // since reset left the store empty.
    QCOMPARE(storedLogins(),
             (QList<Login>{{QStringLiteral("bob"), QStringLiteral("pw-bob")}}));
}

void TestPrimaryPasswordDialogs::cancellingSetRecordsOptoutTwice()
{
    PasswordManager store;
    int cancelled = 0;
    int done = 0;
    // Cancel is clicked at once, before anything is typed.
    ModalAnswerer answer([](QWidget *d) { ModalAnswerer::clickButton(d, QStringLiteral("Cancel")); });
    // showSet takes a callback for a successful set and one for cancelling; only the second may
    // run here.
    store.primaryPasswordDialogs()->showSet([&] { ++done; }, [&] { ++cancelled; });
    QVERIFY(answer.answered());
    QCOMPARE(done, 0);
    QCOMPARE(cancelled, 1);
    QVERIFY(!store.store()->primaryPassword().isSet());
    // One cancelled set dialog yields two opt-out steps and no selection step.
    QCOMPARE(funnelSteps(*m_funnel), (QStringList{kOptout, kOptout}));
}

void TestPrimaryPasswordDialogs::cancellingEnterRunsNothing()
{
    PasswordManager store;
    // Only the flag is set, without set() being called with a password; this is enough for
    // requestAccess to ask for the primary password.
    store.store()->primaryPassword().setIsSet(true);
    int granted = 0;
    int cancelled = 0;
    ModalAnswerer answer([](QWidget *d) { ModalAnswerer::clickButton(d, QStringLiteral("Cancel")); });
    // Cancelling the enter dialog runs neither callback: the cancel callback passed here stays at
    // zero, as the granted one does.
    store.requestAccess([&] { ++granted; }, [&] { ++cancelled; }, false);
    QVERIFY(answer.answered());
    QCOMPARE(granted, 0);
    QCOMPARE(cancelled, 0);
    QVERIFY(!store.store()->primaryPassword().isUnlocked());
    // Cancelling the enter dialog adds no funnel step, unlike cancelling the set dialog.
    QCOMPARE(funnelSteps(*m_funnel), QStringList());
}

void TestPrimaryPasswordDialogs::firstUsePrompt_data()
{
    // Rows name a button to click, or "<Esc>" or "<close>" to shut the box without one; saved,
    // primarySet and steps are the expected outcomes.
    QTest::addColumn<QString>("choice"); // a button, or how the box is closed without one
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("primarySet");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("save") << "Save" << true << false << QStringList();
    QTest::newRow("set primary") << "Set Primary Password" << true << true << QStringList{kOptout, kSelected};
    // Cancelling the set dialog opened from the prompt also drops the login: nothing is saved and
    // the steps match a plain cancelled set.
    QTest::newRow("set primary, then cancel") << "Set Primary Password" << false << false
                                              << QStringList{kOptout, kOptout};
    QTest::newRow("don't save") << "Don't Save" << false << false << QStringList();
    QTest::newRow("never for this account") << "Never for This Account" << false << false << QStringList();
    // Neither Esc nor the title bar's close button ever means "save".
    QTest::newRow("escape key") << "<Esc>" << false << false << QStringList();
    QTest::newRow("closed") << "<close>" << false << false << QStringList();
}

// Each row answers the first-use prompt after a login, then checks what was saved, what stays
// pending, and which steps were recorded.
void TestPrimaryPasswordDialogs::firstUsePrompt()
{
    QFETCH(QString, choice);
    QFETCH(bool, saved);
    QFETCH(bool, primarySet);
    QFETCH(QStringList, steps);
    PasswordManager store;
    store.store()->setUnprotectedKeyNoteShown();
    store.session()->setRememberCheckBoxSeen(true);
    QString promptText;
    QStringList buttons;
    // Held outside the callback so its seenTitle() can be checked after the prompt closes.
    std::unique_ptr<ModalAnswerer> setAnswer;
    ModalAnswerer prompt([&](QWidget *box) {
        promptText = box->windowTitle();
        for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
            buttons << button->text();
        // The set dialog opens only after the box's button is clicked, so its answerer must exist
        // before that click.
        if (choice == QLatin1String("Set Primary Password")) {
            // The set dialog opens from inside the box's button: answer it too.
            setAnswer = std::make_unique<ModalAnswerer>([primarySet](QWidget *d) {
                if (primarySet)
                    typeAndClick(d, {{"setNewEdit", "p"}, {"setConfirmEdit", "p"}}, QStringLiteral("Set"));
                else
                    ModalAnswerer::clickButton(d, QStringLiteral("Cancel"));
            });
        }
        // Esc and close() end the box without pressing any of its buttons.
        if (choice == QLatin1String("<Esc>"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (choice == QLatin1String("<close>"))
            box->close();
        else
            QVERIFY(ModalAnswerer::clickButton(box, choice));
    });
    store.submitLogin(QStringLiteral("carol"), QStringLiteral("pw-carol"));
    // Nothing is asked before the site has taken the login.
    QTest::qWait(100);
    QVERIFY(!prompt.answered());
    store.pageAddressChanged(internalGamePage());
    QVERIFY(prompt.answered());
    if (setAnswer)
        QCOMPARE(setAnswer->seenTitle(), QStringLiteral("Set Primary Password"));
    QCOMPARE(promptText, QStringLiteral("Remember My Credentials"));
    QVERIFY2(buttons.contains(QStringLiteral("Don't Save")), qPrintable(buttons.join(QLatin1Char('|'))));
    // Only that answer lasts, and only for that account.
    QCOMPARE(store.store()->neverSavedNames(),
             choice == QLatin1String("Never for This Account") ? QStringList{QStringLiteral("carol")} : QStringList());
    // Every answer consumes the pending login, whether it was saved or not.
    QVERIFY(!store.session()->hasPendingLogin());
    QCOMPARE(store.store()->primaryPassword().isSet(), primarySet);
    const QList<Login> expected = saved ? QList<Login>{{QStringLiteral("carol"), QStringLiteral("pw-carol")}} : QList<Login>();
    // With a primary password set the login is only readable under "p", the password typed in the
    // set dialog.
    QCOMPARE(primarySet ? storedLoginsUnder(QStringLiteral("p")) : storedLogins(), expected);
    QCOMPARE(funnelSteps(*m_funnel), steps);

    // Once a login is saved the prompt never opens again: the next one the site takes is saved.
    QCOMPARE(store.store()->addLogin(QStringLiteral("dave"), QStringLiteral("pw-dave")), 0);
    store.store()->primaryPassword().setUnlocked(true);
    // Rejects any dialog that appears; with 1000 as its second argument, answered() staying false
    // shows that no dialog opened.
    ModalAnswerer none([](QWidget *d) { ModalAnswerer::rejectDialog(d); }, 1000);
    store.submitLogin(QStringLiteral("erin"), QStringLiteral("pw-erin"));
    store.pageAddressChanged(internalGamePage());
    QVERIFY(!none.answered());
    // The store is reloaded before reading, so the check sees what was written, with erin appended
    // last.
    QCOMPARE(store.store()->refreshFromStore(), 0);
    QCOMPARE(store.store()->logins().last(), Login(QStringLiteral("erin"), QStringLiteral("pw-erin")));
}

void TestPrimaryPasswordDialogs::wrongCurrentPasswordComesFirst_data()
{
    // Both buttons need the current password, so both must check it first.
    QTest::addColumn<QString>("button");
    QTest::newRow("change") << "Change Primary Password";
    QTest::newRow("remove") << "Remove Primary Password";
}

void TestPrimaryPasswordDialogs::wrongCurrentPasswordComesFirst()
{
    QFETCH(QString, button);
    PasswordManager store;
    QCOMPARE(store.store()->addLogin(kAlice.userName, kAlice.password), 0);
    QCOMPARE(store.store()->primaryPassword().set(QStringLiteral("right")), 0);
    store.store()->primaryPassword().setIsSet(true);
    store.showPrimaryPasswordSettings();
    QDialog *manage = store.primaryPasswordDialogs()->managePasswordDialog();
    QVERIFY(manage->isVisible());
    // The new fields are deliberately invalid (empty and "x"), yet only the current-password error
    // may show, leaving the store unchanged.
    typeAndClick(manage, {{"manageCurrentEdit", "wrong"}, {"manageNewEdit", ""}, {"manageConfirmEdit", "x"}}, button);
    QCOMPARE(labelText(manage, "manageCurrentErrorLabel"), QStringLiteral("Incorrect Primary Password entered"));
    QCOMPARE(labelText(manage, "manageNewErrorLabel"), QString());
    QVERIFY(manage->isVisible());
    QVERIFY(store.store()->primaryPassword().isSet());
    QCOMPARE(storedLoginsUnder(QStringLiteral("right")), QList<Login>{kAlice});
    // Closed by hand, since the refused click leaves the dialog open.
    manage->close();
}

void TestPrimaryPasswordDialogs::dialogTexts()
{
    PasswordManager store;
    PrimaryPasswordDialogs *dialogs = store.primaryPasswordDialogs();
    QCOMPARE(dialogs->setPasswordDialog()->windowTitle(), QStringLiteral("Set Primary Password"));
    QCOMPARE(dialogs->enterPasswordDialog()->windowTitle(), QStringLiteral("Password Required"));
    QCOMPARE(dialogs->managePasswordDialog()->windowTitle(), QStringLiteral("Manage Primary Password"));
    // All three dialogs must be modal and must mask every line edit they contain.
    for (QDialog *d : {dialogs->setPasswordDialog(), dialogs->enterPasswordDialog(), dialogs->managePasswordDialog()}) {
        QVERIFY(d->isModal());
        for (QLineEdit *e : d->findChildren<QLineEdit *>())
            QCOMPARE(e->echoMode(), QLineEdit::Password);
    }
    QCOMPARE(edit(dialogs->enterPasswordDialog(), "enterEdit")->placeholderText(), QStringLiteral("Enter Primary Password"));
    // The error label's colour is given by this exact style sheet text.
    QCOMPARE(dialogs->setPasswordDialog()->findChild<QLabel *>(QStringLiteral("setErrorLabel"))->styleSheet(),
             QStringLiteral("QLabel { color : red; }"));
}

namespace {
QString wrappedKeyText()
{
    // Reads the wrapped data key text as stored in the settings.
    return DataKeyVault::wrappedText();
}

// A null string removes every key in the wrapped-key group; any other text is stored under the
// wrapped-key entry.
void setWrappedKeyText(const QString &text)
{
    QSettings settings;
    settings.beginGroup(CredentialSettings::WrappedDataKeyGroup);
    if (text.isNull())
        settings.remove(QString());
    else
        settings.setValue(CredentialSettings::WrappedDataKeyKey, text);
}

// The wrapped key with its stored cost replaced.
QString withCost(const QString &wrapped, quint32 opsLimit, quint32 memLimitKiB)
{
    // Decodes the Base64 text, overwrites four bytes at offset 2 with opsLimit and four at offset
    // 6 with memLimitKiB, both big-endian, and re-encodes it; the decoded key must be at least 10
    // bytes long. For example, opsLimit 32 writes 00 00 00 20 into bytes 2 to 5.
    QByteArray bytes = QByteArray::fromBase64(wrapped.toLatin1());
    qToBigEndian<quint32>(opsLimit, bytes.data() + 2);
    qToBigEndian<quint32>(memLimitKiB, bytes.data() + 6);
    return QString::fromLatin1(bytes.toBase64());
}
} // namespace

void TestPrimaryPasswordDialogs::damagedKeyIsNotAWrongPassword_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("attempt");
    QTest::addColumn<int>("unlockError");
    // Every row but the first expects this error, even when the attempt is the right password.
    const int damaged = int(PrimaryPassword::UnlockError::Damaged);
    // The rows that go one past the ceiling are built from the current maximum cost, so they
    // follow it if it changes.
    const WrappedDataKey::Cost ceiling = WrappedDataKey::maximumCost();
    QTest::newRow("wrong password") << "none" << "wrong" << int(PrimaryPassword::UnlockError::WrongPassword);
    // What the earlier ceiling still accepted: half a minute and a gigabyte per attempt.
    QTest::newRow("32 passes over 1 GiB") << "cost 32 1048576" << "right" << damaged;
    QTest::newRow("one pass too many") << QStringLiteral("cost %1 64").arg(ceiling.opsLimit + 1) << "right" << damaged;
    QTest::newRow("1 KiB too much memory") << QStringLiteral("cost 1 %1").arg(ceiling.memLimitKiB + 1) << "right"
                                           << damaged;
    // Zero passes and 4 KiB of memory are below the accepted floor.
    QTest::newRow("no passes") << "cost 0 64" << "right" << damaged;
    QTest::newRow("below 8 KiB") << "cost 1 4" << "right" << damaged;
    // Truncation drops the last 8 characters, "garble" puts "!" (outside the Base64 alphabet) in
    // place of the first character, and "remove" deletes the whole group.
    QTest::newRow("truncated") << "truncate" << "right" << damaged;
    QTest::newRow("not Base64") << "garble" << "right" << damaged;
    QTest::newRow("missing") << "remove" << "right" << damaged;
    // A missing key is reported as damaged even when the password is also wrong.
    QTest::newRow("missing, wrong password") << "remove" << "wrong" << damaged;
}

// A wrapped key that no password can open (cost or length out of range, unreadable) is refused as
// damaged at once, without Argon2id, and the player is not told that the password was wrong.
void TestPrimaryPasswordDialogs::damagedKeyIsNotAWrongPassword()
{
    QFETCH(QString, damage);
    QFETCH(QString, attempt);
    QFETCH(int, unlockError);
    {
        PasswordManager writer;
        QCOMPARE(writer.store()->addLogin(kAlice.userName, kAlice.password), 0);
        // Setting the password inside the scoped writer stores the wrapped key before the damage
        // is applied.
        QCOMPARE(writer.store()->primaryPassword().set(QStringLiteral("right")), 0);
    }
    // Read after the writer is destroyed, so this is the text in the settings that the damage rows
    // then rewrite.
    const QString wrapped = wrappedKeyText();
    const QStringList parts = damage.split(QLatin1Char(' '));
    if (parts.first() == QLatin1String("cost"))
        setWrappedKeyText(withCost(wrapped, parts.at(1).toUInt(), parts.at(2).toUInt()));
    else if (damage == QLatin1String("truncate"))
        setWrappedKeyText(wrapped.left(wrapped.size() - 8));
    else if (damage == QLatin1String("garble"))
        setWrappedKeyText(QStringLiteral("!") + wrapped.mid(1));
    else if (damage == QLatin1String("remove"))
        setWrappedKeyText(QString());
    // Snapshot taken after the damage, to prove that a failed unlock leaves the settings
    // untouched.
    const QByteArray before = m_settings->rawContents();

    PasswordManager store;
    QElapsedTimer clock;
    clock.start();
    const int result = store.store()->primaryPassword().verify(attempt);
    // A damaged key must fail within a second; the wrong-password row is fast too, because init()
    // set the minimum cost.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(int(PrimaryPassword::unlockError(result)), unlockError);
    // Each error the unlock can return has a message to show.
    QVERIFY(!PrimaryPassword::unlockErrorString(PrimaryPassword::unlockError(result)).isEmpty());

    QString shown;
    int granted = 0;
    // The same attempt goes through the enter dialog; the error label is read and the dialog
    // rejected, because the right password cannot open a damaged key.
    ModalAnswerer enter([&](QWidget *d) {
        typeAndClick(d, {{"enterEdit", attempt}}, QStringLiteral("Ok"));
        shown = labelText(d, "enterErrorLabel");
        ModalAnswerer::rejectDialog(d);
    });
    store.requestAccess([&] { ++granted; }, [] {}, false);
    QVERIFY(enter.answered());
    QCOMPARE(granted, 0);
    // Damage shows the damaged-logins text, and only a real wrong password shows the
    // incorrect-password text.
    QCOMPARE(shown, unlockError == int(PrimaryPassword::UnlockError::Damaged)
                        ? interfaceText(TextId::SavedLoginsDamaged)
                        : interfaceText(TextId::IncorrectPrimaryPassword));
    // The generic loading error is not shown for either case.
    QVERIFY(shown != interfaceText(TextId::ErrorLoadingCredentials));
    // Unchanged settings show that a failed unlock leaves the damaged key in place, neither
    // rewritten nor removed.
    QCOMPARE(m_settings->rawContents(), before);
}

// Argon2id at a real cost runs on a worker: the dialog shows that it works and takes no input,
// and the event loop keeps turning until the answer comes.
void TestPrimaryPasswordDialogs::derivationRunsOffTheGuiThread()
{
    // Half the shipped cost: long enough to watch on any machine, short enough for the suite.
    DataKeyVault::setWrapCost(WrappedDataKey::Cost{3, 64 * 1024});
    {
        PasswordManager writer;
        QCOMPARE(writer.store()->addLogin(kAlice.userName, kAlice.password), 0);
        QCOMPARE(writer.store()->primaryPassword().set(QStringLiteral("right")), 0);
    }

    // The store's own form: it returns before the answer, which comes from the event loop.
    {
        PasswordManager store;
        int ticks = 0;
        // The timer fires only while the event loop runs, so its tick count shows whether the loop
        // kept turning during derivation.
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] { ++ticks; });
        ticker.start(5);
        int result = -1;
        int ticksAtAnswer = -1;
        // The ticker is also the context object for the callback, which receives the result code.
        store.store()->primaryPassword().verifyAsync(QStringLiteral("right"), &ticker, [&](int value) {
            result = value;
            ticksAtAnswer = ticks;
        });
        // Still -1 right after the call, so verifyAsync returned before any result existed.
        QCOMPARE(result, -1);
        QVERIFY(store.store()->primaryPassword().isDeriving());
        QTRY_COMPARE_WITH_TIMEOUT(result, 0, 10000);
        // At least 3 ticks at 5 ms means the loop turned for about 15 ms or more before the answer
        // arrived.
        QVERIFY2(ticksAtAnswer >= 3, qPrintable(QString::number(ticksAtAnswer)));
        QVERIFY(!store.store()->primaryPassword().isDeriving());
        QCOMPARE(store.store()->logins(), QList<Login>{kAlice});
    }

    // The enter dialog while it waits.
    PasswordManager store;
    int ticks = 0;
    int busyTicks = 0;
    QString workingText;
    QTimer ticker;
    // QPointer turns null if the dialog is destroyed, so the tick handler stops inspecting it.
    QPointer<QDialog> enterDialog;
    // Each tick counts as busy only when Ok and the field are disabled and both the progress bar
    // and the working label are visible.
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        ++ticks;
        if (!enterDialog)
            return;
        const auto *ok = ModalAnswerer::findButton(enterDialog, QStringLiteral("Ok"));
        const auto *bar = enterDialog->findChild<QProgressBar *>();
        const auto *label = enterDialog->findChild<QLabel *>(QStringLiteral("workingLabel"));
        if (ok && !ok->isEnabled() && !edit(enterDialog, "enterEdit")->isEnabled() && bar && bar->isVisible()
            && label && label->isVisible()) {
            ++busyTicks;
            workingText = label->text();
        }
    });
    int granted = 0;
    ModalAnswerer enter([&](QWidget *d) {
        enterDialog = qobject_cast<QDialog *>(d);
        // The ticker runs only while the answerer is inside the dialog, from just before Ok is
        // clicked until that click returns.
        ticker.start(5);
        typeAndClick(d, {{"enterEdit", "right"}}, QStringLiteral("Ok"));
        ticker.stop();
    });
    store.requestAccess([&] { ++granted; }, [] {}, false);
    QVERIFY(enter.answered());
    QCOMPARE(granted, 1);
    QVERIFY2(busyTicks >= 3, qPrintable(QStringLiteral("%1 of %2").arg(busyTicks).arg(ticks)));
    QCOMPARE(workingText, interfaceText(TextId::CheckingPrimaryPassword));
    // After the answer the progress bar is hidden and Ok is enabled again.
    QVERIFY(!enterDialog->findChild<QProgressBar *>()->isVisible());
    QVERIFY(ModalAnswerer::findButton(enterDialog, QStringLiteral("Ok"))->isEnabled());
    QVERIFY(store.store()->primaryPassword().isUnlocked());
}

// On its own, each dialog does only the store operation it exists for; Cancel, the forgotten
// password and the removal are reported, and whoever handles them decides.
void TestPrimaryPasswordDialogs::eachDialogReportsWhatThePlayerChose()
{
    {
        PasswordManager store;
        QCOMPARE(store.store()->addLogin(kAlice.userName, kAlice.password), 0);
        // Built directly on the store, with no parent and no window flags, outside
        // PrimaryPasswordDialogs, so only its own signals and store operations are observed.
        SetPrimaryPasswordDialog set(store.store(), nullptr, Qt::WindowFlags());
        QSignalSpy setDone(&set, &SetPrimaryPasswordDialog::primaryPasswordSet);
        QSignalSpy cancelled(&set, &SetPrimaryPasswordDialog::cancelled);
        {
            ModalAnswerer cancel([](QWidget *d) { ModalAnswerer::clickButton(d, QStringLiteral("Cancel")); });
            set.execEmpty();
            QVERIFY(cancel.answered());
        }
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(setDone.count(), 0);
        // Cancel emits cancelled only and leaves the store without a primary password.
        QVERIFY(!store.store()->primaryPassword().isSet());
        {
            ModalAnswerer answer([](QWidget *d) {
                typeAndClick(d, {{"setNewEdit", "right"}, {"setConfirmEdit", "right"}}, QStringLiteral("Set"));
            });
            set.execEmpty();
            QVERIFY(answer.answered());
        }
        QCOMPARE(setDone.count(), 1);
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(!set.isVisible());
        QVERIFY(store.store()->primaryPassword().isSet());
        // The first run's cancel gives two opt-outs; the second run gives one opt-out and then the
        // selection, the same pattern as the single-dialog tests.
        QCOMPARE(funnelSteps(*m_funnel), (QStringList{kOptout, kOptout, kOptout, kSelected}));
    }

    // A new run: the saved logins are locked.
    PasswordManager store;
    EnterPrimaryPasswordDialog enter(store.store(), nullptr, Qt::WindowFlags());
    QSignalSpy accepted(&enter, &EnterPrimaryPasswordDialog::passwordAccepted);
    int forgotten = 0;
    bool keptOnForgot = false;
    // The handler records the state at the moment forgotRequested is emitted: the password is
    // still set, the logins are still under "right", the dialog is open and no message box is
    // active, so the dialog itself resets nothing and asks nothing.
    QObject::connect(&enter, &EnterPrimaryPasswordDialog::forgotRequested, &enter, [&] {
        ++forgotten;
        keptOnForgot = store.store()->primaryPassword().isSet()
                       && storedLoginsUnder(QStringLiteral("right")) == QList<Login>{kAlice} && enter.isVisible()
                       && !qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    });
    int acceptedWhileOpen = -1;
    {
        ModalAnswerer answer([&](QWidget *d) {
            ModalAnswerer::clickButton(d, QStringLiteral("Forgot Primary Password?"));
            typeAndClick(d, {{"enterEdit", "wrong"}}, QStringLiteral("Ok"));
            // A wrong attempt emits nothing, so the count read while the dialog is still open must
            // be zero.
            acceptedWhileOpen = accepted.count();
            typeAndClick(d, {{"enterEdit", "right"}}, QStringLiteral("Ok"));
        });
        enter.execEmpty();
        QVERIFY(answer.answered());
    }
    QCOMPARE(forgotten, 1);
    QVERIFY(keptOnForgot);
    QCOMPARE(acceptedWhileOpen, 0);
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!enter.isVisible());
    QVERIFY(store.store()->primaryPassword().isUnlocked());

    ManagePrimaryPasswordDialog manage(store.store(), nullptr, Qt::WindowFlags());
    int removals = 0;
    bool keptOnRemove = false;
    // Captures the state when removal is requested: still set, dialog open, no confirmation box,
    // so the dialog leaves asking and removing to whoever handles the signal.
    QObject::connect(&manage, &ManagePrimaryPasswordDialog::removeRequested, &manage, [&] {
        ++removals;
        keptOnRemove = store.store()->primaryPassword().isSet() && manage.isVisible()
                       && !qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    });
    manage.showEmpty();
    QVERIFY(manage.isVisible());
    typeAndClick(&manage, {{"manageCurrentEdit", "wrong"}}, QStringLiteral("Remove Primary Password"));
    // A wrong current password does not emit removeRequested.
    QCOMPARE(removals, 0);
    QCOMPARE(labelText(&manage, "manageCurrentErrorLabel"), QStringLiteral("Incorrect Primary Password entered"));
    typeAndClick(&manage, {{"manageCurrentEdit", "right"}}, QStringLiteral("Remove Primary Password"));
    QCOMPARE(removals, 1);
    QVERIFY(keptOnRemove);
    QCOMPARE(labelText(&manage, "manageCurrentErrorLabel"), QString());
    QVERIFY(manage.isVisible());
    QVERIFY(store.store()->primaryPassword().isSet());
    // The removal is run by hand as a handler would after confirming, and it hides the dialog and
    // clears the password.
    manage.removePrimaryPassword();
    QVERIFY(!manage.isVisible());
    QVERIFY(!store.store()->primaryPassword().isSet());
    QCOMPARE(storedLogins(), QList<Login>{kAlice});
}

void TestPrimaryPasswordDialogs::destructiveQuestionsDefaultToTheSafeAnswer_data()
{
    QTest::addColumn<int>("question");
    // The row numbers pick a case in the switch below; 2 reaches the default branch.
    QTest::newRow("delete saved logins") << 0;
    QTest::newRow("reset after a forgotten primary password") << 1;
    QTest::newRow("remove the primary password") << 2;
}

void TestPrimaryPasswordDialogs::destructiveQuestionsDefaultToTheSafeAnswer()
{
    QFETCH(int, question);
    // The player presses Enter at once: the answer that keeps everything.
    ModalAnswerer enter([](QWidget *box) { QTest::keyClick(box, Qt::Key_Return); });
    // Starts true so that a question that never runs cannot pass the check.
    bool confirmed = true;
    switch (question) {
    case 0:
        confirmed = CredentialMessages::confirmRemoval(nullptr, interfaceText(TextId::DeleteSavedPasswords),
                                                       interfaceText(TextId::DeleteAllConfirm));
        break;
    case 1:
        confirmed = CredentialMessages::confirmResetAfterForgottenPrimaryPassword();
        break;
    default:
        confirmed = CredentialMessages::confirmPrimaryPasswordRemoval();
        break;
    }
    QVERIFY(enter.answered());
    QVERIFY(!confirmed);
}

void TestPrimaryPasswordDialogs::enterAppliesTheManageForm()
{
    PasswordManager store;
    QCOMPARE(store.store()->addLogin(kAlice.userName, kAlice.password), 0);
    QCOMPARE(store.store()->primaryPassword().set(QStringLiteral("right")), 0);
    ManagePrimaryPasswordDialog manage(store.store(), nullptr, Qt::WindowFlags());
    manage.showEmpty();
    edit(&manage, "manageCurrentEdit")->setText(QStringLiteral("right"));
    edit(&manage, "manageNewEdit")->setText(QStringLiteral("newer"));
    edit(&manage, "manageConfirmEdit")->setText(QStringLiteral("newer"));
    QTest::keyClick(edit(&manage, "manageConfirmEdit"), Qt::Key_Return);
    // Return in the confirm field submits the form; QTRY waits because the dialog may close after
    // the call returns.
    QTRY_VERIFY(!manage.isVisible());
    QCOMPARE(storedLoginsUnder(QStringLiteral("newer")), QList<Login>{kAlice});
}

void TestPrimaryPasswordDialogs::keyboardNeverReachesRemoveOrForgot()
{
    {
        PasswordManager writer;
        QCOMPARE(writer.store()->addLogin(kAlice.userName, kAlice.password), 0);
        QCOMPARE(writer.store()->primaryPassword().set(QStringLiteral("right")), 0);
    }
    // The unlock prompt: Tab, Enter, Enter from the password field.
    PasswordManager store;
    PrimaryPasswordDialogs *dialogs = store.primaryPasswordDialogs();
    std::unique_ptr<ModalAnswerer> question;
    // Starts true so that the check fails if the answerer never runs.
    bool forgotFocused = true;
    ModalAnswerer keys([&](QWidget *dialog) {
        // Tab moves focus away from the password field, and the forgot button must not be its next
        // stop.
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Tab);
        forgotFocused = dialog->focusWidget() == dialog->findChild<QPushButton *>(QStringLiteral("forgotButton"));
        // Made before Return so that any question raised by it is also answered with Return, which
        // the previous test shows is the safe answer.
        question = std::make_unique<ModalAnswerer>([](QWidget *box) { QTest::keyClick(box, Qt::Key_Return); });
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
        // The dialog is rejected if Return left it open, so askPrimaryPassword can return.
        if (dialog->isVisible())
            ModalAnswerer::rejectDialog(dialog);
    });
    dialogs->askPrimaryPassword([] {}, [] {});
    QVERIFY(keys.answered());
    QVERIFY(!forgotFocused);
    QVERIFY(store.store()->primaryPassword().isSet());
    // Whatever Return did, the primary password and the logins are still in place.
    QCOMPARE(storedLoginsUnder(QStringLiteral("right")), QList<Login>{kAlice});

    // The manage dialog: Tab after the last field, then Enter, with the right current password.
    QCOMPARE(store.store()->primaryPassword().verify(QStringLiteral("right")), 0);
    ManagePrimaryPasswordDialog manage(store.store(), nullptr, Qt::WindowFlags());
    QSignalSpy removal(&manage, &ManagePrimaryPasswordDialog::removeRequested);
    manage.showEmpty();
    edit(&manage, "manageCurrentEdit")->setText(QStringLiteral("right"));
    QLineEdit *confirm = edit(&manage, "manageConfirmEdit");
    confirm->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(confirm, Qt::Key_Tab);
    // Tab from the last field must not move focus to the remove button.
    QVERIFY(manage.focusWidget() != manage.findChild<QPushButton *>(QStringLiteral("removeButton")));
    QTest::keyClick(manage.focusWidget() ? manage.focusWidget() : &manage, Qt::Key_Return);
    // Return from there must neither request removal nor change the password.
    QCOMPARE(removal.count(), 0);
    QVERIFY(store.store()->primaryPassword().isSet());
}

void TestPrimaryPasswordDialogs::wrongPasswordIsSelectedForTheNextTry()
{
    {
        PasswordManager writer;
        QCOMPARE(writer.store()->addLogin(kAlice.userName, kAlice.password), 0);
        QCOMPARE(writer.store()->primaryPassword().set(QStringLiteral("right")), 0);
    }
    PasswordManager store;
    EnterPrimaryPasswordDialog enter(store.store(), nullptr, Qt::WindowFlags());
    QString selected;
    ModalAnswerer answer([&](QWidget *d) {
        typeAndClick(d, {{"enterEdit", "wrong"}}, QStringLiteral("Ok"));
        // After a refused attempt the whole entry is selected, so typing the next try replaces it.
        selected = edit(d, "enterEdit")->selectedText();
        ModalAnswerer::clickButton(d, QStringLiteral("Cancel"));
    });
    enter.execEmpty();
    QVERIFY(answer.answered());
    QCOMPARE(selected, QStringLiteral("wrong"));
}

void TestPrimaryPasswordDialogs::successIsToldBriefly()
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    PasswordManager store;
    // Notices appear as BriefNotice children of the attached window, which the lambda below
    // collects.
    store.attachToWindow(&window);
    QCOMPARE(store.store()->addLogin(kAlice.userName, kAlice.password), 0);
    PrimaryPasswordDialogs *dialogs = store.primaryPasswordDialogs();
    const auto notices = [&window] {
        QStringList texts;
        for (const BriefNotice *notice : window.findChildren<BriefNotice *>())
            texts << notice->text();
        return texts;
    };

    {
        ModalAnswerer answer([](QWidget *d) {
            typeAndClick(d, {{"setNewEdit", "right"}, {"setConfirmEdit", "right"}}, QStringLiteral("Set"));
        });
        dialogs->showSet([] {}, [] {});
        // QTRY waits for the answer, since showSet need not block the way exec() does.
        QTRY_VERIFY(answer.answered());
    }
    QTRY_COMPARE(notices(), QStringList{interfaceText(TextId::PrimaryPasswordSetNotice)});
    // It goes by itself.
    QTRY_VERIFY_WITH_TIMEOUT(notices().isEmpty(), BriefNotice::ShownMs + 2000);

    dialogs->showManage();
    QDialog *manage = dialogs->managePasswordDialog();
    typeAndClick(manage, {{"manageCurrentEdit", "right"}, {"manageNewEdit", "newer"}, {"manageConfirmEdit", "newer"}},
                 QStringLiteral("Change Primary Password"));
    QTRY_COMPARE(notices(), QStringList{interfaceText(TextId::PrimaryPasswordChangedNotice)});
    QTRY_VERIFY_WITH_TIMEOUT(notices().isEmpty(), BriefNotice::ShownMs + 2000);

    dialogs->showManage();
    edit(manage, "manageCurrentEdit")->setText(QStringLiteral("newer"));
    // The button text comes from interfaceText, the same source the confirmation box uses for its
    // label.
    ModalAnswerer confirm([](QWidget *box) { ModalAnswerer::clickButton(box, interfaceText(TextId::YesRemoveIt)); });
    QVERIFY(ModalAnswerer::clickButton(manage, QStringLiteral("Remove Primary Password")));
    QTRY_VERIFY(confirm.answered());
    QTRY_COMPARE(notices(), QStringList{interfaceText(TextId::PrimaryPasswordRemovedNotice)});
    QVERIFY(!store.store()->primaryPassword().isSet());
    // Removal shows its own notice and leaves the logins readable without a password.
    QCOMPARE(storedLogins(), QList<Login>{kAlice});
}

void TestPrimaryPasswordDialogs::filledFieldsKeepTheirNames()
{
    PasswordManager store;
    PrimaryPasswordDialogs *dialogs = store.primaryPasswordDialogs();
    // The enter dialog is not listed, so only the set and manage fields are checked.
    const QList<QPair<QDialog *, QStringList>> fields = {
        {dialogs->setPasswordDialog(), {"setNewEdit", "setConfirmEdit"}},
        {dialogs->managePasswordDialog(), {"manageCurrentEdit", "manageNewEdit", "manageConfirmEdit"}},
    };
    for (const auto &dialog : fields) {
        dialog.first->show();
        for (const QString &name : dialog.second) {
            QLineEdit *field = edit(dialog.first, qPrintable(name));
            // Typed text hides a line edit's placeholder, so a separate label must keep the
            // field's name visible.
            field->setText(QStringLiteral("typed"));
            const QList<QLabel *> labels = dialog.first->findChildren<QLabel *>();
            // The label is found through its buddy link to this field, not through its name.
            const auto label = std::find_if(labels.cbegin(), labels.cend(), [field](QLabel *l) { return l->buddy() == field; });
            QVERIFY2(label != labels.cend(), qPrintable(name));
            QVERIFY((*label)->isVisible());
            // The label repeats the placeholder text exactly, and that text must not be empty.
            QCOMPARE((*label)->text(), field->placeholderText());
            QVERIFY(!(*label)->text().isEmpty());
        }
        dialog.first->close();
    }
}

// Builds the application object and runs each private slot in turn; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPrimaryPasswordDialogs)
#include "tst_primarypassworddialogs.moc"
