/*
 * Drives the credentials window, its editor, the primary-password dialogs and the login menu
 * through their widgets, with ModalAnswerer closing each modal dialog as it appears. Every test
 * function and data row starts from cleared settings and a new RecordingStore, whose scripts list
 * records the page scripts it was asked to run. Logins are stored either through the store or
 * through a separate PasswordManager that writes the shared settings and is then destroyed. Rows,
 * buttons and menu entries are found by text and by order, so several tests rely on logins being
 * listed in the order they were saved.
 */
#include "credentialtestsupport.h"
#include "login/loginmenuwindow.h"
#include "login/passwordeditwindow.h"
#include "login/passwordwindow.h"
#include "login/primarypassworddialogs.h"
#include "siterules/loginform.h"
#include "texts/interfacetext.h"

#include "modalanswerer.h"
#include "testsettings.h"

#include <QAbstractButton>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QWidgetAction>
#include <QtTest>
#include <memory>

using namespace CredentialTest;

// Dialog answerers are created before the click that opens the dialog, because a modal dialog
// blocks that click until it closes.
class TestPasswordWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowsShowSavedLogins();
    void editingFirstOfThreeMovesItLast();
    void addingDuplicateNameKeepsBoth();
    void removeAsksFirst_data();
    void removeAsksFirst();
    void emptyFieldDoesNothing_data();
    void emptyFieldDoesNothing();
    void primaryPasswordHint();
    void loginMenuWithoutCredentialsShowsNothing();
    void loginMenuFillsForm();
    void loginMenuAsksPrimaryPasswordFirst_data();
    void loginMenuAsksPrimaryPasswordFirst();
    void loginMenuPopupPoint();
    void namesShownExactly();
    void unreadableLoginsAreReported_data();
    void unreadableLoginsAreReported();
    void removeAllStartsOverOnlyWhenConfirmed_data();
    void removeAllStartsOverOnlyWhenConfirmed();
    void emptyStateInsteadOfRows();
    void passwordShownOnRequest_data();
    void passwordShownOnRequest();
    void editorLabelsAligned();
    void neverSavedNamesAreListedAndRemovable();

private:
    std::unique_ptr<TestSettings> m_settings;
    // Recreated by init for each test function and data row, so no logins or window state carry
    // over.
    std::unique_ptr<RecordingStore> m_store;
};

namespace {
// Saved in this order they give the rows alice, bob, carol; several tests use bob at index 1 or at
// menu action 2.
QList<Login> threeLogins()
{
    return {{QStringLiteral("alice"), QStringLiteral("pw-a")},
            {QStringLiteral("bob"), QStringLiteral("pw-b")},
            {QStringLiteral("carol"), QStringLiteral("pw-c")}};
}

// The user names of the window's rows, top to bottom.
QStringList rowNames(PasswordWindow *window)
{
    QStringList names;
    QWidget *content = window->findChild<QScrollArea *>()->widget();
    for (QLabel *label : content->findChildren<QLabel *>()) {
        // Every masked password reads as eight asterisks, so skipping that text leaves the name
        // labels and the never-saved markers, found in the order the rows were built.
        if (label->text() != QLatin1String("********"))
            names << label->text();
    }
    return names;
}

QPushButton *rowButton(PasswordWindow *window, int row, const QString &text)
{
    QWidget *content = window->findChild<QScrollArea *>()->widget();
    QList<QPushButton *> matches;
    for (QPushButton *b : content->findChildren<QPushButton *>()) {
        if (b->text() == text)
            matches << b;
    }
    // The row counts only buttons with this text, so with one Hide button shown, index 1 is out of
    // range and QList::value returns null.
    return matches.value(row);
}

// The entries' texts as the player reads them (a mnemonic "&" is not shown).
QStringList menuEntries(QMenu *menu)
{
    QStringList names;
    for (QAction *a : menu->actions()) {
        // Widget actions are left out, so only the chooseable entries remain.
        if (!qobject_cast<QWidgetAction *>(a))
            names << a->iconText();
    }
    return names;
}
} // namespace

void TestPasswordWindow::initTestCase()
{
    m_settings = std::make_unique<TestSettings>(QStringLiteral("Veltrix GmbH"), QStringLiteral("Corsairgale"));
    prepareProcess();
}

