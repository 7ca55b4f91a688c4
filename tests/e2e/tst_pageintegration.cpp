#include "browser/webpage.h"
#include "config/launcherconfig.h"
#include "demosite.h"
#include "flashplayer/flashplayerfiles.h"
#include "integration/pagebridge.h"
#include "integration/webpagefactory.h"
#include "login/loginmenuwindow.h"
#include "login/passwordmanager.h"
#include "modalanswerer.h"
#include "pageinput.h"
#include "siterules/urlinterceptor.h"
#include "testsettings.h"
#include "toplevelwidgets.h"
#include "urlopenrecorder.h"
#include "webengine/launcherprofile.h"
#include "webengine/webenginecompat.h"
#include "webenginetestmain.h"

#include <QNetworkProxy>
#include <QSettings>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QtTest>
#include <memory>

// The launcher's scripts, channel and interceptor in real pages of the demo site.
class TestPageIntegration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void userAgent();
    void channelScriptLoading();
    void pageGetsItsOwnBridge();
    void scriptsRunOncePerDocument();
    void externalLinksOpenInSystemBrowser_data();
    void externalLinksOpenInSystemBrowser();
    void externalSubresourcesBlocked();
    void saveUserIdStoresIdentifiers();
    void foreignHostGetsNothing_data();
    void foreignHostGetsNothing();

private:
    bool load(const QUrl &url);
    QWebEnginePage *page() const { return m_view->page(); }

    std::unique_ptr<TestSettings> m_settings;
    DemoSite *m_site = nullptr;
    LoopbackHttpServer *m_proxy = nullptr;
    QObject *m_interceptorOwner = nullptr;
    std::unique_ptr<PasswordManager> m_credentials;
    QWebEngineView *m_view = nullptr;
    UrlOpenRecorder *m_desktop = nullptr;
};

void TestPageIntegration::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Veltrix GmbH"));
    QCoreApplication::setApplicationName(QStringLiteral("Corsairgale"));
    m_settings.reset(new TestSettings);

    m_site = new DemoSite(this);
    QVERIFY(m_site->listen());
    LauncherConfig::instance()->gameConfig.setGameUrl(m_site->url(QStringLiteral("/")).toString());

    // Every address off the loopback interface goes through this proxy, so a request that the
    // interceptor lets through shows up here (the engine never sends loopback traffic to a proxy).
    m_proxy = new LoopbackHttpServer(this);
    QVERIFY(m_proxy->listen());
    m_proxy->setHandler([](const LoopbackHttpServer::Request &) {
        return LoopbackHttpServer::Response::text("gone", "text/plain", 404);
    });
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_proxy->port()));

    m_interceptorOwner = new QObject(this);
    URLInterceptor::VXRequestInterceptor::install(m_interceptorOwner);
    m_desktop = new UrlOpenRecorder({QStringLiteral("http"), QStringLiteral("https")}, this);

    m_credentials = std::make_unique<PasswordManager>();
    m_view = new QWebEngineView;
    m_view->setPage(createWebPage(m_view, m_credentials.get()));
    QVERIFY(showExposed(m_view, QSize(1024, 768)));
}

void TestPageIntegration::cleanupTestCase()
{
    delete m_view;
    m_credentials.reset();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void TestPageIntegration::init()
{
    m_desktop->clear();
    m_site->clearRequests();
    m_proxy->clearRequests();
}

bool TestPageIntegration::load(const QUrl &url)
{
    // The page must not have moved on to another address.
    return PageInput::load(page(), url) && page()->url() == url;
}

void TestPageIntegration::userAgent()
{
    QVERIFY(load(m_site->url(QStringLiteral("/"))));
    const QString expected = QStringLiteral(" VeltrixClient/") + LauncherConfig::instance()->gameConfig.version();
    // Qt's profile trims the leading blank away; what reaches the page and the network is the token.
    QCOMPARE(LauncherProfile::profile()->httpUserAgent(), expected.trimmed());
    QCOMPARE(PageInput::evaluate(page(), QStringLiteral("navigator.userAgent")).toString(), expected.trimmed());

    const QList<LoopbackHttpServer::Request> requests = m_site->requestsTo(QStringLiteral("/"));
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.first().header("user-agent"), expected.trimmed().toUtf8());
    QVERIFY(!requests.first().header("user-agent").contains("Mozilla"));
}

