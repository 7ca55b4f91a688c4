/*
 * Tests what web pages inside the launcher can pass to the desktop. It covers SystemBrowser::open
 * called directly, links hovered or clicked in a real LauncherWindow, window.open with and without
 * a user gesture, and the page bridge's openExternalLink with its host check and rate limit. A
 * loopback HTTP server builds each page from the request's path and query, and m_desktop reports
 * which addresses reached the desktop. initTestCase starts the server, points the game URL at it
 * and installs the request interceptor. init builds a fresh window and clears both recorders, and
 * cleanup deletes the window and every popup window so that nothing carries over to the next test.
 */
#include "browser/tabwidget.h"
#include "browser/webpage.h"
#include "browser/webpopupwindow.h"
#include "browser/webview.h"
#include "config/launcherconfig.h"
#include "login/passwordmanager.h"
#include "integration/pagebridge.h"
#include "siterules/urlinterceptor.h"
#include "platform/systembrowser.h"
#include "tracking/tracking.h"
#include "window/launcherwindow.h"

#include "loopbackhttpserver.h"
#include "pageinput.h"
#include "standindesktop.h"
#include "testsettings.h"
#include "toplevelwidgets.h"
#include "webenginetestmain.h"

#include <QElapsedTimer>
#include <QUrlQuery>
#include <memory>

// What hostile or careless pages can hand to the player's desktop, through the real engine, the
// real window and a stand-in xdg-open that records what the desktop receives.
class TestDesktopDoor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void doorOpensOnlyWebAndMailAddresses_data();
    void doorOpensOnlyWebAndMailAddresses();
    void hoveredNonWebLinkWithTimerOpensNothing_data();
    void hoveredNonWebLinkWithTimerOpensNothing();
    void hoveredNonWebLinkClickedOpensNothing_data();
    void hoveredNonWebLinkClickedOpensNothing();
    void unknownSchemeClickOpensNothing_data();
    void unknownSchemeClickOpensNothing();
    void externalWebLinkClickReachesDesktop();
    void windowOpenNeedsGesture();
    void openExternalLinkOnlyForGameSite_data();
    void openExternalLinkOnlyForGameSite();
    void openExternalLinkRateLimited();

private:
    QUrl pageUrl(const QString &path, const QUrlQuery &query = QUrlQuery(),
                 const QString &host = QStringLiteral("127.0.0.1")) const;
    // Returns null if the window has no current tab or the page fails to load.
    WebView *loadInTab(const QUrl &url);
    // Hands the desktop one known address and waits for it: whatever a page handed over before
    // has arrived by then too.
    // Moves the pointer from outside onto the page's link, as a player would.
    bool hoverLink(WebView *view);

    StandInDesktop m_desktop;
    std::unique_ptr<TestSettings> m_settings;
    LoopbackHttpServer m_server;
    QObject m_interceptorOwner;
    PasswordManager m_credentials;
    // Recreated for every test in init and destroyed in cleanup.
    std::unique_ptr<LauncherWindow> m_window;
};

