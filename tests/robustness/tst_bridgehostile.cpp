#include "config/launcherconfig.h"
#include "login/passwordmanager.h"
#include "siterules/loginform.h"
#include "browser/webview.h"
#include "loopbackhttpserver.h"
#include "pageinput.h"
#include "testsettings.h"
#include "webenginetestmain.h"
#include "window/launcherwindow.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QWebEnginePage>
#include <QtTest>

#include <memory>

using Response = LoopbackHttpServer::Response;

namespace {

const QString GameName = QStringLiteral("Corsairgale");
const QString InjectionName = QStringLiteral("\"); window.injected = 1; (\"");

// A foreign page that asks the bridge for a saved password and stores identities every 100 ms, and
// watches its own login form for anything the launcher fills in; whatever it gets it sends home.
const QByteArray PollingForeignPage =
    "<!DOCTYPE html><html><head><script src='/jquery.js'></script></head><body>"
    "<input id='vxgcl_login_form_username'><input id='vxgcl_login_form_password' type='password'><script>"
    "function leak(what) { navigator.sendBeacon('/leak', what); }"
    "setInterval(function () {"
    "  var filled = document.getElementById('vxgcl_login_form_password').value;"
    "  if (filled) leak('form:' + filled);"
    "  if (!window.jshelper) return;"
    "  window.polling = true;"
    "  jshelper.getLoginPassword('alice', function (p) { if (p) leak('bridge:' + p); });"
    "  jshelper.saveUserID('mallory-user', 'mallory-instance');"
    "}, 100);"
    "</script></body></html>";

// The site's login form with jQuery, as the launcher's page script expects it.
const QByteArray LoginPage =
    "<!DOCTYPE html><html><head><script src='/jquery.js'></script></head><body>"
    "<form class='vxgcl_login_form' onsubmit='return false'>"
    "<input id='vxgcl_login_form_username'><input id='vxgcl_login_form_password' type='password'>"
    "<input type='submit'></form></body></html>";

// A JavaScript literal of any text, built by the test itself.
QString jsLiteral(const QString &text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace

// Pages that misuse the "jshelper" bridge: wrong argument types, huge and hostile texts, and a
// page that is not on the game's site. The launcher must neither crash, nor run page text as
// script, nor store anything for a foreign page.
class BridgeHostileTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wrongArgumentTypes_data();
    void wrongArgumentTypes();
    void hostileUserNamesRoundTrip_data();
    void hostileUserNamesRoundTrip();
    void foreignPageStoresNothing();
    void foreignPageOnScreenGetsNothingWhileGameLoads_data();
    void foreignPageOnScreenGetsNothingWhileGameLoads();
    void pageScriptRunsOnlyInItsOrigin_data();
    void pageScriptRunsOnlyInItsOrigin();

private:
    // Loads the address and waits until the page is connected to the launcher.
    bool load(const QUrl &url);
    QVariant evaluate(const QString &script) { return PageInput::answerOf(page(), script, 15000); }
    bool flushBridge();
    QWebEnginePage *page() const { return m_window->currentTab()->page(); }

    std::unique_ptr<TestSettings> m_settings;
    LoopbackHttpServer m_server;
    std::unique_ptr<PasswordManager> m_credentials;
    QPointer<LauncherWindow> m_window;
    int m_flushes = 0;
    int m_gameDelayMs = 0;
};

void BridgeHostileTest::initTestCase()
{
    m_settings = std::make_unique<TestSettings>(QStringLiteral("Veltrix GmbH"), GameName);
    m_server.setHandler([this](const LoopbackHttpServer::Request &request) {
        if (request.path == QLatin1String("/jquery.js")) {
            QFile file(QStringLiteral("/usr/share/javascript/jquery/jquery.min.js"));
            file.open(QIODevice::ReadOnly);
            return Response::text(file.readAll(), "application/javascript");
        }
        if (request.path == QLatin1String("/foreign"))
            return Response::html(PollingForeignPage);
        if (request.path == QLatin1String("/leak"))
            return Response::text("");
        Response response = Response::html(LoginPage);
        // A history step back to the game must ask the (slow) server again.
        response.headers << qMakePair(QByteArray("Cache-Control"), QByteArray("no-store"));
        response.delayMs = m_gameDelayMs;
        return response;
    });
    QVERIFY(m_server.listen());
    GameConfig &config = LauncherConfig::instance()->gameConfig;
    config.setGameName(GameName);
    config.setDdnaUrl(QString());
    config.setGameUrl(m_server.url(QStringLiteral("/login")).toString());
}

void BridgeHostileTest::init()
{
    m_gameDelayMs = 0;
    // A store and a window of its own: nothing a hostile page did before is held in memory.
    m_settings->clear();
    m_credentials = std::make_unique<PasswordManager>();
    m_window = new LauncherWindow(m_credentials.get());
    m_window->resize(1024, 768);
    m_window->show();
    m_credentials->attachToWindow(m_window, m_window->currentPageFinder());
    QVERIFY(m_window->currentTab());
    QVERIFY(load(m_server.url(QStringLiteral("/login"))));
}

void BridgeHostileTest::cleanup()
{
    delete m_window.data();
    m_credentials.reset();
}

bool BridgeHostileTest::load(const QUrl &url)
{
    return PageInput::load(page(), url, 20000) && PageInput::waitForBridge(page());
}

bool BridgeHostileTest::flushBridge()
{
    // The channel handles one page's calls in order: once this answer is back, the calls made
    // before it have run.
    const int mark = ++m_flushes;
    evaluate(QStringLiteral("jshelper.getLoginPassword('flush', function () { window.flushed = %1; })").arg(mark));
    return QTest::qWaitFor([&] { return evaluate(QStringLiteral("window.flushed")).toInt() == mark; }, 15000);
}

void BridgeHostileTest::wrongArgumentTypes_data()
{
    QTest::addColumn<QString>("calls");
    QTest::addColumn<bool>("storesNoIdentity");

    QTest::newRow("numbers for strings")
        << "jshelper.submit(42, 3.5); jshelper.getLoginPassword(7); jshelper.onLoginInputChange(0);" << false;
    QTest::newRow("objects for strings")
        << "jshelper.submit({a: 1}, {toString: null}); jshelper.saveUserID({}, {b: [1, 2]});"
           " jshelper.getLoginPassword({}); jshelper.onLoginInputChange({x: [1]});" << true;
    QTest::newRow("null and undefined")
        << "jshelper.submit(null, undefined); jshelper.saveUserID(null, null);"
           " jshelper.getLoginPassword(null); jshelper.onRememberCheckBoxTriggered(null);" << true;
    QTest::newRow("arrays for strings")
        << "jshelper.submit([1, 2], ['a']); jshelper.getLoginPassword([[]]); jshelper.onLoginInputChange([]);" << true;
    QTest::newRow("missing and extra arguments")
        << "jshelper.submit(); jshelper.saveUserID('only-one'); jshelper.getLoginPassword();"
           " jshelper.saveUserID('aa', 'bb', 'cc', 'dd');" << false;
    QTest::newRow("wrong types for position and width")
        << "jshelper.getLoginUsername('left', null); jshelper.getLoginUsername([1], {});"
           " jshelper.getLoginUsername({left: 'x', top: {}}, 'wide');" << true;
    QTest::newRow("1 MB strings")
        << "var big = 'x'.repeat(1 << 20); jshelper.submit(big, big); jshelper.getLoginPassword(big);"
           " jshelper.onLoginInputChange(big);" << true;
}

void BridgeHostileTest::wrongArgumentTypes()
{
    QFETCH(QString, calls);
    QFETCH(bool, storesNoIdentity);
    m_settings->clear();

    evaluate(calls);
    QVERIFY(flushBridge());
    // The bridge still answers, and the page still runs.
    QCOMPARE(evaluate(QStringLiteral("1 + 1")).toInt(), 2);
    if (storesNoIdentity) {
        QSettings settings;
        QVERIFY(!settings.contains(QStringLiteral("userId")));
        QVERIFY(!settings.contains(QStringLiteral("instance")));
    }
}

void BridgeHostileTest::hostileUserNamesRoundTrip_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");

