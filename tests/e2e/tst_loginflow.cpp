#include "browser/tabwidget.h"
#include "browser/webview.h"
#include "config/launcherconfig.h"
#include "login/loginmenuwindow.h"
#include "login/passwordmanager.h"
#include "siterules/loginform.h"
#include "demosite.h"
#include "pageinput.h"
#include "siterules/urlinterceptor.h"
#include "modalanswerer.h"
#include "testsettings.h"
#include "toplevelwidgets.h"
#include "urlopenrecorder.h"
#include "webenginetestmain.h"
#include "window/launcherwindow.h"

#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QSettings>
#include <QtTest>
#include <memory>

namespace {
const QString kCredentialsGroup = QStringLiteral("47e55cef3e9bcfbc9e5a1a1913ac7f98");
const QString kUserKey = QStringLiteral("d0525454ed00ce80acfb8168b32bed27");
const QString kPasswordKey = QStringLiteral("ded81eab7c88d4f439997a6e0b19d928");
const QString kVerifierGroup = QStringLiteral("d2d773c8732aca927d6983a83a905bb1");
const QString kInjectedName = QStringLiteral("\"); alert(1); (\"");
const QString kInjectedPassword = QStringLiteral("'); alert(2); ('\\\" </script>");
} // namespace

// A login through the demo site's form in a real launcher window, from typing to the saved,
// enciphered entry, and back into the form on the next visit.
class TestLoginFlow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void submittedLoginIsSaved();
    void refusedLoginIsNeitherAskedNorSaved_data();
    void refusedLoginIsNeitherAskedNorSaved();
    void otherPasswordForASavedNameIsAskedFor_data();
    void otherPasswordForASavedNameIsAskedFor();
    void savedNameFillsTheFormFromTheMenu();
    void blurFillsThePassword();
    void blurAsksForThePrimaryPasswordOnceThenFills();
    void keysInTheOpenList_data();
    void keysInTheOpenList();
    void nameIsFilledVerbatim();
    void plainExternalLinkLeavesThePageAlone();
    void neverForAnAccountIsRemembered();
    void fillOnLoadWithOneSavedLogin_data();
    void fillOnLoadWithOneSavedLogin();
    void noFillOnLoadWithTwoSavedLogins();
    void fillOnLoadAsksForALockedPrimaryPassword();

private:
    // A new launcher on the settings as they are: a store and a window of its own.
    void startLauncher();
    // What the page's own script saw in its password field, and what it submitted.
    QStringList seenPasswords() const;
    WebView *view() const { return m_window->currentTab(); }
    QWebEnginePage *page() const { return view()->page(); }
    bool load(const QString &path);
    QString fieldValue(const QString &id) const;
    QAction *menuEntry(const QString &text) const;
    bool chooseFromMenu(const QString &userName);
    // A login saved before this visit, under the built-in key (no primary password).
    void saveLogin(const QString &userName, const QString &password);
    // The player's login with the fields as given: filled without leaving the name field (which
    // would fill a saved password), then Enter in the password field.
    void submitForm(const QString &userName, const QString &password);
    // Everything in the settings but the player's identifiers, which the site's pages store.
    static QVariantMap savedLoginSettings();

    std::unique_ptr<TestSettings> m_settings;
    DemoSite *m_site = nullptr;
    UrlOpenRecorder *m_desktop = nullptr;
    QObject *m_interceptorOwner = nullptr;
    std::unique_ptr<PasswordManager> m_credentials;
    QPointer<LauncherWindow> m_window;
};

void TestLoginFlow::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Veltrix GmbH"));
    QCoreApplication::setApplicationName(LauncherConfig::instance()->gameConfig.gameName());
    m_settings.reset(new TestSettings);
    m_site = new DemoSite(this);
    QVERIFY(m_site->listen());
    LauncherConfig::instance()->gameConfig.setGameUrl(m_site->url(QStringLiteral("/")).toString());
    m_desktop = new UrlOpenRecorder({QStringLiteral("http"), QStringLiteral("https")}, this);
    m_interceptorOwner = new QObject(this);
    URLInterceptor::VXRequestInterceptor::install(m_interceptorOwner);
}

void TestLoginFlow::init()
{
    // Every visit starts a new launcher with nothing saved.
    m_settings->clear();
    m_desktop->clear();
    startLauncher();
    QVERIFY(m_credentials->store()->logins().isEmpty());
}