void TestPasswordWindow::init()
{
    m_settings->clear();
    // The store is created only after the settings are cleared, so it starts with no logins.
    setUserId();
    m_store = std::make_unique<RecordingStore>();
    // The one-time note about the key kept in the settings has its own test.
    m_store->store()->setUnprotectedKeyNoteShown();
}

void TestPasswordWindow::cleanup()
{
    m_store.reset();
}

void TestPasswordWindow::rowsShowSavedLogins()
{
    for (const Login &pair : threeLogins())
        QCOMPARE(m_store->store()->addLogin(pair.userName, pair.password), 0);
    m_store->showPasswordWindow();
    PasswordWindow *window = m_store->passwordWindow();
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("My Credentials"));
    QCOMPARE(rowNames(window), (QStringList{"alice", "bob", "carol"}));
    // Two labels per row, a name and a masked password: three rows give six.
    QCOMPARE(window->findChild<QScrollArea *>()->widget()->findChildren<QLabel *>(QString()).size(), 6);
    // Names of any length: the passwords and the buttons stand in columns.
    const QList<QLabel *> labels = window->findChild<QScrollArea *>()->widget()->findChildren<QLabel *>();
    // Retried until the layout has placed the labels.
    QTRY_VERIFY(labels.at(1)->x() > labels.at(0)->x());
    // Labels 1 and 5 are the passwords of the first and last rows; an equal x means one column
    // whatever the name lengths.
    QCOMPARE(labels.at(1)->x(), labels.at(5)->x());
    QCOMPARE(rowButton(window, 0, QStringLiteral("Edit"))->x(), rowButton(window, 2, QStringLiteral("Edit"))->x());
    window->close();
    QVERIFY(!window->isVisible());
}

void TestPasswordWindow::editingFirstOfThreeMovesItLast()
{
    for (const Login &pair : threeLogins())
        QCOMPARE(m_store->store()->addLogin(pair.userName, pair.password), 0);
    m_store->openPasswordWindow();
    PasswordWindow *window = m_store->passwordWindow();
    rowButton(window, 0, QStringLiteral("Edit"))->click();
    PasswordEditWindow *editor = window->editor();
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->windowTitle(), QStringLiteral("Edit"));
    QCOMPARE(edit(editor, "usernameEdit")->text(), QStringLiteral("alice"));
    QCOMPARE(edit(editor, "passwordEdit")->text(), QStringLiteral("pw-a"));
    QCOMPARE(editor->findChild<QPushButton *>(QStringLiteral("actionButton"))->text(), QStringLiteral("Save"));
    edit(editor, "passwordEdit")->setText(QStringLiteral("pw-a2"));
    QVERIFY(ModalAnswerer::clickButton(editor, QStringLiteral("Save")));
    QVERIFY(!editor->isVisible());
    // Saving an edited login removes it and appends it, so alice moves from first to last with her
    // new password.
    QCOMPARE(storedLogins(),
             (QList<Login>{{"bob", "pw-b"}, {"carol", "pw-c"}, {"alice", "pw-a2"}}));
    QCOMPARE(rowNames(window), (QStringList{"bob", "carol", "alice"}));
}

void TestPasswordWindow::addingDuplicateNameKeepsBoth()
{
    QCOMPARE(m_store->store()->addLogin(QStringLiteral("alice"), QStringLiteral("first")), 0);
    m_store->openPasswordWindow();
    PasswordWindow *window = m_store->passwordWindow();
    QVERIFY(ModalAnswerer::clickButton(window, QStringLiteral("Add Credentials")));
    PasswordEditWindow *editor = window->editor();
    QCOMPARE(editor->windowTitle(), QStringLiteral("Add Credentials"));
    QCOMPARE(editor->findChild<QPushButton *>(QStringLiteral("actionButton"))->text(), QStringLiteral("Add"));
    edit(editor, "usernameEdit")->setText(QStringLiteral("alice"));
    edit(editor, "passwordEdit")->setText(QStringLiteral("second"));
    QVERIFY(ModalAnswerer::clickButton(editor, QStringLiteral("Add")));
    QCOMPARE(storedLogins(),
             (QList<Login>{{"alice", "first"}, {"alice", "second"}}));
    QCOMPARE(rowNames(window), (QStringList{"alice", "alice"}));
    // With two logins of one name, the first saved one is returned.
    QCOMPARE(m_store->loginFor(GameName, QStringLiteral("alice")).password, QStringLiteral("first"));
}