// The link target travels to the page server as Base64, so any text arrives unchanged.
static QString hrefParameter(const QString &href)
{
    // The URL-safe alphabet without padding keeps '+', '/' and '=' out of the query value, so
    // QUrlQuery passes it through untouched.
    return QString::fromLatin1(href.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

void TestDesktopDoor::initTestCase()
{
    QVERIFY(m_desktop.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("VeltrixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("DesktopDoorTest"));
    m_settings = std::make_unique<TestSettings>();
    QVERIFY(m_server.listen());
    // Every page's title is its request path, and the style makes each link or button full width
    // and half the viewport high, so a click at an element's centre lands on it.
    m_server.setHandler([](const LoopbackHttpServer::Request &request) {
        const QUrlQuery query(QUrl(QString::fromUtf8(request.target)).query());
        // The decoded href is HTML-escaped, so a '"' in it becomes &quot; and stays inside the
        // attribute.
        const QString href = QString::fromUtf8(QByteArray::fromBase64(query.queryItemValue(QStringLiteral("href")).toLatin1(),
                                                                      QByteArray::Base64UrlEncoding))
                                 .toHtmlEscaped();
        QByteArray body = "<html><head><title>" + request.path.toUtf8() + "</title>"
                          "<style>body{margin:0} a,button{display:block;width:100vw;height:50vh}</style>"
                          "</head><body>";
        if (request.path == QLatin1String("/link")) {
            // A link under the pointer; with timer=1 the page calls window.open() on its own, with
            // click=1 a click on the link calls it.
            body += "<a id='link' href=\"" + href.toUtf8() + "\"";
            if (query.hasQueryItem(QStringLiteral("click")))
                body += " onclick=\"window.open('/from-click'); return false;\"";
            body += ">link</a><script>window.calls = 0;";
            // The interval fires every 50 ms and counts its calls in window.calls, which the timer
            // test waits on.
            if (query.hasQueryItem(QStringLiteral("timer")))
                body += "setInterval(function() { window.calls++; window.open('/from-timer'); }, 50);";
            body += "</script>";
        } else if (request.path == QLatin1String("/opener")) {
            // Only the dialog button passes window features; the test expects it to open a popup
            // window, and the tab button to open a new tab.
            body += "<button id='tab' onclick=\"window.open('/gesture-tab')\">tab</button>"
                    "<button id='dialog' onclick=\"window.open('/gesture-dialog', 'd', 'width=300,height=200')\">"
                    "dialog</button>";
        } else {
            body += "<p>page</p>";
        }
        body += "</body></html>";
        return LoopbackHttpServer::Response::html(body);
    });
    // The game URL is the server's root, so the test pages count as the game site.
    LauncherConfig::instance()->gameConfig.setGameUrl(m_server.url(QStringLiteral("/")).toString());
    LauncherConfig::instance()->gameConfig.setDdnaUrl(QString());
    URLInterceptor::VXRequestInterceptor::install(&m_interceptorOwner);
}

void TestDesktopDoor::init()
{
    m_window = std::make_unique<LauncherWindow>(&m_credentials);
    // Each test needs a window that is shown and exposed at 800x600 before any page input works.
    QVERIFY(showExposed(m_window.get(), QSize(800, 600)));
    m_server.clearRequests();
    m_desktop.clear();
}

void TestDesktopDoor::cleanup()
{
    m_window.reset();
    // Popup windows are top-level widgets of their own and outlive the window's reset, so they are
    // deleted separately.
    deleteTopLevelWidgetsOf<WebPopupWindow>();
}

void TestDesktopDoor::cleanupTestCase()
{
    // Shuts down tracking once, after the last test.
    Tracking::instance()->shutdown();
}

QUrl TestDesktopDoor::pageUrl(const QString &path, const QUrlQuery &query, const QString &host) const
{
    QUrl url = m_server.url(path, host);
    url.setQuery(query);
    return url;
}

WebView *TestDesktopDoor::loadInTab(const QUrl &url)
{
    WebView *view = m_window->currentTab();
    if (!view || !PageInput::load(view->page(), url))
        return nullptr;
    return view;
}

bool TestDesktopDoor::hoverLink(WebView *view)
{
    auto *page = qobject_cast<WebPage *>(view->page());
    const QPoint link = PageInput::elementCenter(page, QStringLiteral("#link"));
    // Fails if the page is not a WebPage or #link has no position (x below 0).
    if (!page || link.x() < 0)
        return false;
    // The pointer first rests near the bottom edge, on the empty lower half, so moving onto the
    // link is a real enter and the engine reports a hovered URL.
    PageInput::moveMouse(view, QPoint(view->width() / 2, view->height() - 10));
    QTest::qWait(100);
    PageInput::moveMouse(view, link);
    // Succeeds once the page reports a hovered URL, within 5 s.
    return QTest::qWaitFor([page] { return !page->hoveredUrl().isEmpty(); }, 5000);
}

void TestDesktopDoor::doorOpensOnlyWebAndMailAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");

    // Accepted: http or https with a host, and mailto with an address and only the message fields
    // shown here (to, cc, bcc, subject, body, in any case). Refused: other schemes, an empty
    // mailto, and attach, attachment or other header fields, even percent-encoded.
    QTest::newRow("https") << "https://www.veltrix.com/shop" << true;
    QTest::newRow("http") << "http://forum.veltrix.com/" << true;
    QTest::newRow("mailto") << "mailto:support@veltrix.com" << true;
    QTest::newRow("http without host") << "http:///etc/passwd" << false;
    QTest::newRow("file") << "file:///tmp/payload.discord.lnk" << false;
    QTest::newRow("search-ms") << "search-ms:displayname=facebook.com/corsairgale&crumb=location:\\\\evil\\share" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("custom scheme") << "foo-scheme://run?x=1" << false;
    QTest::newRow("smb") << "smb://evil/share" << false;
    QTest::newRow("empty mailto") << "mailto:" << false;
    QTest::newRow("mailto with message fields")
        << "mailto:support@veltrix.com?cc=a@veltrix.com&bcc=b@veltrix.com&subject=Hi&body=Line%201" << true;
    QTest::newRow("mailto fields in capitals") << "mailto:support@veltrix.com?To=x@veltrix.com&SUBJECT=Hi" << true;
    QTest::newRow("mailto attach") << "mailto:support@veltrix.com?attach=/etc/passwd" << false;
    QTest::newRow("mailto attachment after subject")
        << "mailto:support@veltrix.com?subject=Hi&attachment=file:///home/player/.ssh/id_rsa" << false;
    QTest::newRow("mailto encoded attach") << "mailto:support@veltrix.com?%61ttach=/etc/passwd" << false;
    QTest::newRow("mailto other header") << "mailto:support@veltrix.com?in-reply-to=%3Cx%3E" << false;
    QTest::newRow("empty") << "" << false;
}

void TestDesktopDoor::doorOpensOnlyWebAndMailAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);

    // Each refusal logs a warning beginning "refusing to open external url"; declaring it also
    // makes the test fail if the refusal is not logged.
    if (!opened)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^refusing to open external url")));
    QCOMPARE(SystemBrowser::open(QUrl(address)), opened);
    // An accepted address reaches the desktop once, in its encoded form.
    QCOMPARE(m_desktop.openedBeforeSentinel(), opened ? QStringList{QUrl(address).toEncoded()} : QStringList());
}

void TestDesktopDoor::hoveredNonWebLinkWithTimerOpensNothing_data()
{
    QTest::addColumn<QString>("href");
    QTest::newRow("search-ms") << "search-ms:displayname=facebook.com/corsairgale&crumb=location:\\\\evil\\share";
    QTest::newRow("file") << "file:///tmp/payload.discord.lnk";
}

void TestDesktopDoor::hoveredNonWebLinkWithTimerOpensNothing()
{
    QFETCH(QString, href);
    // The address is one that the interceptor's table sends to the system browser.
    QVERIFY(URLInterceptor::VXRequestInterceptor::isExternalUrl(QUrl(href)));

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("href"), hrefParameter(href));
    query.addQueryItem(QStringLiteral("timer"), QStringLiteral("1"));
    WebView *view = loadInTab(pageUrl(QStringLiteral("/link"), query));
    QVERIFY(view);
    auto *page = qobject_cast<WebPage *>(view->page());
    QVERIFY(hoverLink(view));
    // The hovered URL must itself be external, not just the href, for the case to test anything.
    QVERIFY(URLInterceptor::VXRequestInterceptor::isExternalUrl(page->hoveredUrl()));

    // Ten timer calls take about 500 ms at 50 ms each, which gives the engine many chances to open
    // a window before the absences below are checked.
    QTRY_VERIFY(PageInput::evaluate(page, QStringLiteral("window.calls")).toInt() >= 10);
    QCOMPARE(m_desktop.openedBeforeSentinel(), QStringList());
    QCOMPARE(m_window->tabWidget()->count(), 1);
    QCOMPARE(topLevelWidgetsOf<WebPopupWindow>().size(), 0);
    QVERIFY(m_server.requestsTo(QStringLiteral("/from-timer")).isEmpty());
}