void TestLoginFlow::startLauncher()
{
    m_credentials = std::make_unique<PasswordManager>();
    m_window = new LauncherWindow(m_credentials.get());
    QVERIFY(showExposed(m_window, QSize(1024, 768)));
    m_credentials->attachToWindow(m_window, m_window->currentPageFinder());
}

void TestLoginFlow::cleanup()
{
    delete m_window.data();
    m_credentials.reset();
}

void TestLoginFlow::saveLogin(const QString &userName, const QString &password)
{
    QCOMPARE(m_credentials->store()->addLogin(userName, password), 0);
}

bool TestLoginFlow::load(const QString &path)
{
    // As the address field does it, the tab gets the keyboard focus too. The site must not have
    // moved on to another address, and its page must be connected to the launcher.
    const QUrl url = m_site->url(path);
    view()->setFocus(Qt::OtherFocusReason);
    return PageInput::load(page(), url) && page()->url() == url && PageInput::waitForBridge(page());
}

QString TestLoginFlow::fieldValue(const QString &id) const
{
    return PageInput::evaluate(page(), QStringLiteral("$('#%1').val()").arg(id)).toString();
}

QAction *TestLoginFlow::menuEntry(const QString &text) const
{
    for (QAction *action : m_credentials->loginMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

bool TestLoginFlow::chooseFromMenu(const QString &userName)
{
    LoginMenuWindow *menu = m_credentials->loginMenu();
    if (!QTest::qWaitFor([&] { return menu->isVisible() && menuEntry(userName); }, 10000))
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(menuEntry(userName)).center());
    return true;
}

void TestLoginFlow::submittedLoginIsSaved()
{
    QVERIFY(load(QStringLiteral("/")));
    QCOMPARE(PageInput::evaluate(page(), QStringLiteral("$('.vxgcl_remember_me_checkbox').prop('checked')")).toBool(), true);

    PageInput::click(view(), PageInput::elementCenter(page(), QStringLiteral("#vxgcl_login_form_username")));
    QTest::keyClicks(view()->focusProxy(), QStringLiteral("captain"));
    PageInput::click(view(), PageInput::elementCenter(page(), QStringLiteral("#vxgcl_login_form_password")));
    // Leaving the name field asked for its saved password (none yet); its empty answer must
    // land before the typing, as it does for a person.
    QVERIFY(PageInput::flushBridgeCalls(page()));
    QTest::keyClicks(view()->focusProxy(), QStringLiteral("s3cret"));
    QTRY_COMPARE(fieldValue(QStringLiteral("vxgcl_login_form_password")), QStringLiteral("s3cret"));
    QCOMPARE(fieldValue(QStringLiteral("vxgcl_login_form_username")), QStringLiteral("captain"));

    // No login is saved yet, so the first login offers to save it, naming the account, once the
    // site has taken it; Return answers with its default button, which saves. The offer speaks of
    // protecting the logins, so the note on the key kept in the settings file (the test run has no
    // system credential store) does not follow it at once.
    int boxes = 0;
    QString defaultButton;
    ModalAnswerer answer([&boxes, &defaultButton](QWidget *box) {
        ++boxes;
        if (auto *messageBox = qobject_cast<QMessageBox *>(box); messageBox && messageBox->defaultButton())
            defaultButton = messageBox->defaultButton()->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::keyClick(view()->focusProxy(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(answer.answered(), 15000);
    QVERIFY(page()->url().toString().contains(QLatin1String("action=internalStart")));
    QCOMPARE(answer.seenText(), QStringLiteral("Save the password for captain?"));
    QCOMPARE(defaultButton, QStringLiteral("Save"));
    {
        ModalAnswerer nothingMore([&boxes](QWidget *box) {
            ++boxes;
            ModalAnswerer::rejectDialog(box);
        }, 2000);
        QTest::qWait(1000);
    }
    QCOMPARE(boxes, 1);
    QVERIFY(m_credentials->store()->unprotectedKeyNoteDue());
    QVERIFY(PageInput::waitForBridge(page()));

    // Saved on that first internal page, without a second navigation.
    QSettings settings;
    settings.beginGroup(kCredentialsGroup);
    QTRY_COMPARE(QSettings().value(kCredentialsGroup + QStringLiteral("/Corsairgale/size")).toInt(), 1);
    QVERIFY(page()->url().toString().contains(QLatin1String("action=internalStart")));
    QCOMPARE(settings.childGroups(), QStringList{QStringLiteral("Corsairgale")});
    QCOMPARE(settings.beginReadArray(QStringLiteral("Corsairgale")), 1);
    settings.setArrayIndex(0);
    QCOMPARE(settings.value(kUserKey).toString(), QStringLiteral("captain"));
    const QString enciphered = settings.value(kPasswordKey).toString();
    settings.endArray();
    settings.endGroup();
    QVERIFY(!enciphered.isEmpty());
    QVERIFY(!enciphered.contains(QLatin1String("s3cret")));
    // Version 4, sealed under a data key that is kept apart from it.
    QCOMPARE(QByteArray::fromBase64(enciphered.toLatin1()).at(0), char(0x04));
    QVERIFY(settings.value(kVerifierGroup + QLatin1Char('/') + kVerifierGroup).toString().isEmpty());
    QVERIFY(!m_settings->rawContents().contains("s3cret"));

    QCOMPARE(m_credentials->store()->loadLogins(true), 0);
    QCOMPARE(m_credentials->store()->logins(), QList<Login>({{QStringLiteral("captain"), QStringLiteral("s3cret")}}));
}

QVariantMap TestLoginFlow::savedLoginSettings()
{
    QSettings settings;
    QVariantMap values;
    for (const QString &key : settings.allKeys()) {
        if (key != QLatin1String("userId") && key != QLatin1String("instance"))
            values.insert(key, settings.value(key));
    }
    return values;
}

void TestLoginFlow::submitForm(const QString &userName, const QString &password)
{
    PageInput::evaluate(page(), LoginForm::fillScript(userName, password) + QStringLiteral(" true"));
    PageInput::click(view(), PageInput::elementCenter(page(), QStringLiteral("#vxgcl_login_form_password")));
    QTest::keyClick(view()->focusProxy(), Qt::Key_Return);
}

void TestLoginFlow::refusedLoginIsNeitherAskedNorSaved_data()
{
    QTest::addColumn<bool>("firstLogin");
    // Nothing saved yet: the first save's question would come. A saved name with another
    // password: the question to update it would come.
    QTest::newRow("first login") << true;
    QTest::newRow("saved name, other password") << false;
}

void TestLoginFlow::refusedLoginIsNeitherAskedNorSaved()
{
    QFETCH(bool, firstLogin);
    if (!firstLogin)
        saveLogin(QStringLiteral("captain"), QStringLiteral("s3cret"));
    m_credentials->store()->setUnprotectedKeyNoteShown();
    const QVariantMap before = savedLoginSettings();
    QVERIFY(load(QStringLiteral("/fixtures/refusedlogin.html")));
    ModalAnswerer nothing([](QWidget *box) { ModalAnswerer::rejectDialog(box); }, 20000);

    submitForm(QStringLiteral("captain"), QStringLiteral("wr0ng"));
    // The site shows its login form again, with its error.
    QTRY_VERIFY_WITH_TIMEOUT(page()->url().query().contains(QLatin1String("error=wrongPassword")), 15000);
    QVERIFY(PageInput::waitForBridge(page()));
    QTRY_VERIFY(PageInput::evaluate(page(), QStringLiteral("!document.getElementById('login_error').hidden")).toBool());
    QVERIFY(PageInput::flushBridgeCalls(page()));
    QTest::qWait(300);
    QVERIFY(!nothing.answered());
    QVERIFY(!m_credentials->session()->hasPendingLogin());
    QCOMPARE(savedLoginSettings(), before);

    // The player goes on to an internal page some other way (whose page stores the player's
    // identifiers): that is no answer to the refused login.
    QVERIFY(load(QStringLiteral("/start.html?action=internalStart")));
    QTest::qWait(300);
    QVERIFY(!nothing.answered());
    QCOMPARE(savedLoginSettings(), before);
}

void TestLoginFlow::otherPasswordForASavedNameIsAskedFor_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("savedAfter");
    QTest::newRow("update") << "Update" << "n3w-pass";
    QTest::newRow("keep the saved one") << "Keep the Saved One" << "s3cret";
}

void TestLoginFlow::otherPasswordForASavedNameIsAskedFor()
{
    QFETCH(QString, answer);
    QFETCH(QString, savedAfter);
    saveLogin(QStringLiteral("bosun"), QStringLiteral("ahoy"));
    saveLogin(QStringLiteral("captain"), QStringLiteral("s3cret"));
    m_credentials->store()->setUnprotectedKeyNoteShown();
    QVERIFY(load(QStringLiteral("/")));

    ModalAnswerer question([answer](QWidget *box) { QVERIFY(ModalAnswerer::clickButton(box, answer)); }, 20000);
    submitForm(QStringLiteral("captain"), QStringLiteral("n3w-pass"));
    QTRY_VERIFY_WITH_TIMEOUT(question.answered(), 15000);
    // Asked on the internal page the site went to, never before.
    QVERIFY(page()->url().toString().contains(QLatin1String("action=internalStart")));
    QCOMPARE(question.seenTitle(), QStringLiteral("Update Saved Password"));
    QVERIFY(question.seenText().contains(QLatin1String("captain")));

    PasswordManager later;
    QCOMPARE(later.store()->loadLogins(true), 0);
    QCOMPARE(later.store()->logins(), (QList<Login>{{QStringLiteral("bosun"), QStringLiteral("ahoy")},
                                                    {QStringLiteral("captain"), savedAfter}}));
}

void TestLoginFlow::savedNameFillsTheFormFromTheMenu()
{
    // Two saved logins: the form opens empty, and the list offers them.
    saveLogin(QStringLiteral("captain"), QStringLiteral("s3cret"));
    saveLogin(QStringLiteral("bosun"), QStringLiteral("ahoy"));
    // A window that is not at the screen's corner: the menu must still open beside the field.
    m_window->move(240, 160);
    QTRY_COMPARE(m_window->pos(), QPoint(240, 160));
    QVERIFY(load(QStringLiteral("/")));
    LoginMenuWindow *menu = m_credentials->loginMenu();
    QVERIFY(!menu->isVisible());
    const QVariantList field = PageInput::evaluate(page(), QStringLiteral(
        "(function() { var f = $('#vxgcl_login_form_username'); var o = f.offset();"
        "  return [o.left, o.top, f.width()]; })()")).toList();
    QCOMPARE(field.size(), 3);

    PageInput::click(view(), PageInput::elementCenter(page(), QStringLiteral("#vxgcl_login_form_username")));
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->parentWidget(), m_window.data());
    const QPoint beside = LoginMenuWindow::popupPoint(field.at(0).toDouble(), field.at(1).toDouble(), field.at(2).toDouble());
    QCOMPARE(menu->pos(), view()->mapToGlobal(beside));
    QVERIFY(view()->rect().contains(view()->mapFromGlobal(menu->pos())));

    QVERIFY(chooseFromMenu(QStringLiteral("captain")));
    QTRY_COMPARE(fieldValue(QStringLiteral("vxgcl_login_form_username")), QStringLiteral("captain"));
    QTRY_COMPARE(fieldValue(QStringLiteral("vxgcl_login_form_password")), QStringLiteral("s3cret"));
    QVERIFY(!menu->isVisible());
}

void TestLoginFlow::blurFillsThePassword()
{
    saveLogin(QStringLiteral("captain"), QStringLiteral("s3cret"));
    saveLogin(QStringLiteral("bosun"), QStringLiteral("ahoy"));
    QVERIFY(load(QStringLiteral("/")));
    PageInput::evaluate(page(), QStringLiteral("$('#vxgcl_login_form_password').val('old');"));
    PageInput::click(view(), PageInput::elementCenter(page(), QStringLiteral("#vxgcl_login_form_username")));
    QTest::keyClicks(view()->focusProxy(), QStringLiteral("captain"));
    QTRY_COMPARE(fieldValue(QStringLiteral("vxgcl_login_form_username")), QStringLiteral("captain"));
    // Typing closed the saved-names menu that the click into the empty field opened.
    QTRY_VERIFY(!m_credentials->loginMenu()->isVisible());
    QCOMPARE(fieldValue(QStringLiteral("vxgcl_login_form_password")), QStringLiteral("old"));

    QTest::keyClick(view()->focusProxy(), Qt::Key_Tab);
    QTRY_COMPARE(fieldValue(QStringLiteral("vxgcl_login_form_password")), QStringLiteral("s3cret"));

    // A name that is not saved clears the field.
    PageInput::evaluate(page(), QStringLiteral("$('#vxgcl_login_form_username').val('stowaway').focus();"));
    QTest::keyClick(view()->focusProxy(), Qt::Key_Tab);
    QTRY_COMPARE(fieldValue(QStringLiteral("vxgcl_login_form_password")), QString());
}

void TestLoginFlow::blurAsksForThePrimaryPasswordOnceThenFills()
{
    saveLogin(QStringLiteral("captain"), QStringLiteral("s3cret"));
    QCOMPARE(m_credentials->store()->primaryPassword().set(QStringLiteral("right")), 0);
    m_credentials->store()->primaryPassword().setUnlocked(false);  // as on the next start
    QVERIFY(load(QStringLiteral("/")));

    int asked = 0;
    ModalAnswerer answer([&asked](QWidget *dialog) {
        ++asked;
        dialog->findChild<QLineEdit *>(QStringLiteral("enterEdit"))->setText(QStringLiteral("right"));
        ModalAnswerer::clickButton(dialog, QStringLiteral("Ok"));
    });
    PageInput::evaluate(page(), QStringLiteral("$('#vxgcl_login_form_username').val('captain').blur(); true"));
    QTRY_COMPARE_WITH_TIMEOUT(fieldValue(QStringLiteral("vxgcl_login_form_password")), QStringLiteral("s3cret"), 15000);
    QCOMPARE(fieldValue(QStringLiteral("vxgcl_login_form_username")), QStringLiteral("captain"));
    QTest::qWait(300);
    QCOMPARE(asked, 1);
    QVERIFY(m_credentials->store()->primaryPassword().isUnlocked());
}

void TestLoginFlow::keysInTheOpenList_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");

    // Typing goes on into the field; the list makes way.
    QTest::newRow("typing") << QList<int>{Qt::Key_C, Qt::Key_A} << "ca" << "";
    // The first Down is the first name, not the title above the names.
    QTest::newRow("down, enter") << QList<int>{Qt::Key_Down, Qt::Key_Return} << "captain" << "s3cret";
    QTest::newRow("escape") << QList<int>{Qt::Key_Escape} << "" << "";
}

void TestLoginFlow::keysInTheOpenList()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, userName);
    QFETCH(QString, password);
    saveLogin(QStringLiteral("captain"), QStringLiteral("s3cret"));
    saveLogin(QStringLiteral("bosun"), QStringLiteral("ahoy"));
    QVERIFY(load(QStringLiteral("/")));
    LoginMenuWindow *menu = m_credentials->loginMenu();
    PageInput::click(view(), PageInput::elementCenter(page(), QStringLiteral("#vxgcl_login_form_username")));
    QTRY_VERIFY(menu->isVisible());

    for (int key : keys) {
        QWidget *target = menu->isVisible() ? static_cast<QWidget *>(menu) : view()->focusProxy();
        QTest::keyClick(target, Qt::Key(key));
    }
    QTRY_VERIFY(!menu->isVisible());
    QTRY_COMPARE(fieldValue(QStringLiteral("vxgcl_login_form_username")), userName);
    QTRY_COMPARE(fieldValue(QStringLiteral("vxgcl_login_form_password")), password);
}