void TestPasswordWindow::removeAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("remaining");
    // Removing the second alice row leaves bob and the alice with password three; declining leaves
    // all three.
    QTest::newRow("yes") << "Yes" << QStringList{"bob", "alice"};
    QTest::newRow("no") << "No" << QStringList{"alice", "bob", "alice"};
}

void TestPasswordWindow::removeAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, remaining);
    QCOMPARE(m_store->store()->addLogin(QStringLiteral("alice"), QStringLiteral("one")), 0);
    QCOMPARE(m_store->store()->addLogin(QStringLiteral("bob"), QStringLiteral("two")), 0);
    QCOMPARE(m_store->store()->addLogin(QStringLiteral("alice"), QStringLiteral("three")), 0);
    m_store->openPasswordWindow();
    PasswordWindow *window = m_store->passwordWindow();
    ModalAnswerer confirm([answer](QWidget *box) { ModalAnswerer::clickButton(box, answer); });
    // The second "alice" row: a confirmed removal still takes the first entry of that name.
    rowButton(window, 2, QStringLiteral("Remove"))->click();
    QVERIFY(confirm.answered());
    QCOMPARE(confirm.seenTitle(), QStringLiteral("Confirm"));
    QCOMPARE(confirm.seenText(), QStringLiteral("Are you sure?"));
    QStringList stored;
    for (const Login &pair : storedLogins())
        stored << pair.userName;
    QCOMPARE(stored, remaining);
    QCOMPARE(rowNames(window), remaining);
    // The alice left is the one saved last, so the first entry of that name was the one removed.
    if (answer == QLatin1String("Yes"))
        QCOMPARE(storedLogins().last().password, QStringLiteral("three"));
}

void TestPasswordWindow::emptyFieldDoesNothing_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("no user") << "" << "pw";
    QTest::newRow("no password") << "dave" << "";
}

void TestPasswordWindow::emptyFieldDoesNothing()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QCOMPARE(m_store->store()->addLogin(QStringLiteral("alice"), QStringLiteral("pw-a")), 0);
    // A byte snapshot of the settings file, so any write at all would show.
    const QByteArray before = m_settings->rawContents();
    m_store->openPasswordWindow();
    PasswordWindow *window = m_store->passwordWindow();
    QVERIFY(ModalAnswerer::clickButton(window, QStringLiteral("Add Credentials")));
    edit(window->editor(), "usernameEdit")->setText(user);
    edit(window->editor(), "passwordEdit")->setText(password);
    QVERIFY(ModalAnswerer::clickButton(window->editor(), QStringLiteral("Add")));
    // The editor stays open so the player can complete the empty field.
    QVERIFY(window->editor()->isVisible());
    QCOMPARE(m_settings->rawContents(), before);
    window->editor()->close();
}

void TestPasswordWindow::primaryPasswordHint()
{
    m_store->openPasswordWindow();
    PasswordWindow *window = m_store->passwordWindow();
    // Shown only while no primary password is set.
    QAbstractButton *setButton = ModalAnswerer::findButton(window, QStringLiteral("Set Primary Password"));
    QVERIFY(setButton->isVisible());
    ModalAnswerer set([](QWidget *d) {
        edit(d, "setNewEdit")->setText(QStringLiteral("p1"));
        edit(d, "setConfirmEdit")->setText(QStringLiteral("p1"));
        ModalAnswerer::clickButton(d, QStringLiteral("Set"));
    });
    setButton->click();
    QVERIFY(set.answered());
    QVERIFY(!setButton->isVisible());
    QVERIFY(m_store->store()->primaryPassword().isSet());
    window->close();
    m_store->openPasswordWindow();
    // The window object is reused across openings, so the same button pointer shows that the hint
    // stays hidden once a password is set.
    QVERIFY(!setButton->isVisible());
    window->close();
}