void TestPageIntegration::channelScriptLoading()
{
    const QString client = loadWebChannelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QVERIFY(client.contains(QLatin1String("QWebChannel = function")));
    QCOMPARE(findScripts(page()->scripts(), QStringLiteral("qwebchannel.js")).first().sourceCode(), client);

    const QString missing = QStringLiteral(":/nowhere/qwebchannel.js");
    ModalAnswerer answer([](QWidget *box) { ModalAnswerer::rejectDialog(box); });
    QCOMPARE(loadWebChannelScript(missing), QString());
    QVERIFY(answer.answered());
    QCOMPARE(answer.seenTitle(), QStringLiteral("Debug"));
    QCOMPARE(answer.seenText(), QStringLiteral("Couldn't load Qt's QWebChannel API! ") + missing);
}

void TestPageIntegration::pageGetsItsOwnBridge()
{
    QWebChannel *channel = page()->webChannel();
    QVERIFY(channel);
    QCOMPARE(channel->parent(), page());
    const QHash<QString, QObject *> objects = channel->registeredObjects();
    QCOMPARE(objects.keys(), QStringList{QStringLiteral("jshelper")});
    auto *bridge = qobject_cast<PageBridge *>(objects.value(QStringLiteral("jshelper")));
    QVERIFY(bridge);
    QCOMPARE(bridge->parent(), page());

    // The page-visible slots: the shared bridge's nine and the login to fill on load.
    QStringList bridgeSlots;
    for (int i = bridge->metaObject()->methodOffset(); i < bridge->metaObject()->methodCount(); ++i) {
        const QMetaMethod method = bridge->metaObject()->method(i);
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Public)
            bridgeSlots << QString::fromLatin1(method.methodSignature());
    }
    QCOMPARE(bridgeSlots, QStringList({"getLoginUsername(QJsonValue,QJsonValue)", "getLoginPassword(QString)",
                                 "getLoginToFill()", "submit(QString,QString)", "saveSuccessfulLogin()", "openExternalLink(QString)",
                                 "saveUserID(QString,QString)", "initRememberCheckBoxTriggered()",
                                 "onRememberCheckBoxTriggered(bool)", "onLoginInputChange(QString)"}));

    QWebEngineView second;
    second.setPage(createWebPage(&second, m_credentials.get()));
    QCOMPARE(second.page()->parent(), &second);
    QVERIFY(qobject_cast<WebPage *>(second.page()));
    QVERIFY(second.page()->webChannel() != channel);
}

void TestPageIntegration::scriptsRunOncePerDocument()
{
    // Every page from the factory holds its scripts once (the Flash player's too, where it is
    // bundled); none stack on the shared profile.
    QStringList names{QStringLiteral("qwebchannel.js"), QStringLiteral("documentcreation.js"), QStringLiteral("documentready.js")};
    if (FlashPlayerFiles::isAvailable())
        names << QStringLiteral("flashplayer.js");
    QWebEngineView more;
    for (int i = 0; i < 3; ++i)
        more.setPage(createWebPage(&more, m_credentials.get()));
    for (QWebEnginePage *made : {page(), more.page()}) {
        QCOMPARE(made->scripts().count(), names.size());
        for (const QString &name : names)
            QCOMPARE(findScripts(made->scripts(), name).size(), 1);
    }
    QCOMPARE(LauncherProfile::profile()->scripts()->count(), 0);

    const QUrl counter = m_site->url(QStringLiteral("/fixtures/counter.html"));
    for (int load = 0; load < 2; ++load) {
        QVERIFY(this->load(counter));
        QVERIFY(PageInput::waitForBridge(page()));
        QVERIFY(PageInput::flushBridgeCalls(page()));
        QCOMPARE(PageInput::evaluate(page(), QStringLiteral("window.userIdCalls")).toInt(), 1);
        QCOMPARE(PageInput::evaluate(page(), QStringLiteral("clientJSHook()")).toBool(), true);
        // jQuery keeps the bound handlers per element: one of each, not two (jQuery's own helper
        // for native blur, which has no namespace, does not count).
        const QVariantMap handlers = PageInput::evaluate(page(), QStringLiteral(
            "(function() { var e = $._data($('#vxgcl_login_form_username')[0], 'events'); var n = {};"
            "  for (var k in e) n[k] = e[k].filter(function(h) { return h.namespace !== false; }).length;"
            "  return n; })()")).toMap();
        QCOMPARE(handlers.value(QStringLiteral("blur")).toInt(), 1);
        QCOMPARE(handlers.value(QStringLiteral("click")).toInt(), 1);
        QCOMPARE(handlers.value(QStringLiteral("change")).toInt(), 1);
        QCOMPARE(handlers.value(QStringLiteral("keyup")).toInt(), 1);
    }
}

