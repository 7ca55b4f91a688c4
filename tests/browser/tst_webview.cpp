#include "browser/stoppedpagenote.h"
#include "browser/tabwidget.h"
#include "browser/webpage.h"
#include "browser/webpopupwindow.h"
#include "browser/webview.h"
#include "config/launcherconfig.h"
#include "siterules/urlinterceptor.h"
#include "texts/interfacetext.h"
#include "tracking/tracking.h"
#include "platform/launcherlog.h"
#include "window/diagnosticsreport.h"
#include "window/launcherwindow.h"
#include "window/overlaynote.h"

#include "funnelevents.h"
#include "logcapture.h"
#include "loopbackhttpserver.h"
#include "modalanswerer.h"
#include "pageinput.h"
#include "testsettings.h"
#include "toplevelwidgets.h"
#include "urlopenrecorder.h"
#include "webenginetestmain.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineScriptCollection>
#include <csignal>
#include <memory>

class TestWebView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void dropsOnlyInDeveloperMode_data();
    void dropsOnlyInDeveloperMode();
    void failedLoadResetsProgress();
    void reloadKeyOnGamePagesSaysHowToReload_data();
    void reloadKeyOnGamePagesSaysHowToReload();
    void contextMenuHoldsOnlyPageActions();
    void renderProcessCrashAsksToReload_data();
    void renderProcessCrashAsksToReload();
    void pageAfterCrashGetsBridgeAndScripts_data();
    void pageAfterCrashGetsBridgeAndScripts();
    void newTabRequestOpensCurrentTab();
    void newTabRequestForHoveredExternalLinkGoesToSystemBrowser();
    void popupFollowsGeometryRequests();
    void popupRefusesNewTabAndClosesOnRequest();
    void popupClosesOnExternalAddress();
    void closingWindowClosesItsPopups();
    void contextMenuConnectsOnce();
    void mouseBackAndForwardButtonsWalkHistory();

private:
    // Loads the opener page into the current tab and opens a 400x300 popup from it; null when
    // no popup window shows up.
    WebPopupWindow *openPopup();
    void clickToOpen(WebView *view, const QString &openArguments);

    std::unique_ptr<TestSettings> m_settings;
    LoopbackHttpServer m_server;
    std::unique_ptr<LauncherWindow> m_window;
    std::unique_ptr<UrlOpenRecorder> m_externalBrowser;  // the system's browser
    QObject m_interceptorOwner;
};

void TestWebView::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("VeltrixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("ShellViewTest"));
    m_settings = std::make_unique<TestSettings>();
    QVERIFY(m_server.listen());
    m_server.setHandler([](const LoopbackHttpServer::Request &request) {
        if (request.path == QLatin1String("/missing"))
            return LoopbackHttpServer::Response::reset();
        QByteArray body = "x";
        if (request.path == QLatin1String("/opener") || request.path == QLatin1String("/popup")) {
            // Windows open only from a gesture: a click anywhere runs the window.open() that the
            // test has put into window.openArgs.
            body = "<button id='open' style='position:fixed;left:0;top:0;width:100%;height:100%'"
                   " onclick='window.clicks = (window.clicks || 0) + 1;"
                   " if (window.openArgs) window.open.apply(window, window.openArgs)'>open</button>";
        } else if (request.path == QLatin1String("/hoverlink")) {
            body = "<style>body{margin:0} a,button{display:block;width:100%;height:50vh}</style>"
                   "<a id='link' href='https://shop.veltrix.com/' onclick=\"window.open('/shadow'); return false;\">shop</a>"
                   "<button id='open' onclick=\"window.open('/served')\">open</button>";
        }
        return LoopbackHttpServer::Response::html("<html><head><title>Page " + request.path.toUtf8()
                                                  + "</title></head><body>" + body + "</body></html>");
    });
    LauncherConfig::instance()->gameConfig.setDdnaUrl(m_server.url(QStringLiteral("/collect")).toString());
    URLInterceptor::VXRequestInterceptor::install(&m_interceptorOwner);
    m_externalBrowser = std::make_unique<UrlOpenRecorder>();
    qRegisterMetaType<QWebEnginePage::WebAction>();
    qRegisterMetaType<QWebEnginePage::RenderProcessTerminationStatus>();
}

void TestWebView::init()
{
    QSettings().remove(QStringLiteral("kelpo"));  // developer mode only where a test turns it on
    m_window = std::make_unique<LauncherWindow>();
    QVERIFY(showExposed(m_window.get(), QSize(800, 600)));
    m_server.clearRequests();
    m_externalBrowser->clear();
}