void TestPasswordWindow::loginMenuWithoutCredentialsShowsNothing()
{
    // With no saved login the menu is neither filled nor shown.
    m_store->showLoginMenu(100, 200, 150);
    QVERIFY(!m_store->loginMenu()->isVisible());
    QVERIFY(m_store->loginMenu()->actions().isEmpty());
}

void TestPasswordWindow::loginMenuFillsForm()
{
    for (const Login &pair : threeLogins())
        QCOMPARE(m_store->store()->addLogin(pair.userName, pair.password), 0);
    LoginMenuWindow *menu = m_store->loginMenu();
    m_store->showLoginMenu(100, 200, 150);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menuEntries(menu), (QStringList{"alice", "bob", "carol"}));
    // Index 2 of actions() also counts entries that menuEntries leaves out; here it picks bob, as
    // the expected script shows.
    menu->actions().at(2)->trigger();
    QCOMPARE(m_store->scripts, QStringList{LoginForm::fillScript("bob", "pw-b")});
    // Choosing an entry also closes the menu.
    QVERIFY(!menu->isVisible());
}

void TestPasswordWindow::loginMenuAsksPrimaryPasswordFirst_data()
{
    QTest::addColumn<QString>("typed");     // empty: the prompt is cancelled
    QTest::addColumn<QStringList>("scripts");
    QTest::newRow("cancel") << "" << QStringList();
    QTest::newRow("right password") << "primary" << QStringList{LoginForm::fillScript("bob", "pw-b")};
}

void TestPasswordWindow::loginMenuAsksPrimaryPasswordFirst()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, scripts);
    {
        // Written through another manager that is destroyed at the end of the block, so m_store
        // can see these logins only through the shared settings.
        PasswordManager writer;
        for (const Login &pair : threeLogins())
            QCOMPARE(writer.store()->addLogin(pair.userName, pair.password), 0);
        QCOMPARE(writer.store()->primaryPassword().set(QStringLiteral("primary")), 0);
        writer.store()->primaryPassword().setIsSet(true);
    }
    LoginMenuWindow *menu = m_store->loginMenu();
    m_store->showLoginMenu(100, 200, 150);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menuEntries(menu), (QStringList{"alice", "bob", "carol"}));
    // Listed without decryption: no password is in memory yet.
    QCOMPARE(m_store->loginFor(GameName, QStringLiteral("bob")).password, QString());

    // Types the password and confirms it, or cancels the prompt when the row's text is empty.
    ModalAnswerer prompt([typed](QWidget *d) {
        if (typed.isEmpty()) {
            ModalAnswerer::clickButton(d, QStringLiteral("Cancel"));
        } else {
            edit(d, "enterEdit")->setText(typed);
            ModalAnswerer::clickButton(d, QStringLiteral("Ok"));
        }
    });
    menu->actions().at(2)->trigger();
    QVERIFY(prompt.answered());
    QCOMPARE(prompt.seenTitle(), QStringLiteral("Password Required"));
    // A cancelled prompt runs no script; the right password runs only bob's fill script.
    QCOMPARE(m_store->scripts, scripts);
    // The store stays locked after a cancel.
    QCOMPARE(m_store->store()->primaryPassword().isUnlocked(), !typed.isEmpty());
}

void TestPasswordWindow::namesShownExactly()
{
    const QStringList names{QStringLiteral("<b>Bold</b> & co"), QStringLiteral("Tom & Jerry"),
                            QStringLiteral("a&&b"), QStringLiteral("<img src=x>")};
    for (const QString &name : names)
        QCOMPARE(m_store->store()->addLogin(name, QStringLiteral("pw")), 0);

    m_store->showPasswordWindow();
    PasswordWindow *window = m_store->passwordWindow();
    // Markup and ampersands come back as typed, in saved order.
    QCOMPARE(rowNames(window), names);
    for (QLabel *label : window->findChild<QScrollArea *>()->widget()->findChildren<QLabel *>()) {
        if (names.contains(label->text()))
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    window->close();

    LoginMenuWindow *menu = m_store->loginMenu();
    m_store->showLoginMenu(100, 200, 150);
    QTRY_VERIFY(menu->isVisible());
    // Matching the raw names means each ampersand reaches the player as typed, not as a shortcut
    // marker.
    QCOMPARE(menuEntries(menu), names);
    menu->actions().at(2)->trigger();
    // Action 2 is the second name, as in the other menu tests.
    QCOMPARE(m_store->scripts, QStringList{LoginForm::fillScript(names.at(1), QStringLiteral("pw"))});
}

namespace {
// Three saved logins, the second of which can no longer be read.
void saveWithOneUnreadable()
{
    // Saved through another manager, so the store under test reads these logins from the settings.
    PasswordManager writer;
    for (const Login &pair : threeLogins())
        QCOMPARE(writer.store()->addLogin(pair.userName, pair.password), 0);
    // Overwrites bob's stored value with text that cannot be decrypted.
    setStoredPasswordValue(1, QStringLiteral("!!not a cipher text!!"));
}
} // namespace

void TestPasswordWindow::unreadableLoginsAreReported_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("editor's save") << "edit";
    QTest::newRow("editor's add") << "add";
    QTest::newRow("remove") << "remove";
    QTest::newRow("login saved on the internal page") << "pending";
}