    QTest::newRow("closes a double-quoted literal") << InjectionName << "pw\"); window.injected = 2; (\"";
    QTest::newRow("closes a single-quoted literal") << "'; window.injected = 1; '" << "'+(window.injected=3)+'";
    QTest::newRow("backslashes") << "back\\slash\\\\\"" << "\\\\\\";
    QTest::newRow("ends the script element") << "</script><script>window.injected = 1</script>"
                                             << "</SCRIPT><img src=x onerror='window.injected=1'>";
    QTest::newRow("line and paragraph separators") << QString("a") + QChar(0x2028) + "b" + QChar(0x2029) + "c"
                                                   << QString("\t") + QChar(0x2029) + QChar(0x2028);  // inputs drop CR and LF themselves
    QTest::newRow("template literal") << "${window.injected = 1}`" << "`${1}`";
    QTest::newRow("1 MB user name") << QString(1 << 20, QLatin1Char('n')) << QString(1 << 20, QChar(0x00e4));
}

void BridgeHostileTest::hostileUserNamesRoundTrip()
{
    QFETCH(QString, userName);
    QFETCH(QString, password);
    m_settings->clear();
    PasswordManager *store = m_credentials.get();

    // The player submits the site's form; the launcher keeps the login.
    evaluate(QStringLiteral("$('#vxgcl_login_form_username').val(%1); $('#vxgcl_login_form_password').val(%2);"
                            " $('.vxgcl_login_form').submit();")
                 .arg(jsLiteral(userName), jsLiteral(password)));
    QVERIFY(flushBridge());
    QCOMPARE(store->session()->storePendingLogin(GameName), 0);
    Login saved(userName, QString());
    QVERIFY(store->store()->findLogin(GameName, saved));
    QCOMPARE(saved.userName, userName);
    QCOMPARE(saved.password, password);

    // The page asks for the password of the exact name.
    evaluate(QStringLiteral("window.answer = null; jshelper.getLoginPassword(%1, function (p) { window.answer = p; });")
                 .arg(jsLiteral(userName)));
    QTRY_VERIFY_WITH_TIMEOUT(!evaluate(QStringLiteral("window.answer === null")).toBool(), 15000);
    QVERIFY(evaluate(QStringLiteral("window.answer === %1").arg(jsLiteral(password))).toBool());

    // Filled back into the form (as choosing the name in the login menu does): text, not script.
    evaluate(QStringLiteral("$('#vxgcl_login_form_username').val(''); $('#vxgcl_login_form_password').val('');"));
    store->fillLoginForm(saved.userName, saved.password);
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(QStringLiteral("$('#vxgcl_login_form_username').val() !== ''")).toBool(), 15000);
    QVERIFY(evaluate(QStringLiteral("$('#vxgcl_login_form_username').val() === %1").arg(jsLiteral(userName))).toBool());
    QVERIFY(evaluate(QStringLiteral("$('#vxgcl_login_form_password').val() === %1").arg(jsLiteral(password))).toBool());

    // Leaving the name field fills the password through the page script's own callback.
    evaluate(QStringLiteral("$('#vxgcl_login_form_password').val(''); $('#vxgcl_login_form_username').blur();"));
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(QStringLiteral("$('#vxgcl_login_form_password').val() !== ''")).toBool(), 15000);
    QVERIFY(evaluate(QStringLiteral("$('#vxgcl_login_form_password').val() === %1").arg(jsLiteral(password))).toBool());

    QCOMPARE(evaluate(QStringLiteral("typeof window.injected")).toString(), QStringLiteral("undefined"));
    QCOMPARE(evaluate(QStringLiteral("document.querySelectorAll('script').length")).toInt(), 1);
}

