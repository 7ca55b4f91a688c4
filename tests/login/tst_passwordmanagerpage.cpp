/*
 * Runs the password manager's page operations in a real launcher window against pages from a local
 * HTTP server: filling the login form and ticking the remember checkbox. initTestCase builds the
 * settings, server, store and window once and points the game URL at the server, so its pages
 * count as the game's site. The second test loads the same server under another host name and
 * checks that the operations are refused and leave the form untouched.
 */
#include "credentialtestsupport.h"
#include "browser/tabwidget.h"
#include "browser/webview.h"
#include "window/launcherwindow.h"

#include "loopbackhttpserver.h"
#include "pageinput.h"
#include "testsettings.h"

#include <QWebEnginePage>
#include <QtTest>
#include <memory>

using namespace CredentialTest;

// The page operations against a real page: values arrive intact, and only on the game's site.
class TestPasswordManagerPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void fillLoginFormOnGameSite();
    void nothingRunsOffSite();

private:
    // The page of the current tab; each test loads its page there, and the store reaches the same
    // window through the page finder passed in initTestCase.
    QWebEnginePage *page() const { return m_window->currentTab()->page(); }

    std::unique_ptr<TestSettings> m_settings;
    LoopbackHttpServer m_server;
    std::unique_ptr<PasswordManager> m_store;
    QPointer<LauncherWindow> m_window;
};

void TestPasswordManagerPage::initTestCase()
{
    m_settings = std::make_unique<TestSettings>(QStringLiteral("Veltrix GmbH"), QStringLiteral("Corsairgale"));
    prepareProcess();
    // Every path gets the same page: the fields the store's scripts look for, plus a small $
    // function whose val and attr set an element's value and checked state, so scripts written as
    // $(selector).val(...) and .attr(...) have something to act on.
    m_server.setHandler([](const LoopbackHttpServer::Request &) {
        return LoopbackHttpServer::Response::html(
            "<html><body><form>"
            "<input id='vxgcl_login_form_username'><input id='vxgcl_login_form_password' type='password'>"
            "<input type='checkbox' class='vxgcl_remember_me_checkbox'></form><script>"
            "function $(s) { var e = document.querySelector(s); return {"
            " val: function (v) { e.value = v; },"
            " attr: function (n, v) { e.checked = v; } }; }"
            "</script></body></html>");
    });
    QVERIFY(m_server.listen());
    // Pages from this server under its own host count as the game's site; nothingRunsOffSite
    // relies on another host name for the same server not matching.
    LauncherConfig::instance()->gameConfig.setGameUrl(m_server.url(QStringLiteral("/")).toString());
    m_store = std::make_unique<PasswordManager>();
    m_window = new LauncherWindow(m_store.get());
    m_window->show();
    m_store->attachToWindow(m_window, m_window->currentPageFinder());
}

void TestPasswordManagerPage::cleanupTestCase()
{
    // The window was built with the store's pointer, so it is deleted first and never outlives the
    // store.
    delete m_window.data();
    m_store.reset();
}

void TestPasswordManagerPage::fillLoginFormOnGameSite()
{
    QVERIFY(PageInput::load(page(), m_server.url(QStringLiteral("/login")), 20000));
    // Quotes, a closing script tag, a backslash and U+2028 are all special inside a JavaScript
    // string or a script block; reading them back unchanged shows the values reached the fields as
    // plain data.
    const QString user = QStringLiteral("o'brien\"</script><b>");
    const QString password = QStringLiteral("back\\slash\");alert(1);//") + QChar(0x2028) + QStringLiteral("end");
    m_store->fillLoginForm(user, password);
    m_store->setPageRememberCheckBox(true);
    // Scripts of one page run in order: these see what the store's scripts did before them.
    QCOMPARE(PageInput::answerOf(page(), QStringLiteral("document.getElementById('vxgcl_login_form_username').value")).toString(), user);
    QCOMPARE(PageInput::answerOf(page(), QStringLiteral("document.getElementById('vxgcl_login_form_password').value")).toString(), password);
    QCOMPARE(PageInput::answerOf(page(), QStringLiteral("document.querySelector('.vxgcl_remember_me_checkbox').checked")).toBool(), true);
}

void TestPasswordManagerPage::nothingRunsOffSite()
{
    // Same server under another host name: not the game's site.
    QVERIFY(PageInput::load(page(), m_server.url(QStringLiteral("/login"), QStringLiteral("localhost")), 20000));
    // Each refused call logs its own warning, so one expected message is registered before each
    // call.
    QTest::ignoreMessage(QtWarningMsg, "Login form script refused: the current page is not on the game site.");
    m_store->fillLoginForm(QStringLiteral("alice"), QStringLiteral("pw-alice"));
    QTest::ignoreMessage(QtWarningMsg, "Login form script refused: the current page is not on the game site.");
    m_store->setPageRememberCheckBox(true);
    // The form keeps its starting state: both fields empty and the checkbox unticked.
    QCOMPARE(PageInput::answerOf(page(), QStringLiteral("document.getElementById('vxgcl_login_form_username').value")).toString(), QString());
    QCOMPARE(PageInput::answerOf(page(), QStringLiteral("document.getElementById('vxgcl_login_form_password').value")).toString(), QString());
    QCOMPARE(PageInput::answerOf(page(), QStringLiteral("document.querySelector('.vxgcl_remember_me_checkbox').checked")).toBool(), false);
}

QTEST_MAIN(TestPasswordManagerPage)
#include "tst_passwordmanagerpage.moc"