void TestPasswordWindow::unreadableLoginsAreReported()
{
    QFETCH(QString, where);
    saveWithOneUnreadable();
    // Compared at the end: a refused change leaves the settings byte for byte as they were.
    const QByteArray before = m_settings->rawContents();

    // Where the player changes something, the refusal is shown there: nothing is lost silently.
    std::unique_ptr<ModalAnswerer> report;
    // The report answerer is armed just before the step expected to cause the report, so it does
    // not take an earlier dialog.
    const auto armReport = [&report] {
        report = std::make_unique<ModalAnswerer>([](QWidget *box) { ModalAnswerer::clickButton(box, QStringLiteral("OK")); });
    };
    if (where == QLatin1String("pending")) {
        armReport();
        m_store->session()->setPendingLogin(QStringLiteral("dave"), QStringLiteral("pw-d"));
        // With no window open the refusal comes back as an error code, and a report dialog is
        // still shown.
        QCOMPARE(m_store->savePendingLogin(GameName), int(CredentialCipher::UnknownVersion));
    } else {
        {
            // Opening the window reports the unreadable login once; the scope drops this answerer
            // before the next dialog.
            ModalAnswerer opening([](QWidget *box) { ModalAnswerer::clickButton(box, QStringLiteral("OK")); });
            m_store->openPasswordWindow();
            QVERIFY(opening.answered());
        }
        PasswordWindow *window = m_store->passwordWindow();
        // The editor already exists before any row opens it, so its pointer stays valid for both
        // paths.
        PasswordEditWindow *editor = window->editor();
        if (where == QLatin1String("remove")) {
            // The confirmation first, then the report.
            ModalAnswerer confirm([&armReport](QWidget *box) {
                // Armed inside the confirmation, so it takes the report that follows the Yes.
                armReport();
                ModalAnswerer::clickButton(box, QStringLiteral("Yes"));
            });
            rowButton(window, 0, QStringLiteral("Remove"))->click();
            QVERIFY(confirm.answered());
        } else {
            armReport();
            if (where == QLatin1String("edit"))
                rowButton(window, 0, QStringLiteral("Edit"))->click();
            else
                QVERIFY(ModalAnswerer::clickButton(window, QStringLiteral("Add Credentials")));
            edit(editor, "usernameEdit")->setText(QStringLiteral("dave"));
            edit(editor, "passwordEdit")->setText(QStringLiteral("pw-d"));
            QVERIFY(ModalAnswerer::clickButton(editor, where == QLatin1String("edit") ? QStringLiteral("Save")
                                                                                   : QStringLiteral("Add")));
            // The editor stays open with what the player typed.
            QVERIFY(editor->isVisible());
            QCOMPARE(edit(editor, "usernameEdit")->text(), QStringLiteral("dave"));
        }
    }
    // Retried, since the report may come only after the triggering call has returned.
    QTRY_VERIFY(report->answered());
    QCOMPARE(report->seenTitle(), interfaceText(TextId::Error));
    QCOMPARE(report->seenText(), interfaceText(TextId::ErrorLoadingCredentials));
    QCOMPARE(m_settings->rawContents(), before);
}

void TestPasswordWindow::removeAllStartsOverOnlyWhenConfirmed_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("removed");
    QTest::newRow("confirmed") << "Yes" << true;
    QTest::newRow("declined") << "No" << false;
}