void TestWebView::cleanup()
{
    m_window.reset();
    deleteTopLevelWidgetsOf<WebPopupWindow>();
}

void TestWebView::cleanupTestCase()
{
    m_externalBrowser.reset();
    Tracking::instance()->shutdown();
}

WebPopupWindow *TestWebView::openPopup()
{
    WebView *opener = m_window->currentTab();
    if (!PageInput::load(opener->page(), m_server.url(QStringLiteral("/opener"))))
        return nullptr;
    clickToOpen(opener, QStringLiteral("'%1', 'popup', 'width=400,height=300'")
                            .arg(m_server.url(QStringLiteral("/popup")).toString()));
    WebPopupWindow *popup = nullptr;
    const bool shown = QTest::qWaitFor([&popup] {
        const QList<WebPopupWindow *> popups = topLevelWidgetsOf<WebPopupWindow>();
        popup = popups.isEmpty() ? nullptr : popups.first();
        return popup && popup->isVisible();
    }, 10000);
    return shown ? popup : nullptr;
}

void TestWebView::clickToOpen(WebView *view, const QString &openArguments)
{
    QVERIFY(PageInput::evaluate(view->page(), QStringLiteral("window.openArgs = [%1]; true").arg(openArguments)).toBool());
    QPoint button;
    QTRY_VERIFY((button = PageInput::elementCenter(view->page(), QStringLiteral("#open"))).x() >= 0);
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    view->window()->activateWindow();
    PageInput::click(view, button);
}

void TestWebView::dropsOnlyInDeveloperMode_data()
{
    QTest::addColumn<bool>("developerKey");
    QTest::newRow("without key") << false;
    QTest::newRow("with key") << true;
}

void TestWebView::dropsOnlyInDeveloperMode()
{
    QFETCH(bool, developerKey);
    QSettings settings;
    if (developerKey)
        settings.setValue(QStringLiteral("kelpo"), 0);
    else
        settings.remove(QStringLiteral("kelpo"));
    WebView view;
    QCOMPARE(view.acceptDrops(), developerKey);
    settings.remove(QStringLiteral("kelpo"));
}

void TestWebView::failedLoadResetsProgress()
{
    WebView *view = m_window->currentTab();
    QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/fine"))));
    QCOMPARE(view->loadProgress(), 100);
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    view->setUrl(m_server.url(QStringLiteral("/missing")));
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.constLast().at(0).toBool(), false);
    QCOMPARE(view->loadProgress(), 0);
}

void TestWebView::reloadKeyOnGamePagesSaysHowToReload_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("game");
    QTest::newRow("game page") << "/index.php?action=internalGame" << true;
    QTest::newRow("map page") << "/index.php?action=internalMap" << true;
    QTest::newRow("ordinary page") << "/index.php?action=login" << false;
}

void TestWebView::reloadKeyOnGamePagesSaysHowToReload()
{
    QFETCH(QString, path);
    QFETCH(bool, game);
    WebView *view = m_window->currentTab();
    QAction *reload = view->reloadShortcutAction();
    QVERIFY(reload);
    QCOMPARE(reload->shortcut(), QKeySequence(QKeySequence::Refresh));
    QVERIFY(view->actions().contains(reload));

    QVERIFY(PageInput::load(view->page(), m_server.url(path)));
    view->activateWindow();
    view->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), view->focusProxy());
    const auto pageRequests = [this] { return m_server.requestsTo(QStringLiteral("/index.php")).size(); };
    const int before = pageRequests();
    QSignalSpy held(m_window->tabWidget(), &TabWidget::reloadHeldBack);
    // Should a question come, it is answered with its default, so that the test goes on to fail.
    ModalAnswerer question([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }, 2000);
    QTest::keyClick(view->focusProxy(), Qt::Key_F5);
    if (!game) {
        QTRY_COMPARE(pageRequests() - before, 1);
        QCOMPARE(held.size(), 0);
        return;
    }
    // On the game's pages the key says why nothing happens, and how to reload anyway.
    QTRY_COMPARE(held.size(), 1);
    QCOMPARE(held.at(0).at(0).toString(), interfaceText(TextId::ReloadOffDuringGame).arg(QStringLiteral("F5")));
    auto *note = m_window->findChild<OverlayNote *>();
    QVERIFY(note);
    QTRY_VERIFY(note->isVisible());
    QCOMPARE(note->text(), held.at(0).at(0).toString());
    QTest::qWait(1000);  // nothing is expected to arrive; give a reload time to show up
    QCOMPARE(pageRequests() - before, 0);
    QVERIFY(!question.answered());
}