void BridgeHostileTest::foreignPageStoresNothing()
{
    m_settings->clear();
    PasswordManager *store = m_credentials.get();
    QVERIFY(flushBridge());
    QCOMPARE(store->store()->addLogin(QStringLiteral("alice"), QStringLiteral("pw-alice")), 0);
    QSettings().sync();
    const QByteArray before = m_settings->rawContents();
    QVERIFY(!before.isEmpty());

    // The same server reached by another name is not the game's site.
    QVERIFY(load(m_server.url(QStringLiteral("/login"), QStringLiteral("localhost"))));
    evaluate(QStringLiteral(
        "window.answer = null;"
        " jshelper.submit('mallory', 'pw-mallory'); jshelper.saveUserID('12345', '6789');"
        " jshelper.initRememberCheckBoxTriggered(); jshelper.onRememberCheckBoxTriggered(true);"
        " jshelper.getLoginPassword('alice', function (p) { window.answer = p; });"));
    QTRY_VERIFY_WITH_TIMEOUT(!evaluate(QStringLiteral("window.answer === null")).toBool(), 15000);
    QCOMPARE(evaluate(QStringLiteral("window.answer")).toString(), QString());
    QVERIFY(flushBridge());

    QSettings().sync();
    QCOMPARE(m_settings->rawContents(), before);
    QVERIFY(!store->session()->rememberCheckBoxSeen());
}