void TestDesktopDoor::hoveredNonWebLinkClickedOpensNothing_data()
{
    // Uses the same two addresses as the timer test.
    hoveredNonWebLinkWithTimerOpensNothing_data();
}

void TestDesktopDoor::hoveredNonWebLinkClickedOpensNothing()
{
    QFETCH(QString, href);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("href"), hrefParameter(href));
    query.addQueryItem(QStringLiteral("click"), QStringLiteral("1"));
    WebView *view = loadInTab(pageUrl(QStringLiteral("/link"), query));
    QVERIFY(view);
    QVERIFY(hoverLink(view));
    const QPoint link = PageInput::elementCenter(view->page(), QStringLiteral("#link"));

    // A click is a gesture: the engine asks for the new window, and the hovered link is the one
    // the view would send to the desktop.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^refusing to open external url")));
    PageInput::click(view, link);
    QCOMPARE(m_desktop.openedBeforeSentinel(), QStringList());
    QCOMPARE(m_window->tabWidget()->count(), 1);
    QVERIFY(m_server.requestsTo(QStringLiteral("/from-click")).isEmpty());
}

void TestDesktopDoor::unknownSchemeClickOpensNothing_data()
{
    QTest::addColumn<QString>("href");
    QTest::newRow("custom scheme") << "foo-scheme:run?payload=1";
    QTest::newRow("search-ms") << "search-ms:query=x&crumb=location:\\\\evil\\share";
    QTest::newRow("ms-settings") << "ms-settings:privacy";
}