void TestWebView::contextMenuHoldsOnlyPageActions()
{
    WebView *view = m_window->currentTab();
    QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/menu"))));
    // A right click on the page: the engine asks the view for its context menu.
    QWidget *surface = view->focusProxy();
    QVERIFY(surface);
    QTest::mouseClick(surface, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    const auto findMenu = [view]() -> QMenu * {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *menu = qobject_cast<QMenu *>(widget);
            if (menu && menu->actions().contains(view->page()->action(QWebEnginePage::Copy)))
                return menu;
        }
        return nullptr;
    };
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = findMenu()) != nullptr);
    QVERIFY(menu->testAttribute(Qt::WA_DeleteOnClose));
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text();
    QCOMPARE(texts, (QStringList{"Forward", "Back", "Reload", "Stop", "Copy", "Paste"}));
    QCOMPARE(menu->actions().at(0), view->page()->action(QWebEnginePage::Forward));

    // The entries report their state changes through the view.
    QSignalSpy changes(view, &WebView::webActionEnabledChanged);
    QPointer<QMenu> guard(menu);
    menu->close();
    QTRY_VERIFY(guard.isNull());
    QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/menu2"))));
    QTRY_VERIFY(!changes.isEmpty());
    bool backEnabled = false;
    for (const QList<QVariant> &change : changes) {
        if (change.at(0).value<QWebEnginePage::WebAction>() == QWebEnginePage::Back)
            backEnabled = change.at(1).toBool();
    }
    QVERIFY(backEnabled);
}

void TestWebView::renderProcessCrashAsksToReload_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("reloads");
    QTest::newRow("yes reloads") << "Yes" << 1;
    QTest::newRow("no leaves the page") << "No" << 0;
}

void TestWebView::renderProcessCrashAsksToReload()
{
    QFETCH(QString, answer);
    QFETCH(int, reloads);
    WebView *view = m_window->currentTab();
    // The game page, whose address carries a query the log leaves out.
    QUrl crashing = m_server.url(QStringLiteral("/crash"));
    crashing.setQuery(QStringLiteral("action=internalGame&secret=1"));
    QVERIFY(PageInput::load(view->page(), crashing));
    QVERIFY(view->showsRunningGame());
    const qint64 pid = view->page()->renderProcessPid();
    QVERIFY(pid > 0);
    m_server.clearRequests();

    QTemporaryDir logFolder;
    QVERIFY(logFolder.isValid());
    LauncherLog launcherLog(logFolder.filePath(QStringLiteral("launcher.log")));
    LogCapture log;
    QSignalSpy terminated(view, &QWebEngineView::renderProcessTerminated);
    ModalAnswerer answerer([answer](QWidget *box) { QVERIFY(ModalAnswerer::clickButton(box, answer)); });
    QCOMPARE(::kill(pid_t(pid), SIGSEGV), 0);
    QTRY_VERIFY_WITH_TIMEOUT(answerer.answered(), 10000);
    QCOMPARE(terminated.size(), 1);
    QCOMPARE(terminated.at(0).at(0).value<QWebEnginePage::RenderProcessTerminationStatus>(),
             QWebEnginePage::CrashedTerminationStatus);
    const int exitCode = terminated.at(0).at(1).toInt();
    QCOMPARE(answerer.seenTitle(), QStringLiteral("Render process crashed"));
    QCOMPARE(answerer.seenText(), QStringLiteral("Render process exited with code: ") + QString::number(exitCode)
                                      + QStringLiteral(". Do you want to reload the page ?"));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestsTo(QStringLiteral("/crash")).size(), reloads, 10000);
    // One line in the launcher's log: what ended, how, and where (without the address's query).
    QCOMPARE(log.countStartingWith(QStringLiteral("Render process ended: crashed, exit code %1, at %2")
                                       .arg(exitCode)
                                       .arg(m_server.url(QStringLiteral("/crash")).toString())),
             1);
    QVERIFY(log.texts().filter(QStringLiteral("secret=1")).isEmpty());
    // And so in the report the player copies for support.
    const QString report = DiagnosticsReport(nullptr, Tracking::instance()).text();
    QVERIFY2(report.contains(QStringLiteral("Render process ended: crashed, exit code %1").arg(exitCode)), qPrintable(report));
    auto *note = view->findChild<StoppedPageNote *>();
    if (reloads) {
        QVERIFY(!note || !note->isVisible());
    } else {
        // In place of the page: what happened, and the way back.
        QVERIFY(note);
        QVERIFY(note->isVisible());
        QCOMPARE(note->geometry(), view->rect());
        QVERIFY(note->findChildren<QLabel *>().constFirst()->text() == interfaceText(TextId::GameStopped));
        QCOMPARE(note->reloadButton()->text(), interfaceText(TextId::Reload));
        // A stopped page runs no game any more: quitting does not ask.
        QVERIFY(!m_window->tabWidget()->hasRunningGame());
    }
    if (!reloads) {
        // Nor when the player looks at another tab and comes back.
        QSignalSpy loadStarted(view, &QWebEngineView::loadStarted);
        m_window->tabWidget()->createTab(true);
        QTRY_VERIFY(!view->isVisible());
        m_window->tabWidget()->setCurrentWidget(view);
        QTRY_VERIFY(view->isVisible());
        QTest::qWait(300);
        QCOMPARE(m_server.requestsTo(QStringLiteral("/crash")).size(), 0);
        QCOMPARE(loadStarted.size(), 0);
        QVERIFY(note->isVisible());

        // F5 there loads the game again, without a question, and the note goes.
        ModalAnswerer question([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }, 2000);
        QSignalSpy reloaded(view, &QWebEngineView::loadFinished);
        m_window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get(), Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requestsTo(QStringLiteral("/crash")).size(), 1, 10000);
        QTRY_VERIFY(!note->isVisible());
        QVERIFY(!question.answered());
        // The request reaching the server is not yet the new document: a paint is waited for in that.
        QTRY_VERIFY_WITH_TIMEOUT(!reloaded.isEmpty(), 10000);
        QVERIFY(reloaded.constFirst().constFirst().toBool());
        QVERIFY(PageInput::waitForPaint(view->page()));
        QVERIFY(view->showsRunningGame());
    }
}

