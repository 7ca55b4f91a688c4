/*
 * Tests TabWidget on its own, shown at 640x480 and fed by a loopback server. The server titles
 * each page 'Page ' plus the path, serves /link as one page-sized link to an external https
 * address, and answers /slow after 1.5 s. init creates a fresh TabWidget for every test and
 * cleanup destroys it, so counts and indexes start from zero. The server, interceptor and recorder
 * of external openings live for the whole run. Tests drive the widget through createTab, page
 * loads and its slots, then read back the signals it relays for the current tab and its tab texts,
 * data and icons.
 */
#include "browser/tabwidget.h"
#include "browser/webview.h"
#include "siterules/urlinterceptor.h"

#include "loopbackhttpserver.h"
#include "pageinput.h"
#include "testsettings.h"
#include "toplevelwidgets.h"
#include "urlopenrecorder.h"
#include "webenginetestmain.h"

#include <QSignalSpy>
#include <QTabBar>
#include <QWebEngineHistory>
#include <memory>

class TestTabWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void createTabAddsLoadingTab();
    void tabTextFollowsTitle();
    void backgroundTabWhoseAddressChangesBecomesCurrent();
    void switchingTabsReportsItsState();
    void noTabSignalState();
    void noTabIgnoresUrlAndActions();
    void nextAndPreviousWrap_data();
    void nextAndPreviousWrap();
    void zoomChangesEveryTab();
    void closeOtherTabsKeepsOne();
    void cloneTabLoadsSameAddressInBackground();
    void externalAddress_data();
    void externalAddress();
    void tabShowsLoadingIconThenDefaultIcon();

private:

    std::unique_ptr<TestSettings> m_settings;
    // Its request log shows whether a tab really loaded something.
    LoopbackHttpServer m_server;
    // Recreated by init for every test function.
    std::unique_ptr<TabWidget> m_tabs;
    QObject m_interceptorOwner;
    // Stands in for the system's browser, which the interceptor hands followed external links to.
    std::unique_ptr<UrlOpenRecorder> m_externalBrowser;
};

void TestTabWidget::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("VeltrixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("ShellTabTest"));
    m_settings = std::make_unique<TestSettings>();
    QVERIFY(m_server.listen());
    m_server.setHandler([](const LoopbackHttpServer::Request &request) {
        if (request.path == QLatin1String("/link"))
            return LoopbackHttpServer::Response::html(
                "<html><head><title>Page /link</title></head><body style='margin:0'>"
                "<a href='https://shop.veltrix.com/' style='display:block;width:100vw;height:100vh'>shop</a>"
                "</body></html>");
        // The title carries the path, e.g. /titled gives 'Page /titled', so a tab's text names its
        // page.
        LoopbackHttpServer::Response response = LoopbackHttpServer::Response::html(
            "<html><head><title>Page " + request.path.toUtf8() + "</title></head><body>x</body></html>");
        // Long enough for the icon test to see the loading icon before the load finishes.
        if (request.path == QLatin1String("/slow"))
            response.delayMs = 1500;
        return response;
    });
    URLInterceptor::VXRequestInterceptor::install(&m_interceptorOwner);
    m_externalBrowser = std::make_unique<UrlOpenRecorder>(QStringList{QStringLiteral("https")});
    // Registered so the spies can store webActionEnabledChanged's WebAction argument.
    qRegisterMetaType<QWebEnginePage::WebAction>();
}

void TestTabWidget::init()
{
    m_tabs = std::make_unique<TabWidget>();
    QVERIFY(showExposed(m_tabs.get(), QSize(640, 480)));
}

void TestTabWidget::cleanup()
{
    m_tabs.reset();
}

void TestTabWidget::createTabAddsLoadingTab()
{
    // true makes the new tab current; false leaves it in the background, so the first tab stays
    // current.
    WebView *first = m_tabs->createTab(true);
    QVERIFY(first);
    QCOMPARE(first->parentWidget() != nullptr, true);
    WebView *second = m_tabs->createTab(false);
    QCOMPARE(m_tabs->count(), 2);
    QCOMPARE(m_tabs->currentWebView(), first);
    QCOMPARE(m_tabs->webView(1), second);
    // A tab with no page yet reads Loading....
    QCOMPARE(m_tabs->tabText(1), QStringLiteral("Loading..."));
    QVERIFY(m_tabs->tabBar()->isMovable());
    QVERIFY(m_tabs->tabsClosable());
    // Closing a tab selects the one that was selected before it.
    QCOMPARE(m_tabs->tabBar()->selectionBehaviorOnRemove(), QTabBar::SelectPreviousTab);
    // An index past the end gives null rather than failing.
    QCOMPARE(m_tabs->webView(5), nullptr);
}