void TestPasswordWindow::removeAllStartsOverOnlyWhenConfirmed()
{
    QFETCH(QString, answer);
    QFETCH(bool, removed);
    // Removing all is the way out when a login cannot be read.
    saveWithOneUnreadable();
    const QByteArray before = m_settings->rawContents();
    {
        ModalAnswerer opening([](QWidget *box) { ModalAnswerer::clickButton(box, QStringLiteral("OK")); });
        m_store->openPasswordWindow();
        QVERIFY(opening.answered());
    }
    PasswordWindow *window = m_store->passwordWindow();

    ModalAnswerer confirm([answer](QWidget *box) { ModalAnswerer::clickButton(box, answer); });
    // The confirmation is modal, so its answerer was armed before this click.
    QVERIFY(ModalAnswerer::clickButton(window, QStringLiteral("Delete Saved Passwords")));
    QVERIFY(confirm.answered());
    QCOMPARE(confirm.seenTitle(), interfaceText(TextId::DeleteSavedPasswords));
    QCOMPARE(confirm.seenText(), interfaceText(TextId::DeleteAllConfirm));
    if (!removed) {
        QCOMPARE(m_settings->rawContents(), before);
        return;
    }
    // Confirmed, every login goes, the unreadable one as well, and the rows empty.
    QCOMPARE(storedLogins(), QList<Login>());
    QCOMPARE(rowNames(window), QStringList());
    // Saving works again.
    QCOMPARE(m_store->store()->addLogin(QStringLiteral("erin"), QStringLiteral("pw-e")), 0);
    QCOMPARE(storedLogins(), (QList<Login>{{"erin", "pw-e"}}));
}

void TestPasswordWindow::emptyStateInsteadOfRows()
{
    m_store->showPasswordWindow();
    PasswordWindow *window = m_store->passwordWindow();
    // The label that stands in the window's place when there are no rows.
    auto *none = window->findChild<QLabel *>(QStringLiteral("noSavedLoginsLabel"));
    auto *rows = window->findChild<QScrollArea *>();
    QVERIFY(none->isVisible());
    QCOMPARE(none->text(), interfaceText(TextId::NoSavedLogins));
    QVERIFY(!rows->isVisible());

    // A login added there takes the line's place, and removing it brings the line back.
    QVERIFY(ModalAnswerer::clickButton(window, QStringLiteral("Add Credentials")));
    edit(window->editor(), "usernameEdit")->setText(QStringLiteral("dave"));
    edit(window->editor(), "passwordEdit")->setText(QStringLiteral("pw-d"));
    QVERIFY(ModalAnswerer::clickButton(window->editor(), QStringLiteral("Add")));
    QVERIFY(!none->isVisible());
    QVERIFY(rows->isVisible());
    QCOMPARE(rowNames(window), QStringList{QStringLiteral("dave")});
    ModalAnswerer confirm([](QWidget *box) { ModalAnswerer::clickButton(box, QStringLiteral("Yes")); });
    rowButton(window, 0, QStringLiteral("Remove"))->click();
    QVERIFY(confirm.answered());
    QVERIFY(none->isVisible());
    QVERIFY(!rows->isVisible());
    window->close();

    // Saved logins that cannot be read are not "none yet".
    saveWithOneUnreadable();
    // The unreadable login is reported on opening, and the empty-state label stays hidden.
    ModalAnswerer report([](QWidget *box) { ModalAnswerer::clickButton(box, QStringLiteral("OK")); });
    m_store->openPasswordWindow();
    QVERIFY(report.answered());
    QVERIFY(!none->isVisible());
    window->close();
}

void TestPasswordWindow::passwordShownOnRequest_data()
{
    QTest::addColumn<bool>("primary");
    QTest::addColumn<QString>("typed"); // in the primary-password dialog; empty: Cancel
    QTest::addColumn<bool>("shown");
    QTest::newRow("no primary password") << false << "" << true;
    QTest::newRow("primary password entered") << true << "right" << true;
    QTest::newRow("primary password cancelled") << true << "" << false;
    QTest::newRow("wrong primary password, then cancelled") << true << "wrong" << false;
}