void TestDesktopDoor::unknownSchemeClickOpensNothing()
{
    QFETCH(QString, href);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("href"), hrefParameter(href));
    const QUrl address = pageUrl(QStringLiteral("/link"), query);
    WebView *view = loadInTab(address);
    QVERIFY(view);
    PageInput::click(view, PageInput::elementCenter(view->page(), QStringLiteral("#link")));
    QCOMPARE(m_desktop.openedBeforeSentinel(), QStringList());
    // The view stays on the link page: the unknown scheme neither navigates it nor reaches the
    // desktop.
    QCOMPARE(view->url(), address);
}

void TestDesktopDoor::externalWebLinkClickReachesDesktop()
{
    // The positive side of the door: a clicked shop link reaches the desktop exactly once.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("href"), hrefParameter(QStringLiteral("https://shop.veltrix.com/offer")));
    const QUrl address = pageUrl(QStringLiteral("/link"), query);
    WebView *view = loadInTab(address);
    QVERIFY(view);
    // A plain link without onclick, to an https address on another host than the game site.
    PageInput::click(view, PageInput::elementCenter(view->page(), QStringLiteral("#link")));
    // Waits for the first address to arrive before reading the list.
    QVERIFY(m_desktop.waitForOpened(1));
    QCOMPARE(m_desktop.openedBeforeSentinel(), QStringList{QStringLiteral("https://shop.veltrix.com/offer")});
}

void TestDesktopDoor::windowOpenNeedsGesture()
{
    WebView *view = loadInTab(pageUrl(QStringLiteral("/opener")));
    QVERIFY(view);

    // Without a gesture the popup blocker drops both kinds of window.
    PageInput::evaluate(view->page(), QStringLiteral("window.open('/no-gesture-tab');"
                                                     "window.open('/no-gesture-dialog', 'd', 'width=300,height=200'); 1"));
    // There is nothing to poll for an absence, so half a second gives blocked windows time to
    // appear if they were not blocked.
    QTest::qWait(500);
    QCOMPARE(m_window->tabWidget()->count(), 1);
    QCOMPARE(topLevelWidgetsOf<WebPopupWindow>().size(), 0);
    QVERIFY(m_server.requestsTo(QStringLiteral("/no-gesture-tab")).isEmpty());
    QVERIFY(m_server.requestsTo(QStringLiteral("/no-gesture-dialog")).isEmpty());

    // A click opens them.
    PageInput::click(view, PageInput::elementCenter(view->page(), QStringLiteral("#dialog")));
    QTRY_COMPARE(topLevelWidgetsOf<WebPopupWindow>().size(), 1);
    QTRY_COMPARE(m_server.requestsTo(QStringLiteral("/gesture-dialog")).size(), 1);
    // Focus goes back to the main window, which the new popup may have taken, before the next
    // click.
    m_window->activateWindow();
    PageInput::click(view, PageInput::elementCenter(view->page(), QStringLiteral("#tab")));
    QTRY_COMPARE(m_window->tabWidget()->count(), 2);
    QTRY_COMPARE(m_server.requestsTo(QStringLiteral("/gesture-tab")).size(), 1);
}

