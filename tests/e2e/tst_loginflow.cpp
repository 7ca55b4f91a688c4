#include "browser/tabwidget.h"
#include "browser/webview.h"
#include "config/launcherconfig.h"
#include "credentials/loginmenuwindow.h"
#include "credentials/passwordmanager.h"
#include "demosite.h"
#include "siterules/urlinterceptor.h"
#include "modalanswerer.h"
#include "testsettings.h"
#include "urlopenrecorder.h"
#include "webenginetestmain.h"
#include "window/launcherwindow.h"

#include <QAction>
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
    void cleanupTestCase();
    void submittedLoginIsSaved();
    void savedNameFillsTheFormFromTheMenu();
    void blurFillsThePassword();
    void nameIsFilledVerbatim();
    void plainExternalLinkLeavesThePageAlone();

private:
    WebView *view() const { return m_window->currentTab(); }
    QWebEnginePage *page() const { return view()->page(); }
    bool load(const QString &path);
    QString fieldValue(const QString &id) const;
    QAction *menuEntry(const QString &text) const;
    bool chooseFromMenu(const QString &userName);

    std::unique_ptr<TestSettings> m_settings;
    DemoSite *m_site = nullptr;
    UrlOpenRecorder *m_desktop = nullptr;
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

    m_window = new LauncherWindow(PasswordManager::instance());
    URLInterceptor::VXRequestInterceptor::install(m_window);
    m_window->resize(1024, 768);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    PasswordManager::instance()->attachToWindow(m_window, m_window->currentPageFinder());
    QVERIFY(PasswordManager::instance()->store()->credentials().isEmpty());
}

void TestLoginFlow::cleanupTestCase()
{
    delete m_window.data();
}

bool TestLoginFlow::load(const QString &path)
{
    const QUrl url = m_site->url(path);
    QSignalSpy finished(page(), &QWebEnginePage::loadFinished);
    m_window->tabWidget()->setUrl(url);
    if (!finished.wait(15000) || !finished.last().first().toBool() || page()->url() != url)
        return false;
    return DemoSite::waitForBridge(page());
}

QString TestLoginFlow::fieldValue(const QString &id) const
{
    return DemoSite::evaluate(page(), QStringLiteral("$('#%1').val()").arg(id)).toString();
}