void TestPasswordWindow::passwordShownOnRequest()
{
    QFETCH(bool, primary);
    QFETCH(QString, typed);
    QFETCH(bool, shown);
    for (const Login &pair : threeLogins())
        QCOMPARE(m_store->store()->addLogin(pair.userName, pair.password), 0);
    if (primary)
        QCOMPARE(m_store->store()->primaryPassword().set(QStringLiteral("right")), 0);
    // Entered already to open the window: showing a password asks for it again all the same.
    m_store->openPasswordWindow();
    PasswordWindow *window = m_store->passwordWindow();
    const auto passwordText = [window](int row) {
        // Each row has a name label and then a password label, so row r's password is label 2r +
        // 1: row 1 is label 3.
        return window->findChild<QScrollArea *>()->widget()->findChildren<QLabel *>().at(2 * row + 1)->text();
    };
    QCOMPARE(passwordText(1), QStringLiteral("********"));

    // The window itself is modal: an answerer is armed only where a dialog must come.
    int asked = 0;
    QString promptTitle;
    std::unique_ptr<ModalAnswerer> prompt;
    if (primary) {
        // Counts prompts and records the title; a wrong password or an empty entry leaves the
        // dialog open, so Cancel closes it.
        prompt = std::make_unique<ModalAnswerer>([&](QWidget *d) {
            ++asked;
            promptTitle = d->windowTitle();
            if (!typed.isEmpty()) {
                edit(d, "enterEdit")->setText(typed);
                ModalAnswerer::clickButton(d, QStringLiteral("Ok"));
            }
            if (d->isVisible())
                ModalAnswerer::clickButton(d, QStringLiteral("Cancel"));
        });
    }
    rowButton(window, 1, QStringLiteral("Show"))->click();
    // Without a primary password no dialog comes at all.
    QCOMPARE(asked, primary ? 1 : 0);
    if (primary)
        QCOMPARE(promptTitle, QStringLiteral("Password Required"));
    QCOMPARE(passwordText(1), shown ? QStringLiteral("pw-b") : QStringLiteral("********"));
    // Only the row asked for.
    QCOMPARE(passwordText(0), QStringLiteral("********"));
    if (!shown) {
        window->close();
        return;
    }
    // Granted once for this opening: another row shows without asking, and Hide masks again.
    QVERIFY(!rowButton(window, 1, QStringLiteral("Hide")));
    rowButton(window, 0, QStringLiteral("Show"))->click();
    QCOMPARE(passwordText(0), QStringLiteral("pw-a"));
    // Once granted, showing another row in the same opening does not prompt again.
    QCOMPARE(asked, primary ? 1 : 0);
    rowButton(window, 1, QStringLiteral("Hide"))->click();
    QCOMPARE(passwordText(1), QStringLiteral("********"));
    QCOMPARE(passwordText(0), QStringLiteral("pw-a"));

    // Closed and opened again, everything is masked, and the primary password is asked again.
    window->close();
    m_store->openPasswordWindow();
    // Reopening resets every row to masked.
    QCOMPARE(passwordText(0), QStringLiteral("********"));
    std::unique_ptr<ModalAnswerer> again;
    if (primary)
        again = std::make_unique<ModalAnswerer>([](QWidget *d) { ModalAnswerer::clickButton(d, QStringLiteral("Cancel")); });
    rowButton(window, 0, QStringLiteral("Show"))->click();
    // Without a primary password no answerer exists and the expression is false, matching no
    // prompt.
    QCOMPARE(again && again->answered(), primary);
    QCOMPARE(passwordText(0), primary ? QStringLiteral("********") : QStringLiteral("pw-a"));
    window->close();
}