void TestLoginFlow::nameIsFilledVerbatim()
{
    saveLogin(QStringLiteral("captain"), QStringLiteral("s3cret"));
    saveLogin(kInjectedName, kInjectedPassword);
    QVERIFY(load(QStringLiteral("/")));
    PageInput::evaluate(page(), QStringLiteral("window.alerts = 0; window.alert = function() { window.alerts += 1; };"));
    // Should a dialog come up all the same, it is closed, and the test fails on its count.
    ModalAnswerer safetyNet([](QWidget *dialog) { ModalAnswerer::rejectDialog(dialog); }, 5000);

    PageInput::click(view(), PageInput::elementCenter(page(), QStringLiteral("#vxgcl_login_form_username")));
    QVERIFY(chooseFromMenu(kInjectedName));
    QTRY_COMPARE(fieldValue(QStringLiteral("vxgcl_login_form_username")), kInjectedName);
    QCOMPARE(fieldValue(QStringLiteral("vxgcl_login_form_password")), kInjectedPassword);
    QCOMPARE(PageInput::evaluate(page(), QStringLiteral("window.alerts")).toInt(), 0);
    QVERIFY(!safetyNet.answered());
}

void TestLoginFlow::plainExternalLinkLeavesThePageAlone()
{
    const QUrl links = m_site->url(QStringLiteral("/fixtures/links.html"));
    QVERIFY(load(QStringLiteral("/fixtures/links.html")));
    PageInput::click(view(), PageInput::elementCenter(page(), QStringLiteral("#plain_shop")));

    QTRY_COMPARE(m_desktop->count(), 1);
    QCOMPARE(m_desktop->opened().first(), QUrl(QStringLiteral("https://shop.veltrix.com/plain")));
    // The tab goes back from the blocked address to the page with the link.
    QTRY_COMPARE(page()->url(), links);
    QTRY_COMPARE(PageInput::evaluate(page(), QStringLiteral("document.title")).toString(), QStringLiteral("Links"));
    QCOMPARE(m_desktop->count(), 1);
    QCOMPARE(m_window->tabWidget()->count(), 1);
}