void TestDesktopDoor::openExternalLinkOnlyForGameSite_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("opened");
    QTest::newRow("game site") << "127.0.0.1" << true;
    // localhost reaches the same server but does not match the game site's host, so the bridge
    // refuses the call.
    QTest::newRow("same server, other host name") << "localhost" << false;
}

void TestDesktopDoor::openExternalLinkOnlyForGameSite()
{
    QFETCH(QString, host);
    QFETCH(bool, opened);
    WebView *view = loadInTab(pageUrl(QStringLiteral("/plain"), QUrlQuery(), host));
    QVERIFY(view);
    // The bridge must be ready before the page script calls openExternalLink.
    QVERIFY(PageInput::waitForBridge(view->page()));
    if (!opened)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^jshelper: openExternalLink refused for page")));
    PageInput::evaluate(view->page(), QStringLiteral("openExternalLink('https://www.veltrix.com/news'); 1"));
    // All queued bridge calls are handled before the desktop's list is read.
    QVERIFY(PageInput::flushBridgeCalls(view->page()));
    QCOMPARE(m_desktop.openedBeforeSentinel(), opened ? QStringList{QStringLiteral("https://www.veltrix.com/news")} : QStringList());
}

void TestDesktopDoor::openExternalLinkRateLimited()
{
    WebView *view = loadInTab(pageUrl(QStringLiteral("/plain")));
    QVERIFY(view);
    QVERIFY(PageInput::waitForBridge(view->page()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^jshelper: openExternalLink refused: too many calls$")));
    QElapsedTimer delivery;
    delivery.start();
    // Fifty calls in one script run, far more than MaxExternalLinksPerSecond.
    PageInput::evaluate(view->page(), QStringLiteral("for (var i = 0; i < 50; ++i) openExternalLink('https://www.veltrix.com/n' + i); 1"));
    QVERIFY(PageInput::flushBridgeCalls(view->page()));
    // The first calls are the ones let through; on a busy machine the calls' delivery may outlast
    // the one-second window, and the next window may open a few more.
    const int windows = 1 + int(delivery.elapsed() / 1000);
    const QStringList opened = m_desktop.openedBeforeSentinel();
    QVERIFY2(opened.size() >= PageBridge::MaxExternalLinksPerSecond
                 && opened.size() <= windows * PageBridge::MaxExternalLinksPerSecond,
             qPrintable(QStringLiteral("%1 opened in %2 ms").arg(opened.size()).arg(delivery.elapsed())));
    // The first MaxExternalLinksPerSecond addresses, n0 upward, must all be among those let
    // through.
    for (int i = 0; i < PageBridge::MaxExternalLinksPerSecond; ++i)
        QVERIFY2(opened.contains(QStringLiteral("https://www.veltrix.com/n%1").arg(i)), qPrintable(opened.join(QLatin1Char(' '))));

    // A second later the page may open links again.
    QTest::qWait(1100);
    PageInput::evaluate(view->page(), QStringLiteral("openExternalLink('https://www.veltrix.com/later'); 1"));
    QVERIFY(PageInput::flushBridgeCalls(view->page()));
    QVERIFY(m_desktop.openedBeforeSentinel().contains(QStringLiteral("https://www.veltrix.com/later")));
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestDesktopDoor)
#include "tst_desktopdoor.moc"