void TestPasswordWindow::editorLabelsAligned()
{
    m_store->openPasswordWindow();
    PasswordWindow *window = m_store->passwordWindow();
    QVERIFY(ModalAnswerer::clickButton(window, QStringLiteral("Add Credentials")));
    PasswordEditWindow *editor = window->editor();
    // Waits until the editor is shown so the form layout has placed its widgets.
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    auto *form = editor->findChild<QFormLayout *>();
    QVERIFY(form);
    QLineEdit *name = edit(editor, "usernameEdit");
    QLineEdit *password = edit(editor, "passwordEdit");
    // Each field is registered in the form layout with its own label.
    QCOMPARE(qobject_cast<QLabel *>(form->labelForField(name))->text(), interfaceText(TextId::Username));
    QCOMPARE(qobject_cast<QLabel *>(form->labelForField(password))->text(), interfaceText(TextId::Password));
    // The fields start in one column right of the labels, and each label leads to its field.
    QTRY_VERIFY(name->x() > form->labelForField(name)->x());
    QCOMPARE(name->x(), password->x());
    // The label's buddy is its field, so the label's shortcut moves focus there.
    QCOMPARE(qobject_cast<QLabel *>(form->labelForField(name))->buddy(), name);
    editor->close();
    window->close();
}

void TestPasswordWindow::loginMenuPopupPoint()
{
    // Both expectations fit x = first + third + 15 and y = second + 50 with the fraction dropped:
    // 10.9 + 0.5 + 15 = 26.4 gives 26, 20.7 + 50 = 70.7 gives 70.
    QCOMPARE(LoginMenuWindow::popupPoint(100, 200, 150), QPoint(265, 250));
    QCOMPARE(LoginMenuWindow::popupPoint(10.9, 20.7, 0.5), QPoint(26, 70));
    QCOMPARE(m_store->store()->addLogin(QStringLiteral("alice"), QStringLiteral("pw-a")), 0);
    LoginMenuWindow *menu = m_store->loginMenu();
    m_store->showLoginMenu(100, 200, 150);
    QTRY_VERIFY(menu->isVisible());
    // The shown menu sits at the point popupPoint returns for the same arguments.
    QCOMPARE(menu->pos(), QPoint(265, 250));
    QCOMPARE(menu->minimumWidth(), 260);
    menu->hide();
}

void TestPasswordWindow::neverSavedNamesAreListedAndRemovable()
{
    QCOMPARE(m_store->store()->addLogin(QStringLiteral("alice"), QStringLiteral("pw-a")), 0);
    m_store->store()->addNeverSaved(QStringLiteral("bob"));
    m_store->store()->addNeverSaved(QStringLiteral("<b>carol</b>"));
    m_store->openPasswordWindow();
    PasswordWindow *window = m_store->passwordWindow();
    QVERIFY(window->isVisible());
    // After the saved logins, each name with what it is, shown as it is.
    const QString never = interfaceText(TextId::NeverSavedLogin);
    // Each never-saved name is followed by its marker label, after all saved logins.
    QCOMPARE(rowNames(window), (QStringList{QStringLiteral("alice"), QStringLiteral("bob"), never,
                                            QStringLiteral("<b>carol</b>"), never}));

    // Removing one asks nothing (a question would block the click here): it only lets the
    // launcher offer that account's login again.
    QWidget *content = window->findChild<QScrollArea *>()->widget();
    // The first removal button belongs to bob.
    content->findChildren<QPushButton *>(QStringLiteral("removeNeverSavedButton")).first()->click();
    QCOMPARE(m_store->store()->neverSavedNames(), QStringList{QStringLiteral("<b>carol</b>")});
    QCOMPARE(rowNames(window), (QStringList{QStringLiteral("alice"), QStringLiteral("<b>carol</b>"), never}));

    // A name never to be saved is something to show, not "none yet".
    QCOMPARE(m_store->store()->removeLogin(QStringLiteral("alice")), 0);
    // The login was removed on the store directly, not through the window, so the rows are rebuilt
    // explicitly.
    window->refreshRows();
    // Carol is still listed as never saved, so the empty-state label stays hidden.
    QVERIFY(!window->findChild<QLabel *>(QStringLiteral("noSavedLoginsLabel"))->isVisible());
    window->findChild<QScrollArea *>()->widget()->findChild<QPushButton *>(QStringLiteral("removeNeverSavedButton"))->click();
    QVERIFY(m_store->store()->neverSavedNames().isEmpty());
    // With no login and no never-saved name left, the empty-state label returns.
    QVERIFY(window->findChild<QLabel *>(QStringLiteral("noSavedLoginsLabel"))->isVisible());
    window->close();
}

QTEST_MAIN(TestPasswordWindow)
#include "tst_passwordwindow.moc"