QStringList TestLoginFlow::seenPasswords() const
{
    return PageInput::evaluate(page(), QStringLiteral("JSON.parse(sessionStorage.getItem('seenPasswords') || '[]')"))
        .toStringList();
}

void TestLoginFlow::neverForAnAccountIsRemembered()
{
    QVERIFY(load(QStringLiteral("/")));
    ModalAnswerer never([](QWidget *box) { QVERIFY(ModalAnswerer::clickButton(box, QStringLiteral("Never for This Account"))); });
    submitForm(QStringLiteral("captain"), QStringLiteral("s3cret"));
    QTRY_VERIFY_WITH_TIMEOUT(never.answered(), 15000);
    QCOMPARE(never.seenText(), QStringLiteral("Save the password for captain?"));
    QCOMPARE(m_credentials->store()->storedLoginCount(), 0);

    // The next start reads it from the settings file.
    cleanup();
    startLauncher();
    QCOMPARE(m_credentials->store()->neverSavedNames(), QStringList{QStringLiteral("captain")});
    QVERIFY(m_settings->rawContents().contains("captain"));
    int asked = 0;
    ModalAnswerer offer([&asked](QWidget *box) {
        ++asked;
        QVERIFY(ModalAnswerer::clickButton(box, QStringLiteral("Don't Save")));
    }, 30000);
    QVERIFY(load(QStringLiteral("/")));
    submitForm(QStringLiteral("captain"), QStringLiteral("s3cret"));
    QTRY_VERIFY_WITH_TIMEOUT(page()->url().toString().contains(QLatin1String("action=internalStart")), 15000);
    QVERIFY(PageInput::waitForBridge(page()));
    QTest::qWait(500);
    QCOMPARE(asked, 0);
    QCOMPARE(m_credentials->store()->storedLoginCount(), 0);

    // Another account is still offered.
    QVERIFY(load(QStringLiteral("/")));
    submitForm(QStringLiteral("bosun"), QStringLiteral("ahoy"));
    QTRY_COMPARE_WITH_TIMEOUT(asked, 1, 15000);
    QCOMPARE(offer.seenText(), QStringLiteral("Save the password for bosun?"));
}