void TestTabWidget::tabTextFollowsTitle()
{
    WebView *view = m_tabs->createTab(true);
    QSignalSpy titles(m_tabs.get(), &TabWidget::titleChanged);
    QSignalSpy urls(m_tabs.get(), &TabWidget::urlChanged);
    QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/titled"))));
    QTRY_COMPARE(m_tabs->tabText(0), QStringLiteral("Page /titled"));
    // The relayed signals carry the current tab's title and address, and the tab bar keeps the
    // address as tab data.
    QCOMPARE(titles.constLast().at(0).toString(), QStringLiteral("Page /titled"));
    QCOMPARE(urls.constLast().at(0).toUrl(), m_server.url(QStringLiteral("/titled")));
    QCOMPARE(m_tabs->tabBar()->tabData(0).toUrl(), m_server.url(QStringLiteral("/titled")));
}

void TestTabWidget::backgroundTabWhoseAddressChangesBecomesCurrent()
{
    WebView *background = m_tabs->createTab(true);
    m_tabs->createTab(true);
    // The second tab, created current, is in front, which leaves the first in the background.
    QCOMPARE(m_tabs->currentIndex(), 1);
    QSignalSpy urls(m_tabs.get(), &TabWidget::urlChanged);
    background->setUrl(m_server.url(QStringLiteral("/background")));
    // A background tab that starts loading somewhere else is brought to the front.
    QTRY_COMPARE(m_tabs->currentIndex(), 0);
    QTRY_VERIFY(!urls.isEmpty());
    QCOMPARE(urls.constLast().at(0).toUrl(), m_server.url(QStringLiteral("/background")));
}

void TestTabWidget::switchingTabsReportsItsState()
{
    WebView *first = m_tabs->createTab(true);
    QVERIFY(PageInput::load(first->page(), m_server.url(QStringLiteral("/one"))));
    QVERIFY(PageInput::load(first->page(), m_server.url(QStringLiteral("/two"))));
    WebView *second = m_tabs->createTab(true);
    QVERIFY(PageInput::load(second->page(), m_server.url(QStringLiteral("/three"))));

    QSignalSpy titles(m_tabs.get(), &TabWidget::titleChanged);
    QSignalSpy progress(m_tabs.get(), &TabWidget::loadProgress);
    QSignalSpy urls(m_tabs.get(), &TabWidget::urlChanged);
    QSignalSpy actions(m_tabs.get(), &TabWidget::webActionEnabledChanged);
    // Going back to tab 0 replays its state: its title, progress 100 since it finished loading,
    // its address, and four action states in the order Back, Forward, Stop, Reload.
    m_tabs->setCurrentIndex(0);
    QCOMPARE(titles.constLast().at(0).toString(), QStringLiteral("Page /two"));
    QCOMPARE(progress.constLast().at(0).toInt(), 100);
    QCOMPARE(urls.constLast().at(0).toUrl(), m_server.url(QStringLiteral("/two")));
    QCOMPARE(actions.size(), 4);
    // Back is enabled because /one comes before /two in that tab's history; Forward is not.
    QCOMPARE(actions.at(0), (QList<QVariant>{QVariant::fromValue(QWebEnginePage::Back), true}));
    QCOMPARE(actions.at(1), (QList<QVariant>{QVariant::fromValue(QWebEnginePage::Forward), false}));
    QCOMPARE(actions.at(2).at(0).value<QWebEnginePage::WebAction>(), QWebEnginePage::Stop);
    QCOMPARE(actions.at(3).at(0).value<QWebEnginePage::WebAction>(), QWebEnginePage::Reload);
}

