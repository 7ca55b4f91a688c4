/*
 * Runs a real LauncherWindow with a web engine page against a loopback HTTP server that serves a
 * small login form, and checks PasswordManager's page operations on it. initTestCase points the
 * game URL at the server, builds the manager and the window, and attaches the manager to the
 * window's current page. Each test loads a page through the tab widget, asks the manager to fill
 * the form or tick the remember box, and then reads the fields back by running script in the same
 * page.
 */
#include "credentialtestsupport.h"
#include "browser/tabwidget.h"
#include "browser/webview.h"
#include "window/launcherwindow.h"

#include "loopbackhttpserver.h"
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
    void load(const QUrl &url);
    QVariant evaluate(const QString &script);

    std::unique_ptr<TestSettings> m_settings;
    LoopbackHttpServer m_server;
    std::unique_ptr<PasswordManager> m_store;
    QPointer<LauncherWindow> m_window;
};

void TestPasswordManagerPage::initTestCase()
{
    m_settings = std::make_unique<TestSettings>(QStringLiteral("Veltrix GmbH"), QStringLiteral("Corsairgale"));
    prepareProcess();
    // Every path gets the same form with the user-name, password and remember-me fields, plus a $
    // function whose val and attr set an element's value and checked state.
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
    // The game site is the server's own address; nothingRunsOffSite reaches the same server under
    // another host name.
    LauncherConfig::instance()->gameConfig.setGameUrl(m_server.url(QStringLiteral("/")).toString());
    m_store = std::make_unique<PasswordManager>();
    m_window = new LauncherWindow(m_store.get());
    m_window->show();
    m_store->attachToWindow(m_window, m_window->currentPageFinder());
}

void TestPasswordManagerPage::cleanupTestCase()
{
    // The window is deleted before the manager, since the window was built with a pointer to it.
    delete m_window.data();
    m_store.reset();
}

void TestPasswordManagerPage::load(const QUrl &url)
{
    WebView *view = m_window->currentTab();
    QVERIFY(view);
    QSignalSpy finished(view->page(), &QWebEnginePage::loadFinished);
    m_window->tabWidget()->setUrl(url);
    // Waits up to 20 s for loadFinished and then requires the load to have succeeded.
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.last().at(0).toBool(), true);
}

QVariant TestPasswordManagerPage::evaluate(const QString &script)
{
    QVariant result;
    bool done = false;
    // Scripts of one page run in order, so this also sees the effect of any script queued before.
    m_window->currentTab()->page()->runJavaScript(script, 0, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    // A script that never answers yields a marker string instead of an empty value, so the
    // comparison that follows fails with something visible.
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QStringLiteral("<no answer>");
    return result;
}

void TestPasswordManagerPage::fillLoginFormOnGameSite()
{
    load(m_server.url(QStringLiteral("/login")));
    // Quotes, a closing script tag, a backslash, injection-like text and U+2028, a line terminator
    // in JavaScript source, must all arrive in the fields exactly as given.
    const QString user = QStringLiteral("o'brien\"</script><b>");
    const QString password = QStringLiteral("back\\slash\");alert(1);//") + QChar(0x2028) + QStringLiteral("end");
    m_store->fillLoginForm(user, password);
    m_store->setPageRememberCheckBox(true);
    QCOMPARE(evaluate(QStringLiteral("document.getElementById('vxgcl_login_form_username').value")).toString(), user);
    QCOMPARE(evaluate(QStringLiteral("document.getElementById('vxgcl_login_form_password').value")).toString(), password);
    QCOMPARE(evaluate(QStringLiteral("document.querySelector('.vxgcl_remember_me_checkbox').checked")).toBool(), true);
}

void TestPasswordManagerPage::nothingRunsOffSite()
{
    // Same server under another host name: not the game's site.
    load(m_server.url(QStringLiteral("/login"), QStringLiteral("localhost")));
    // Each refused call must log exactly this warning, and ignoreMessage also fails the test if it
    // is not logged.
    QTest::ignoreMessage(QtWarningMsg, "Login form script refused: the current page is not on the game site.");
    m_store->fillLoginForm(QStringLiteral("alice"), QStringLiteral("pw-alice"));
    QTest::ignoreMessage(QtWarningMsg, "Login form script refused: the current page is not on the game site.");
    m_store->setPageRememberCheckBox(true);
    // The fields stay empty and the box stays unticked, showing that neither refused call changed
    // the page.
    QCOMPARE(evaluate(QStringLiteral("document.getElementById('vxgcl_login_form_username').value")).toString(), QString());
    QCOMPARE(evaluate(QStringLiteral("document.getElementById('vxgcl_login_form_password').value")).toString(), QString());
    QCOMPARE(evaluate(QStringLiteral("document.querySelector('.vxgcl_remember_me_checkbox').checked")).toBool(), false);
}

QTEST_MAIN(TestPasswordManagerPage)
#include "tst_passwordmanagerpage.moc"