void TestLoginFlow::fillOnLoadWithOneSavedLogin_data()
{
    QTest::addColumn<QList<int>>("keys"); // the player's keys; none: a click on Log in
    QTest::newRow("Log in clicked") << QList<int>();
    // Tab from the page into the name field (a key press outside the form), then Return in it.
    QTest::newRow("Tab, Return") << QList<int>{Qt::Key_Tab, Qt::Key_Return};
}

void TestLoginFlow::fillOnLoadWithOneSavedLogin()
{
    QFETCH(QList<int>, keys);
    saveLogin(QStringLiteral("captain"), QStringLiteral("s3cret"));
    m_credentials->store()->setUnprotectedKeyNoteShown();
    ModalAnswerer nothing([](QWidget *box) { ModalAnswerer::rejectDialog(box); }, 30000);
    QVERIFY(load(QStringLiteral("/fixtures/savedlogin.html")));
    QTRY_COMPARE(fieldValue(QStringLiteral("vxgcl_login_form_username")), QStringLiteral("captain"));
    QCOMPARE(PageInput::evaluate(page(), QStringLiteral("$('#vxgcl_login_form_password').attr('placeholder')")).toString(),
             QStringLiteral("Saved password"));
    // Before the player acts, no script of the page can read the password.
    QTest::qWait(500);
    QCOMPARE(fieldValue(QStringLiteral("vxgcl_login_form_password")), QString());
    QCOMPARE(seenPasswords(), QStringList{QString()});

    if (keys.isEmpty()) {
        PageInput::click(view(), PageInput::elementCenter(page(), QStringLiteral("#login_button")));
    } else {
        for (int key : keys)
            QTest::keyClick(view()->focusProxy(), Qt::Key(key));
    }
    // One action logs in: the page's script saw the password only after it, and submitted it.
    QTRY_VERIFY_WITH_TIMEOUT(page()->url().toString().contains(QLatin1String("action=internalStart")), 15000);
    QVERIFY(PageInput::waitForBridge(page()));
    QCOMPARE(seenPasswords(), (QStringList{QString(), QStringLiteral("s3cret")}));
    QCOMPARE(PageInput::evaluate(page(), QStringLiteral("sessionStorage.getItem('submittedPassword')")).toString(),
             QStringLiteral("s3cret"));
    QVERIFY(!nothing.answered());
}