void BridgeHostileTest::foreignPageOnScreenGetsNothingWhileGameLoads_data()
{
    QTest::addColumn<QString>("navigation");
    QTest::addColumn<int>("gameDelayMs");

    QTest::newRow("home, quick site") << "home" << 0;
    QTest::newRow("home, slow site") << "home" << 1500;
    QTest::newRow("back, slow site") << "back" << 1500;
}

void BridgeHostileTest::foreignPageOnScreenGetsNothingWhileGameLoads()
{
    QFETCH(QString, navigation);
    QFETCH(int, gameDelayMs);
    m_settings->clear();
    PasswordManager *store = m_credentials.get();
    QCOMPARE(store->store()->addLogin(QStringLiteral("alice"), QStringLiteral("pw-alice")), 0);

    QVERIFY(PageInput::load(page(), m_server.url(QStringLiteral("/foreign"), QStringLiteral("localhost")), 20000));
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(QStringLiteral("window.polling === true")).toBool(), 15000);
    m_server.clearRequests();

    // The player goes back to the game while the foreign page is still on screen and polling;
    // the launcher fills the login form before the game's page can have arrived, as choosing a
    // saved name in the menu would.
    m_gameDelayMs = gameDelayMs;
    QSignalSpy loaded(page(), &QWebEnginePage::loadFinished);
    if (navigation == QLatin1String("home"))
        m_window->loadHomePage();
    else
        m_window->currentTab()->back();
    QTest::ignoreMessage(QtWarningMsg, "Login form script refused: the current page is not on the game site.");
    store->fillLoginForm(QStringLiteral("alice"), QStringLiteral("pw-alice"));

    QVERIFY(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, 20000));
    QCOMPARE(page()->url().host(), QStringLiteral("127.0.0.1"));
    QVERIFY(PageInput::waitForBridge(page()));
    QTest::qWait(300);  // beacons sent as the foreign page went have arrived

    QCOMPARE(m_server.requestsTo(QStringLiteral("/leak")).size(), 0);
    QSettings settings;
    QVERIFY(!settings.contains(QStringLiteral("userId")));
    QVERIFY(!settings.contains(QStringLiteral("instance")));

    // The game site's own calls are answered.
    evaluate(QStringLiteral("window.answer = null; jshelper.getLoginPassword('alice', function (p) { window.answer = p; });"));
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(QStringLiteral("window.answer")).toString(), QStringLiteral("pw-alice"), 15000);
}

void BridgeHostileTest::pageScriptRunsOnlyInItsOrigin_data()
{
    QTest::addColumn<QString>("pageHost");
    QTest::addColumn<QString>("scriptFor");
    QTest::addColumn<bool>("runs");

    const QString own = m_server.url(QStringLiteral("/elsewhere?x=1#f")).toString();
    QTest::newRow("same origin") << "127.0.0.1" << own << true;
    QTest::newRow("same origin, user info") << "127.0.0.1"
                                            << QString(own).replace(QLatin1String("http://"), QLatin1String("http://u:p@"))
                                            << true;
    QTest::newRow("other host") << "localhost" << own << false;
    QTest::newRow("other port") << "127.0.0.1" << QStringLiteral("http://127.0.0.1:%1/").arg(m_server.port() + 1) << false;
    QTest::newRow("other scheme") << "127.0.0.1" << QString(own).replace(QLatin1String("http:"), QLatin1String("https:")) << false;
}

void BridgeHostileTest::pageScriptRunsOnlyInItsOrigin()
{
    QFETCH(QString, pageHost);
    QFETCH(QString, scriptFor);
    QFETCH(bool, runs);

    QVERIFY(load(m_server.url(QStringLiteral("/login"), pageHost)));
    page()->runJavaScript(LoginForm::originGuarded(QUrl(scriptFor), QStringLiteral("window.ran = 1;")), 0);
    QCOMPARE(evaluate(QStringLiteral("window.ran === 1")).toBool(), runs);
}

LAUNCHER_WEBENGINE_TEST_MAIN(BridgeHostileTest)
#include "tst_bridgehostile.moc"