void TestWebView::pageAfterCrashGetsBridgeAndScripts_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("then");
    QTest::newRow("yes reloads") << "Yes" << "";
    QTest::newRow("no, then reload") << "No" << "reload";
    QTest::newRow("no, then another address") << "No" << "load";
    QTest::newRow("no, then back") << "No" << "back";
}

void TestWebView::pageAfterCrashGetsBridgeAndScripts()
{
    QFETCH(QString, answer);
    QFETCH(QString, then);
    WebView *view = m_window->currentTab();
    QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/before"))));
    QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/crash"))));
    QVERIFY(PageInput::waitForBridge(view->page()));
    const qint64 pid = view->page()->renderProcessPid();
    QVERIFY(pid > 0);
    m_server.clearRequests();

    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    ModalAnswerer answerer([answer](QWidget *box) { QVERIFY(ModalAnswerer::clickButton(box, answer)); });
    QCOMPARE(::kill(pid_t(pid), SIGSEGV), 0);
    QTRY_VERIFY_WITH_TIMEOUT(answerer.answered(), 10000);
    if (then == QLatin1String("reload"))
        view->triggerPageAction(QWebEnginePage::Reload);
    else if (then == QLatin1String("load"))
        view->setUrl(m_server.url(QStringLiteral("/after")));
    else if (then == QLatin1String("back"))
        view->triggerPageAction(QWebEnginePage::Back);
    const QString path = then == QLatin1String("load") ? QStringLiteral("/after")
        : then == QLatin1String("back")                ? QStringLiteral("/before")
                                                       : QStringLiteral("/crash");
    // Going back may take the page from the cache.
    if (then != QLatin1String("back"))
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requestsTo(path).size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.constLast().at(0).toBool(), 10000);
    QCOMPARE(view->title(), QStringLiteral("Page ") + path);
    QCOMPARE(view->url(), m_server.url(path));
    // Shown as before: a page the engine thinks hidden would not draw.
    QCOMPARE(PageInput::answerOf(view->page(), QStringLiteral("document.visibilityState")).toString(),
             QStringLiteral("visible"));

    // The new render process gets what a new page gets: the channel with the bridge, which
    // answers, and the launcher's scripts.
    QVERIFY(view->page()->renderProcessPid() != pid);
    QVERIFY(PageInput::waitForBridge(view->page()));
    QVERIFY(PageInput::flushBridgeCalls(view->page()));
    QCOMPARE(PageInput::answerOf(view->page(), QStringLiteral("typeof clientJSHook")).toString(), QStringLiteral("function"));

    // So do pages made afterwards: the engine must not hand them anything of the crashed one.
    for (int i = 0; i < 3; ++i) {
        WebView *tab = m_window->tabWidget()->createTab(true);
        QVERIFY(PageInput::load(tab->page(), m_server.url(QStringLiteral("/later"))));
        QVERIFY(PageInput::waitForBridge(tab->page()));
        QCOMPARE(PageInput::answerOf(tab->page(), QStringLiteral("typeof clientJSHook")).toString(),
                 QStringLiteral("function"));
    }
}