void TestTabWidget::noTabSignalState()
{
    WebView *view = m_tabs->createTab(true);
    QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/only"))));
    // Notes when the closed view is really deleted.
    QPointer<WebView> guard(view);

    QSignalSpy titles(m_tabs.get(), &TabWidget::titleChanged);
    QSignalSpy progress(m_tabs.get(), &TabWidget::loadProgress);
    QSignalSpy urls(m_tabs.get(), &TabWidget::urlChanged);
    QSignalSpy icons(m_tabs.get(), &TabWidget::iconChanged);
    QSignalSpy actions(m_tabs.get(), &TabWidget::webActionEnabledChanged);
    // Closing the last tab leaves no current view.
    m_tabs->closeTab(0);

    QCOMPARE(m_tabs->count(), 0);
    QCOMPARE(m_tabs->currentWebView(), nullptr);
    // Every relayed signal fires once with an empty state: no title, progress 0, an empty address
    // and an icon. Back, Forward and Stop are off, while Reload stays on.
    QCOMPARE(titles.size(), 1);
    QCOMPARE(titles.at(0).at(0).toString(), QString());
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.at(0).at(0).toInt(), 0);
    QCOMPARE(urls.size(), 1);
    QVERIFY(urls.at(0).at(0).toUrl().isEmpty());
    QCOMPARE(icons.size(), 1);
    QCOMPARE(actions.size(), 4);
    const QList<QPair<QWebEnginePage::WebAction, bool>> expected{
        {QWebEnginePage::Back, false}, {QWebEnginePage::Forward, false},
        {QWebEnginePage::Stop, false}, {QWebEnginePage::Reload, true}};
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(actions.at(i).at(0).value<QWebEnginePage::WebAction>(), expected.at(i).first);
        QCOMPARE(actions.at(i).at(1).toBool(), expected.at(i).second);
    }
    // The closed view goes with the next pass of the event loop.
    QTRY_VERIFY(guard.isNull());
}

void TestTabWidget::noTabIgnoresUrlAndActions()
{
    QSignalSpy urls(m_tabs.get(), &TabWidget::urlChanged);
    // With no tab, changing the address, page actions, zoom, reload-all and closing index 0 all do
    // nothing.
    m_tabs->setUrl(m_server.url(QStringLiteral("/nowhere")));
    m_tabs->triggerWebPageAction(QWebEnginePage::Reload);
    m_tabs->zoomIn();
    m_tabs->reloadAllTabs();
    m_tabs->closeTab(0);
    QCOMPARE(m_tabs->count(), 0);
    // 200 ms gives any request that was wrongly started time to reach the server.
    QTest::qWait(200);
    QVERIFY(m_server.requestsTo(QStringLiteral("/nowhere")).isEmpty());
    QVERIFY(urls.isEmpty());
}

void TestTabWidget::nextAndPreviousWrap_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("expected");
    QTest::newRow("next from middle") << 1 << true << 2;
    QTest::newRow("next from last wraps") << 2 << true << 0;
    QTest::newRow("previous from middle") << 1 << false << 0;
    QTest::newRow("previous from first wraps") << 0 << false << 2;
}

void TestTabWidget::nextAndPreviousWrap()
{
    QFETCH(int, start);
    QFETCH(bool, forward);
    QFETCH(int, expected);
    // Three background tabs at indexes 0 to 2; with three tabs, next from 2 wraps to 0 and
    // previous from 0 wraps to 2.
    for (int i = 0; i < 3; ++i)
        m_tabs->createTab(false);
    m_tabs->setCurrentIndex(start);
    if (forward)
        m_tabs->nextTab();
    else
        m_tabs->previousTab();
    QCOMPARE(m_tabs->currentIndex(), expected);
}

void TestTabWidget::zoomChangesEveryTab()
{
    // Each tab gets its own factor; only the first is current.
    const QList<qreal> start{1.0, 1.2, 0.5};
    for (int i = 0; i < 3; ++i) {
        WebView *view = m_tabs->createTab(i == 0);
        QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/zoom%1").arg(i))));
        view->setZoomFactor(start.at(i));
    }
    // Every tab moves by 0.1 from its own factor, e.g. 1.0, 1.2 and 0.5 become 1.1, 1.3 and 0.6;
    // qFuzzyCompare allows for floating-point error.
    m_tabs->zoomIn();
    const QList<qreal> zoomedIn{1.1, 1.3, 0.6};
    for (int i = 0; i < 3; ++i)
        QVERIFY(qFuzzyCompare(m_tabs->webView(i)->zoomFactor(), zoomedIn.at(i)));
    // Zooming out undoes the step on every tab.
    m_tabs->zoomOut();
    for (int i = 0; i < 3; ++i)
        QVERIFY(qFuzzyCompare(m_tabs->webView(i)->zoomFactor(), start.at(i)));
}