void TestPageIntegration::externalLinksOpenInSystemBrowser_data()
{
    QTest::addColumn<QString>("pagePath");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("opened");

    // Anchors in .externalLinks go to the bridge; the script keeps the page from following them.
    QTest::newRow("shop in externalLinks") << "/" << "#link_shop" << "https://shop.veltrix.com/corsairgale";
    QTest::newRow("forum in externalLinks") << "/" << "#link_forum" << "https://board-corsairgale.corsairgale.com/";
    // A plain link goes to the system browser before the page starts to leave.
    QTest::newRow("plain link to the shop") << "/fixtures/resources.html" << "#plain_shop" << "https://shop.veltrix.com/plain";
}

void TestPageIntegration::externalLinksOpenInSystemBrowser()
{
    QFETCH(QString, pagePath);
    QFETCH(QString, selector);
    QFETCH(QString, opened);

    const QUrl start = m_site->url(pagePath);
    QVERIFY(load(start));
    QVERIFY(PageInput::waitForBridge(page()));
    const QPoint at = PageInput::elementCenter(page(), selector);
    QVERIFY(at.x() >= 0);
    PageInput::click(m_view, at);

    QTRY_COMPARE(m_desktop->count(), 1);
    QCOMPARE(m_desktop->opened().first(), QUrl(opened));
    // A second opening (a doubled handler, the engine following the link) would show up by the
    // time a later round trip through the page's channel is done; the page stays where it was.
    QVERIFY(PageInput::flushBridgeCalls(page()));
    QTest::qWait(300);
    QCOMPARE(page()->url(), start);
    QCOMPARE(PageInput::evaluate(page(), QStringLiteral("location.href")).toString(), start.toString());
    QCOMPARE(m_desktop->count(), 1);
    for (const LoopbackHttpServer::Request &request : m_proxy->requests())
        QVERIFY2(!request.target.contains("veltrix"), request.target.constData());
}

void TestPageIntegration::externalSubresourcesBlocked()
{
    QVERIFY(load(m_site->url(QStringLiteral("/fixtures/resources.html"))));
    QTRY_COMPARE(PageInput::evaluate(page(), QStringLiteral("window.loaded['control_image']")).toString(),
                 QStringLiteral("error"));
    QTRY_COMPARE(PageInput::evaluate(page(), QStringLiteral("window.loaded['external_image']")).toString(),
                 QStringLiteral("error"));

    // The harmless foreign address went out (to the proxy); the maker's and YouTube's did not.
    QStringList asked;
    for (const LoopbackHttpServer::Request &request : m_proxy->requests())
        asked << QString::fromLatin1(request.target);
    QVERIFY2(asked.join(' ').contains(QLatin1String("www.example.org")), qPrintable(asked.join(' ')));
    QVERIFY2(!asked.join(' ').contains(QLatin1String("veltrix")), qPrintable(asked.join(' ')));
    QVERIFY2(!asked.join(' ').contains(QLatin1String("youtube")), qPrintable(asked.join(' ')));
    QCOMPARE(m_desktop->count(), 0);
}

void TestPageIntegration::saveUserIdStoresIdentifiers()
{
    {
        QSettings settings;
        settings.remove(QStringLiteral("userId"));
        settings.remove(QStringLiteral("instance"));
    }
    QVERIFY(load(m_site->url(QStringLiteral("/start.html?action=internalStart"))));
    QVERIFY(PageInput::waitForBridge(page()));
    QTRY_COMPARE(QSettings().value(QStringLiteral("userId")).toString(), QStringLiteral("12345"));
    QCOMPARE(QSettings().value(QStringLiteral("instance")).toString(), QStringLiteral("42"));
}

void TestPageIntegration::foreignHostGetsNothing_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("trusted");

    QTest::newRow("game host") << "127.0.0.1" << true;
    QTest::newRow("same address, other host name") << "localhost" << false;
}