void TestWebView::newTabRequestOpensCurrentTab()
{
    WebView *view = m_window->currentTab();
    QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/opener"))));
    clickToOpen(view, QStringLiteral("'%1'").arg(m_server.url(QStringLiteral("/newtab")).toString()));
    QTRY_COMPARE(m_window->tabWidget()->count(), 2);
    QCOMPARE(m_window->tabWidget()->currentIndex(), 1);
    QTRY_COMPARE(m_server.requestsTo(QStringLiteral("/newtab")).size(), 1);
    QTRY_COMPARE(m_window->currentTab()->url(), m_server.url(QStringLiteral("/newtab")));
}

void TestWebView::newTabRequestForHoveredExternalLinkGoesToSystemBrowser()
{
    const QUrl external(QStringLiteral("https://shop.veltrix.com/"));
    QVERIFY(URLInterceptor::VXRequestInterceptor::isExternalUrl(external));
    WebView *view = m_window->currentTab();
    QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/hoverlink"))));
    auto *page = qobject_cast<WebPage *>(view->page());
    QVERIFY(page);

    // The pointer rests on the shop link, whose click handler asks for a new window.
    const QPoint link = PageInput::elementCenter(page, QStringLiteral("#link"));
    PageInput::moveMouse(view, link);
    QTRY_COMPARE(page->hoveredUrl(), external);
    PageInput::click(view, link);
    QTRY_COMPARE(m_externalBrowser->opened(), QList<QUrl>{external});
    QCOMPARE(m_window->tabWidget()->count(), 1);
    QCOMPARE(page->hoveredUrl(), external);
    QVERIFY(m_server.requestsTo(QStringLiteral("/shadow")).isEmpty());

    // Once the pointer has left the link, a new-tab request is served again.
    const QPoint button = PageInput::elementCenter(page, QStringLiteral("#open"));
    PageInput::moveMouse(view, button);
    QTRY_VERIFY(page->hoveredUrl().isEmpty());
    PageInput::click(view, button);
    QTRY_COMPARE(m_window->tabWidget()->count(), 2);
    QCOMPARE(m_externalBrowser->count(), 1);
}