void TestTabWidget::closeOtherTabsKeepsOne()
{
    for (int i = 0; i < 4; ++i)
        m_tabs->createTab(false);
    WebView *kept = m_tabs->webView(2);
    // Of four tabs, only index 2 is kept and moves to index 0.
    m_tabs->closeOtherTabs(2);
    QCOMPARE(m_tabs->count(), 1);
    QCOMPARE(m_tabs->webView(0), kept);
}

void TestTabWidget::cloneTabLoadsSameAddressInBackground()
{
    WebView *original = m_tabs->createTab(true);
    QVERIFY(PageInput::load(original->page(), m_server.url(QStringLiteral("/cloned"))));
    // Cleared so only the clone's request is counted below.
    m_server.clearRequests();
    m_tabs->cloneTab(0);
    QCOMPARE(m_tabs->count(), 2);
    QTRY_COMPARE(m_tabs->webView(1)->url(), m_server.url(QStringLiteral("/cloned")));
    // The clone asks the server once for the same address.
    QTRY_COMPARE(m_server.requestsTo(QStringLiteral("/cloned")).size(), 1);
    // The clone's address change brings it to the front.
    QTRY_COMPARE(m_tabs->currentIndex(), 1);
}

void TestTabWidget::externalAddress_data()
{
    QTest::addColumn<bool>("withHistory");
    QTest::newRow("a clicked link leaves the page as it is") << true;
    QTest::newRow("without history the tab closes") << false;
}

void TestTabWidget::externalAddress()
{
    QFETCH(bool, withHistory);
    const QUrl external(QStringLiteral("https://shop.veltrix.com/"));
    // The interceptor must rate the address as external, or neither row would exercise the
    // external path.
    QVERIFY(URLInterceptor::VXRequestInterceptor::isExternalUrl(external));

    // A first tab stays, so the widget is not emptied when the tested tab closes.
    m_tabs->createTab(true);
    WebView *view = m_tabs->createTab(true);
    QPointer<WebView> guard(view);
    if (withHistory) {
        // A link on a loaded page, clicked as the player would: the engine only keeps the page
        // before it in the history for navigations that come from a user gesture.
        QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/link"))));
        m_externalBrowser->clear();
        // Clicked in the middle of the view's focus proxy, where the page-sized link covers
        // everything.
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, Qt::NoModifier, view->rect().center());
        // The shop opens once, in the player's browser.
        QTRY_COMPARE(m_externalBrowser->opened(), QList<QUrl>{external});
    } else {
        view->setUrl(external);
    }
    if (withHistory) {
        // The page never starts to leave: no error page in between, nothing in the history.
        QTest::qWait(1500);
        // History still holds only /link, the address is unchanged and the tab remains.
        QCOMPARE(view->history()->count(), 1);
        QCOMPARE(view->url(), m_server.url(QStringLiteral("/link")));
        QVERIFY(guard);
        QCOMPARE(m_tabs->count(), 2);
    } else {
        // A tab whose only navigation left the launcher is closed, and its view is deleted.
        QTRY_COMPARE(m_tabs->count(), 1);
        QTRY_VERIFY(guard.isNull());
    }
}

// Icons are compared by their pixels, rendered at one size, 16x16.
static QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage();
}

void TestTabWidget::tabShowsLoadingIconThenDefaultIcon()
{
    const QImage loading = iconImage(QIcon(QStringLiteral(":/launcher/icons/view-refresh.png")));
    const QImage plain = iconImage(QIcon(QStringLiteral(":/launcher/icons/defaulticon.png")));
    // Both resource icons must load and differ, or the checks below could not tell them apart.
    QVERIFY(!loading.isNull());
    QVERIFY(!plain.isNull());
    QVERIFY(loading != plain);

    WebView *view = m_tabs->createTab(true);
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    view->setUrl(m_server.url(QStringLiteral("/slow")));
    // While /slow is held back 1.5 s, the tab shows the loading icon and the load has not
    // finished.
    QTRY_COMPARE(iconImage(m_tabs->tabIcon(0)), loading);
    QVERIFY(finished.isEmpty());

    // A page without an icon of its own shows the launcher's.
    QVERIFY(finished.wait(10000));
    QTRY_COMPARE(iconImage(m_tabs->tabIcon(0)), plain);
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestTabWidget)
#include "tst_tabwidget.moc"