void TestPageIntegration::foreignHostGetsNothing()
{
    QFETCH(QString, host);
    QFETCH(bool, trusted);

    PasswordManager *store = m_credentials.get();
    store->store()->clearAllLogins();
    QCOMPARE(store->store()->addLogin(QStringLiteral("captain"), QStringLiteral("s3cret")), 0);
    store->store()->setRememberCredentials(true);
    store->session()->setRememberCheckBoxSeen(false);
    store->session()->dropPendingLogin();
    {
        QSettings settings;
        settings.setValue(QStringLiteral("userId"), QStringLiteral("before"));
        settings.setValue(QStringLiteral("instance"), QStringLiteral("before"));
    }
    LoginMenuWindow *menu = store->loginMenu();
    menu->hide();
    // Counted when opened rather than read as visible afterwards: Qt 6 closes popups whenever the
    // application goes inactive, which a display without a window manager reports at random.
    QSignalSpy opened(menu, &QMenu::aboutToShow);

    QVERIFY(load(m_site->url(QStringLiteral("/start.html?action=internalStart"), host)));
    QVERIFY(PageInput::waitForBridge(page()));
    // The page's own calls: its identifiers through triggeredSaveUserID, then the saved-names
    // menu, the remember-me box, a login and, last, a password (whose answer comes after the rest).
    ModalAnswerer safetyNet([](QWidget *dialog) {
        ModalAnswerer::clickButton(dialog, QStringLiteral("Save"));
    }, 3000);
    PageInput::evaluate(page(), QStringLiteral(
        "window.password = null;"
        "jshelper.getLoginUsername({left: 10, top: 10}, 100);"
        "jshelper.initRememberCheckBoxTriggered();"
        "jshelper.onRememberCheckBoxTriggered(false);"
        "jshelper.submit('intruder', 'planted');"
        "jshelper.getLoginToFill(function(saved) { window.toFill = saved; });"
        "jshelper.getLoginPassword('captain', function(p) { window.password = p; });"));
    QTRY_VERIFY(!PageInput::evaluate(page(), QStringLiteral("window.password === null")).toBool());
    QCOMPARE(PageInput::evaluate(page(), QStringLiteral("window.password")).toString(),
             trusted ? QStringLiteral("s3cret") : QString());
    // The one saved login's name (never its password) for the game's site only.
    QCOMPARE(PageInput::evaluate(page(), QStringLiteral("JSON.stringify(window.toFill)")).toString(),
             trusted ? QStringLiteral("{\"placeholder\":\"Saved password\",\"userName\":\"captain\"}")
                     : QStringLiteral("{}"));
    QCOMPARE(QSettings().value(QStringLiteral("userId")).toString(), trusted ? QStringLiteral("12345") : QStringLiteral("before"));
    QCOMPARE(QSettings().value(QStringLiteral("instance")).toString(), trusted ? QStringLiteral("42") : QStringLiteral("before"));
    QCOMPARE(store->session()->rememberCheckBoxSeen(), trusted);
    // The trusted page turned remembering off (and so its login is not armed for saving).
    QCOMPARE(store->store()->rememberCredentials(), !trusted);
    QCOMPARE(store->session()->isLoginSavePending(), false);
    // The menu opened for the trusted page only, and was hidden again by the remember-me box.
    QCOMPARE(opened.count(), trusted ? 1 : 0);
    QVERIFY(!menu->isVisible());
    opened.clear();

    // With remembering on, the trusted page's login is armed for saving; the other is dropped.
    store->store()->setRememberCredentials(true);
    store->session()->setRememberCheckBoxSeen(true);
    PageInput::evaluate(page(), QStringLiteral("jshelper.submit('intruder', 'planted');"
                                              "jshelper.getLoginUsername({left: 10, top: 10}, 100);"));
    QVERIFY(PageInput::flushBridgeCalls(page()));
    QCOMPARE(store->session()->isLoginSavePending(), trusted);
    QCOMPARE(opened.count(), trusted ? 1 : 0);
    QCOMPARE(store->store()->logins().size(), 1);

    store->session()->dropPendingLogin();
    store->session()->setRememberCheckBoxSeen(false);
    menu->hide();
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestPageIntegration)
#include "tst_pageintegration.moc"