void TestWebView::popupFollowsGeometryRequests()
{
    WebView *view = m_window->currentTab();
    WebPopupWindow *popup = openPopup();
    QVERIFY(popup);
    QCOMPARE(popup->webView()->minimumSize(), QSize(400, 300));
    QTRY_COMPARE(popup->size(), QSize(400, 300));
    QVERIFY(popup->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(popup->webView()->page()->profile(), view->page()->profile());
    QTRY_COMPARE(popup->windowTitle(), QStringLiteral("Page /popup"));
    QCOMPARE(m_window->tabWidget()->count(), 1);
    // The opener's scripts run in the popup too, but it has no channel.
    QCOMPARE(popup->webView()->page()->scripts().toList(), view->page()->scripts().toList());
    QCOMPARE(PageInput::answerOf(popup->webView()->page(), QStringLiteral("typeof clientJSHook")).toString(), QStringLiteral("function"));
    QVERIFY(!popup->webView()->page()->webChannel());

    // A second, smaller request shrinks the window.
    popup->webView()->page()->runJavaScript(QStringLiteral("window.resizeTo(320, 200)"));
    QTRY_COMPARE(popup->webView()->minimumSize(), QSize(320, 200));
    QTRY_COMPARE(popup->size(), QSize(320, 200));
}

void TestWebView::popupRefusesNewTabAndClosesOnRequest()
{
    QPointer<WebPopupWindow> popup = openPopup();
    QVERIFY(popup);
    QTRY_COMPARE(popup->webView()->url(), m_server.url(QStringLiteral("/popup")));

    // A popup has no tab container: its new-tab requests are refused.
    clickToOpen(popup->webView(), QStringLiteral("'%1'").arg(m_server.url(QStringLiteral("/fromPopup")).toString()));
    QTRY_COMPARE(PageInput::evaluate(popup->webView()->page(), QStringLiteral("window.clicks")).toInt(), 1);
    QTest::qWait(500);
    QCOMPARE(m_window->tabWidget()->count(), 1);
    QCOMPARE(topLevelWidgetsOf<WebPopupWindow>().size(), 1);
    QVERIFY(m_server.requestsTo(QStringLiteral("/fromPopup")).isEmpty());

    // The page's own request to close its window closes and deletes the popup.
    popup->webView()->page()->runJavaScript(QStringLiteral("window.close()"));
    QTRY_VERIFY(popup.isNull());
}

void TestWebView::popupClosesOnExternalAddress()
{
    const QUrl external(QStringLiteral("https://shop.veltrix.com/"));
    QVERIFY(URLInterceptor::VXRequestInterceptor::isExternalUrl(external));
    QPointer<WebPopupWindow> popup = openPopup();
    QVERIFY(popup);
    popup->webView()->setUrl(external);
    QTRY_VERIFY(popup.isNull());
}

void TestWebView::closingWindowClosesItsPopups()
{
    QPointer<WebPopupWindow> popup = openPopup();
    QVERIFY(popup);

    QSettings().setValue(QStringLiteral("userId"), QStringLiteral("12345"));  // events need a player
    QSignalSpy events(Tracking::instance(), &Tracking::sigAdd);
    QPointer<LauncherWindow> window = m_window.release();  // deletes itself when closed
    window->close();
    // Qt ends the event loop when no visible parentless window is left (lastWindowClosed, sent
    // only inside exec()): the popup must not count as one.
    int primaryWindows = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        primaryWindows += widget->isVisible() && !widget->parentWidget() && widget->testAttribute(Qt::WA_QuitOnClose);
    QCOMPARE(primaryWindows, 0);
    QTRY_VERIFY(window.isNull());
    QTRY_VERIFY(popup.isNull());
    QCOMPARE(funnelSteps(events).count(QStringLiteral("launcher_closed")), 1);
}

void TestWebView::contextMenuConnectsOnce()
{
    WebView *view = m_window->currentTab();
    QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/menu"))));
    QWidget *surface = view->focusProxy();
    QVERIFY(surface);
    // The page takes a press only once it has been drawn and has seen the pointer arrive.
    QVERIFY(PageInput::waitForPaint(view->page()));
    PageInput::moveMouse(view, QPoint(20, 20));
    QVERIFY(PageInput::waitForPaint(view->page()));
    const auto openMenu = [view]() -> QMenu * {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *menu = qobject_cast<QMenu *>(widget);
            if (menu && menu->isVisible() && menu->actions().contains(view->page()->action(QWebEnginePage::Copy)))
                return menu;
        }
        return nullptr;
    };
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(surface, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
        QPointer<QMenu> menu;
        QTRY_VERIFY((menu = openMenu()) != nullptr);
        menu->close();
        QTRY_VERIFY(menu.isNull());
    }

    QSignalSpy changes(view, &WebView::webActionEnabledChanged);
    QAction *back = view->page()->action(QWebEnginePage::Back);
    back->setEnabled(!back->isEnabled());
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().at(0).value<QWebEnginePage::WebAction>(), QWebEnginePage::Back);
    QCOMPARE(changes.first().at(1).toBool(), back->isEnabled());
}

void TestWebView::mouseBackAndForwardButtonsWalkHistory()
{
    WebView *view = m_window->currentTab();
    for (const char *path : {"/first", "/second", "/third"})
        QVERIFY(PageInput::load(view->page(), m_server.url(QString::fromLatin1(path))));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QWidget *renderWidget = view->focusProxy();
    QVERIFY(renderWidget);
    const QPoint inside(view->width() / 2, view->height() / 2);

    // One click of a button is one step, whether or not the page would see the button.
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    QTest::mouseClick(renderWidget, Qt::BackButton, Qt::NoModifier, inside);
    QVERIFY(finished.wait(10000));
    QCOMPARE(view->url().path(), QStringLiteral("/second"));
    QTest::mouseClick(renderWidget, Qt::BackButton, Qt::NoModifier, inside);
    QVERIFY(finished.wait(10000));
    QCOMPARE(view->url().path(), QStringLiteral("/first"));
    QTest::mouseClick(renderWidget, Qt::ForwardButton, Qt::NoModifier, inside);
    QVERIFY(finished.wait(10000));
    QCOMPARE(view->url().path(), QStringLiteral("/second"));
    QTest::qWait(300);
    QCOMPARE(view->url().path(), QStringLiteral("/second"));
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestWebView)
#include "tst_webview.moc"