QAction *TestLoginFlow::menuEntry(const QString &text) const
{
    for (QAction *action : PasswordManager::instance()->loginMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

bool TestLoginFlow::chooseFromMenu(const QString &userName)
{
    LoginMenuWindow *menu = PasswordManager::instance()->loginMenu();
    if (!QTest::qWaitFor([&] { return menu->isVisible() && menuEntry(userName); }, 10000))
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(menuEntry(userName)).center());
    return true;
}

void TestLoginFlow::submittedLoginIsSaved()
{
    QVERIFY(load(QStringLiteral("/")));
    QCOMPARE(DemoSite::evaluate(page(), QStringLiteral("$('.vxgcl_remember_me_checkbox').prop('checked')")).toBool(), true);

    DemoSite::click(view(), DemoSite::elementCenter(page(), QStringLiteral("#vxgcl_login_form_username")));
    QTest::keyClicks(view()->focusProxy(), QStringLiteral("captain"));
    DemoSite::click(view(), DemoSite::elementCenter(page(), QStringLiteral("#vxgcl_login_form_password")));
    // Leaving the name field asked for its saved password (none yet); its empty answer must
    // land before the typing, as it does for a person.
    QVERIFY(DemoSite::flushBridgeCalls(page()));
    QTest::keyClicks(view()->focusProxy(), QStringLiteral("s3cret"));
    QTRY_COMPARE(fieldValue(QStringLiteral("vxgcl_login_form_password")), QStringLiteral("s3cret"));
    QCOMPARE(fieldValue(QStringLiteral("vxgcl_login_form_username")), QStringLiteral("captain"));

    // No login is saved yet, so the first login asks about a primary password.
    ModalAnswerer answer([](QWidget *box) {
        QVERIFY(ModalAnswerer::clickButton(box, QStringLiteral("Continue without Primary Password")));
    });
    QTest::keyClick(view()->focusProxy(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(answer.answered(), 15000);
    QTRY_VERIFY(page()->url().toString().contains(QLatin1String("action=internalStart")));
    QVERIFY(DemoSite::waitForBridge(page()));

    // The site usually reaches its internal start page while the question is still open; the
    // login is saved on that first internal page all the same, without a second navigation.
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

    PasswordManager *store = PasswordManager::instance();
    QCOMPARE(store->store()->loadCredentials(true), 0);
    QCOMPARE(store->store()->credentials(), QList<Credential>({{QStringLiteral("captain"), QStringLiteral("s3cret")}}));
}

void TestLoginFlow::savedNameFillsTheFormFromTheMenu()
{
    // The next visit, with the store reading what the first one saved.
    QVERIFY(load(QStringLiteral("/")));
    LoginMenuWindow *menu = PasswordManager::instance()->loginMenu();
    QVERIFY(!menu->isVisible());
    const QVariantList field = DemoSite::evaluate(page(), QStringLiteral(
        "(function() { var f = $('#vxgcl_login_form_username'); var o = f.offset();"
        "  return [o.left, o.top, f.width()]; })()")).toList();
    QCOMPARE(field.size(), 3);

    DemoSite::click(view(), DemoSite::elementCenter(page(), QStringLiteral("#vxgcl_login_form_username")));
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->parentWidget(), m_window.data());
    QCOMPARE(menu->pos(), LoginMenuWindow::popupPoint(field.at(0).toDouble(), field.at(1).toDouble(), field.at(2).toDouble()));

    QVERIFY(chooseFromMenu(QStringLiteral("captain")));
    QTRY_COMPARE(fieldValue(QStringLiteral("vxgcl_login_form_username")), QStringLiteral("captain"));
    QTRY_COMPARE(fieldValue(QStringLiteral("vxgcl_login_form_password")), QStringLiteral("s3cret"));
    QVERIFY(!menu->isVisible());
}

void TestLoginFlow::blurFillsThePassword()
{
    QVERIFY(load(QStringLiteral("/")));
    DemoSite::evaluate(page(), QStringLiteral("$('#vxgcl_login_form_password').val('old');"));
    DemoSite::click(view(), DemoSite::elementCenter(page(), QStringLiteral("#vxgcl_login_form_username")));
    QTest::keyClicks(view()->focusProxy(), QStringLiteral("captain"));
    QTRY_COMPARE(fieldValue(QStringLiteral("vxgcl_login_form_username")), QStringLiteral("captain"));
    // Typing closed the saved-names menu that the click into the empty field opened.
    QTRY_VERIFY(!PasswordManager::instance()->loginMenu()->isVisible());
    QCOMPARE(fieldValue(QStringLiteral("vxgcl_login_form_password")), QStringLiteral("old"));

    QTest::keyClick(view()->focusProxy(), Qt::Key_Tab);
    QTRY_COMPARE(fieldValue(QStringLiteral("vxgcl_login_form_password")), QStringLiteral("s3cret"));

    // A name that is not saved clears the field.
    DemoSite::evaluate(page(), QStringLiteral("$('#vxgcl_login_form_username').val('stowaway').focus();"));
    QTest::keyClick(view()->focusProxy(), Qt::Key_Tab);
    QTRY_COMPARE(fieldValue(QStringLiteral("vxgcl_login_form_password")), QString());
}

void TestLoginFlow::nameIsFilledVerbatim()
{
    PasswordManager::instance()->store()->addCredential(kInjectedName, kInjectedPassword);
    QVERIFY(load(QStringLiteral("/")));
    DemoSite::evaluate(page(), QStringLiteral("window.alerts = 0; window.alert = function() { window.alerts += 1; };"));
    // Should a dialog come up all the same, it is closed, and the test fails on its count.
    ModalAnswerer safetyNet([](QWidget *dialog) { ModalAnswerer::rejectDialog(dialog); }, 5000);

    DemoSite::click(view(), DemoSite::elementCenter(page(), QStringLiteral("#vxgcl_login_form_username")));
    QVERIFY(chooseFromMenu(kInjectedName));
    QTRY_COMPARE(fieldValue(QStringLiteral("vxgcl_login_form_username")), kInjectedName);
    QCOMPARE(fieldValue(QStringLiteral("vxgcl_login_form_password")), kInjectedPassword);
    QCOMPARE(DemoSite::evaluate(page(), QStringLiteral("window.alerts")).toInt(), 0);
    QVERIFY(!safetyNet.answered());
}

void TestLoginFlow::plainExternalLinkLeavesThePageAlone()
{
    m_desktop->clear();
    const QUrl links = m_site->url(QStringLiteral("/fixtures/links.html"));
    QVERIFY(load(QStringLiteral("/fixtures/links.html")));
    DemoSite::click(view(), DemoSite::elementCenter(page(), QStringLiteral("#plain_shop")));

    QTRY_COMPARE(m_desktop->count(), 1);
    QCOMPARE(m_desktop->opened().first(), QUrl(QStringLiteral("https://shop.veltrix.com/plain")));
    // The tab goes back from the blocked address to the page with the link.
    QTRY_COMPARE(page()->url(), links);
    QTRY_COMPARE(DemoSite::evaluate(page(), QStringLiteral("document.title")).toString(), QStringLiteral("Links"));
    QCOMPARE(m_desktop->count(), 1);
    QCOMPARE(m_window->tabWidget()->count(), 1);
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestLoginFlow)
#include "tst_loginflow.moc"