void TestLoginFlow::noFillOnLoadWithTwoSavedLogins()
{
    saveLogin(QStringLiteral("captain"), QStringLiteral("s3cret"));
    saveLogin(QStringLiteral("bosun"), QStringLiteral("ahoy"));
    QVERIFY(load(QStringLiteral("/fixtures/savedlogin.html")));
    QVERIFY(PageInput::flushBridgeCalls(page()));
    QTest::qWait(300);
    QCOMPARE(fieldValue(QStringLiteral("vxgcl_login_form_username")), QString());
    QVERIFY(PageInput::evaluate(page(), QStringLiteral("$('#vxgcl_login_form_password').attr('placeholder') === undefined")).toBool());

    // The list, as before.
    PageInput::click(view(), PageInput::elementCenter(page(), QStringLiteral("#vxgcl_login_form_username")));
    QTRY_VERIFY(m_credentials->loginMenu()->isVisible());
    QCOMPARE(fieldValue(QStringLiteral("vxgcl_login_form_password")), QString());
}

void TestLoginFlow::fillOnLoadAsksForALockedPrimaryPassword()
{
    saveLogin(QStringLiteral("captain"), QStringLiteral("s3cret"));
    QCOMPARE(m_credentials->store()->primaryPassword().set(QStringLiteral("right")), 0);
    m_credentials->store()->primaryPassword().setUnlocked(false);  // as on the next start
    int asked = 0;
    ModalAnswerer answer([&asked](QWidget *dialog) {
        ++asked;
        dialog->findChild<QLineEdit *>(QStringLiteral("enterEdit"))->setText(QStringLiteral("right"));
        ModalAnswerer::clickButton(dialog, QStringLiteral("Ok"));
    }, 30000);
    QVERIFY(load(QStringLiteral("/fixtures/savedlogin.html")));
    // The name needs no primary password; the password waits for the player.
    QTRY_COMPARE(fieldValue(QStringLiteral("vxgcl_login_form_username")), QStringLiteral("captain"));
    QTest::qWait(500);
    QCOMPARE(asked, 0);
    QCOMPARE(seenPasswords(), QStringList{QString()});

    PageInput::click(view(), PageInput::elementCenter(page(), QStringLiteral("#vxgcl_login_form_password")));
    QTRY_COMPARE_WITH_TIMEOUT(fieldValue(QStringLiteral("vxgcl_login_form_password")), QStringLiteral("s3cret"), 15000);
    QCOMPARE(asked, 1);
    QVERIFY(m_credentials->store()->primaryPassword().isUnlocked());
    QCOMPARE(seenPasswords(), (QStringList{QString(), QStringLiteral("s3cret")}));
    // Filled, not submitted: the page stays until the player logs in.
    QTest::qWait(300);
    QCOMPARE(page()->url(), m_site->url(QStringLiteral("/fixtures/savedlogin.html")));
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestLoginFlow)
#include "tst_loginflow.moc"
