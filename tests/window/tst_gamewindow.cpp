/*
 * Drives a real LauncherWindow on the web engine through what a player does and checks the
 * window's state afterwards. It covers full screen from the page and from F11 and how Esc and F11
 * end each, placement and zoom kept into a new window, minimize and restore, the questions asked
 * on quitting or leaving the running game, and the tab close buttons. A loopback server answers
 * with a game page whose button requests full screen and which logs keydowns in window.keys. init
 * clears the settings and makes a fresh window for each test. Helpers send keys and Ctrl+wheel to
 * the page's render widget and wait until the window manager's state stops changing.
 */
#include "app/singleinstance.h"
#include "browser/tabwidget.h"
#include "browser/webview.h"
#include "config/launcherconfig.h"
#include "siterules/urlinterceptor.h"
#include "texts/interfacetext.h"
#include "tracking/tracking.h"
#include "window/launcherwindow.h"
#include "window/overlaynote.h"
#include "window/windowplacement.h"

#include "loopbackhttpserver.h"
#include "modalanswerer.h"
#include "pageinput.h"
#include "testsettings.h"
#include "toplevelwidgets.h"
#include "webenginetestmain.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <memory>

// The window as a player uses it for a game: full screen from the page and from the keyboard, the
// zoom keys and wheel, and quitting while the game runs, on the real engine and the real window.
class TestGameWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void pageFullScreenHidesBarsAndEscRestores_data();
    void pageFullScreenHidesBarsAndEscRestores();
    void pageLeavingFullScreenRestoresWindow();
    void f11Toggles_data();
    void f11Toggles();
    void escReachesThePageInPlayersFullScreen_data();
    void escReachesThePageInPlayersFullScreen();
    void escEndsOnlyThePagesFullScreenInsidePlayersOwn();
    void pageFullScreenFollowsTheSettledWindow_data();
    void pageFullScreenFollowsTheSettledWindow();
    void windowComesBackAsItWasLeft_data();
    void windowComesBackAsItWasLeft();
    void placeOnAScreenThatIsGoneMovesOntoAPresentOne();
    void foreignPageFullScreenRefused();
    void resetZoomOnAllTabsAndKeptAcrossStarts();
    void minimizeKeepsTheWindowsState_data();
    void minimizeKeepsTheWindowsState();
    void closeAsksWhileTheGameRuns_data();
    void closeAsksWhileTheGameRuns();
    void leavingTheGameAsksAndKeysStay_data();
    void leavingTheGameAsksAndKeysStay();
    void closesAtOnceAwayFromTheGame_data();
    void closesAtOnceAwayFromTheGame();
    void loneTabHasNoCloseButton();
    void wheelZoomFollowsOnEveryTabAndIsKept();
    void pageThatTakesCtrlWheelKeepsIt();

private:
    WebView *loadGamePage(const QString &host = QStringLiteral("127.0.0.1"));
    void clickFullScreenButton(WebView *view);
    bool pageInFullScreen(WebView *view);
    bool barsVisible() const;
    Qt::WindowStates settledWindowState();
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, LauncherWindow *window = nullptr);
    void requestClose(LauncherWindow *window, const QString &way);
    void turnWheel(WebView *view, int degrees);

    // Cleared by init before each window is made, so saved placement and zoom come only from what
    // the test itself does.
    std::unique_ptr<TestSettings> m_settings;
    LoopbackHttpServer m_server;
    QObject m_interceptorOwner;
    // Tests that close the window first release it into a QPointer. Closing deletes the window,
    // the QPointer then reports it as gone, and the unique_ptr must not delete it a second time.
    std::unique_ptr<LauncherWindow> m_window;
};

// The game URL points at this server under its default host. The same server reached as localhost
// counts as another site, which foreignPageFullScreenRefused relies on.
void TestGameWindow::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("VeltrixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("GameWindowTest"));
    m_settings = std::make_unique<TestSettings>();
    QVERIFY(m_server.listen());
    // /takesctrlwheel is a tall page that cancels Ctrl+wheel itself and counts each one in
    // window.wheels. Every other path gets the game page. Its button fills the viewport and
    // requests full screen, setting window.outcome to pending and then entered or refused. A
    // keydown listener appends each e.key to window.keys.
    m_server.setHandler([](const LoopbackHttpServer::Request &request) {
        if (request.path == QLatin1String("/takesctrlwheel"))
            return LoopbackHttpServer::Response::html(
                "<html><body style='height:3000px'><script>window.wheels = 0;"
                " document.addEventListener('wheel', function(e) {"
                " if (e.ctrlKey) { e.preventDefault(); window.wheels++; } }, {passive: false});"
                "</script>map</body></html>");
        return LoopbackHttpServer::Response::html(
            "<html><head><title>game</title><style>body{margin:0} button{width:100vw;height:100vh}</style>"
            "</head><body><button id='fs' onclick=\"window.outcome = 'pending';"
            " document.documentElement.requestFullscreen().then(function() { window.outcome = 'entered'; },"
            " function() { window.outcome = 'refused'; });\">play full screen</button>"
            "<script>window.keys = []; document.addEventListener('keydown', function(e) { window.keys.push(e.key); });"
            "</script></body></html>");
    });
    LauncherConfig::instance()->gameConfig.setGameUrl(m_server.url(QStringLiteral("/")).toString());
    LauncherConfig::instance()->gameConfig.setDdnaUrl(QString());
    URLInterceptor::VXRequestInterceptor::install(&m_interceptorOwner);
}

void TestGameWindow::init()
{
    // Clearing here, not only in initTestCase, stops zoom and window placement saved by one test
    // from reaching the next one's window.
    m_settings->clear();
    m_window = std::make_unique<LauncherWindow>();
    QVERIFY(showExposed(m_window.get(), QSize(900, 600)));
}

void TestGameWindow::cleanup()
{
    m_window.reset();
}

void TestGameWindow::cleanupTestCase()
{
    Tracking::instance()->shutdown();
}

// Loads /game under the given host into the current tab. It returns null when there is no tab or
// the load fails, and callers check that with QVERIFY.
WebView *TestGameWindow::loadGamePage(const QString &host)
{
    WebView *view = m_window->currentTab();
    if (!view || !PageInput::load(view->page(), m_server.url(QStringLiteral("/game"), host)))
        return nullptr;
    return view;
}

// A real click is used because the page calls requestFullscreen from its onclick, which needs a
// user gesture. The check on x treats a negative position as #fs not being found.
void TestGameWindow::clickFullScreenButton(WebView *view)
{
    const QPoint button = PageInput::elementCenter(view->page(), QStringLiteral("#fs"));
    QVERIFY(button.x() >= 0);
    PageInput::click(view, button);
}

bool TestGameWindow::pageInFullScreen(WebView *view)
{
    return PageInput::evaluate(view->page(), QStringLiteral("document.fullscreenElement !== null")).toBool();
}

// True only when both the menu bar and the tab bar are shown. Every form of full screen here is
// expected to hide both.
bool TestGameWindow::barsVisible() const
{
    return m_window->menuBar()->isVisible() && m_window->tabWidget()->tabBar()->isVisible();
}

// Polls every 50 ms, and each state change restarts the one-second quiet timer. For example, a
// change at 300 ms means the earliest return is at about 1.3 s. After 15 s in total it returns the
// last state seen, even if it is still changing.
Qt::WindowStates TestGameWindow::settledWindowState()
{
    // A window manager switches in steps: the state counts once it has not changed for a second.
    QElapsedTimer total;
    total.start();
    QElapsedTimer unchanged;
    unchanged.start();
    Qt::WindowStates last = m_window->windowState();
    while (total.elapsed() < 15000 && unchanged.elapsed() < 1000) {
        QTest::qWait(50);
        if (m_window->windowState() != last) {
            last = m_window->windowState();
            unchanged.restart();
        }
    }
    return last;
}

// The window is activated first, but a failed wait only warns. The key is sent straight to the
// widget with QTest either way, so it arrives even when nothing makes the window active.
void TestGameWindow::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers, LauncherWindow *window)
{
    if (!window)
        window = m_window.get();
    // Where a player's key goes: the page's render widget, which has the focus. Without a window
    // manager the window becomes active only when asked to.
    window->activateWindow();
    if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 2000))
        qWarning("the window did not become active; the key goes to the page anyway");
    WebView *view = window->currentTab();
    // The focus proxy is the engine's render widget, where page keys land. Without a tab or a
    // proxy, the key goes to the window itself.
    QWidget *target = view && view->focusProxy() ? view->focusProxy() : window;
    QTest::keyClick(target, key, modifiers);
}

// Performs one of the ways a player closes the launcher, and an unknown way fails the test.
// Callers that expect the window to be deleted must have released it from m_window first.
void TestGameWindow::requestClose(LauncherWindow *window, const QString &way)
{
    if (way == QLatin1String("title bar")) {
        // What the title bar's button and Alt+F4 do: the window system asks the window to close.
        window->windowHandle()->close();
    } else if (way == QLatin1String("File > Quit")) {
        // The File menu is taken to be the first menu, and Quit its last entry. The entry's text
        // is compared before triggering, so a changed menu fails here rather than triggering
        // something else.
        QMenu *file = window->menuBar()->actions().at(0)->menu();
        QVERIFY(file);
        QAction *quit = file->actions().constLast();
        QCOMPARE(quit->text(), interfaceText(TextId::Quit));
        quit->trigger();
    } else if (way == QLatin1String("Ctrl+Q")) {
        pressKey(Qt::Key_Q, Qt::ControlModifier, window);
    } else if (way == QLatin1String("last tab")) {
        // What a page's window.close() and a lone tab sent to the system's browser do.
        QCOMPARE(window->tabWidget()->count(), 1);
        window->tabWidget()->closeTab(0);
    } else {
        QFAIL(qPrintable(way));
    }
}

// The page must have painted before the event is sent, so the render widget is laid out and
// showing content. The event goes to the widget's center with Ctrl held and no scroll phase, and
// negative degrees turn the wheel down.
void TestGameWindow::turnWheel(WebView *view, int degrees)
{
    // One notch of a mouse wheel is 15 degrees, 120 in eighths, with Ctrl held, into the render widget.
    QWidget *surface = view->focusProxy();
    QVERIFY(surface);
    QVERIFY(PageInput::waitForPaint(view->page()));
    const QPoint pos(surface->width() / 2, surface->height() / 2);
    QWheelEvent wheel(QPointF(pos), QPointF(surface->mapToGlobal(pos)), QPoint(), QPoint(0, degrees * 8),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface, &wheel);
}

void TestGameWindow::pageFullScreenHidesBarsAndEscRestores_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal window") << false;
    QTest::newRow("maximized window") << true;
}

// Full screen requested by the page must hide both bars. Esc must then return the window to the
// state it had before, maximized or normal.
void TestGameWindow::pageFullScreenHidesBarsAndEscRestores()
{
    QFETCH(bool, maximized);
    if (maximized)
        m_window->showMaximized();
    // QTRY, because maximizing takes effect asynchronously once the window system confirms it.
    QTRY_COMPARE(m_window->isMaximized(), maximized);
    WebView *view = loadGamePage();
    QVERIFY(view);
    QVERIFY(barsVisible());

    clickFullScreenButton(view);
    QTRY_VERIFY(m_window->isFullScreen());
    // outcome is set by the promise requestFullscreen returns. entered means the engine granted
    // the request after the launcher went full screen.
    QTRY_COMPARE(PageInput::evaluate(view->page(), QStringLiteral("window.outcome")).toString(), QStringLiteral("entered"));
    QVERIFY(pageInFullScreen(view));
    QVERIFY(!m_window->menuBar()->isVisible());
    QVERIFY(!m_window->tabWidget()->tabBar()->isVisible());

    pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!m_window->isFullScreen());
    QCOMPARE(m_window->isMaximized(), maximized);
    QVERIFY(barsVisible());
    QTRY_VERIFY(!pageInFullScreen(view));
}

// The page leaving full screen on its own, with no key pressed, must bring the window back
// maximized, as it was before.
void TestGameWindow::pageLeavingFullScreenRestoresWindow()
{
    m_window->showMaximized();
    WebView *view = loadGamePage();
    QVERIFY(view);
    clickFullScreenButton(view);
    QTRY_VERIFY(m_window->isFullScreen());

    // The script ends with true so that its result is a plain boolean rather than the promise
    // exitFullscreen returns.
    PageInput::evaluate(view->page(), QStringLiteral("document.exitFullscreen(); true"));
    QTRY_VERIFY(!m_window->isFullScreen());
    QVERIFY(m_window->isMaximized());
    QVERIFY(barsVisible());
}

void TestGameWindow::f11Toggles_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal window") << false;
    QTest::newRow("maximized window") << true;
}

// F11 must toggle full screen both ways even while the menu bar is hidden, and must restore the
// earlier maximized state. Esc must not end this kind of full screen.
void TestGameWindow::f11Toggles()
{
    QFETCH(bool, maximized);
    if (maximized)
        m_window->showMaximized();
    QVERIFY(loadGamePage());

    pressKey(Qt::Key_F11);
    QTRY_VERIFY(m_window->isFullScreen());
    QVERIFY(!m_window->menuBar()->isVisible());
    QVERIFY(!m_window->tabWidget()->tabBar()->isVisible());

    // The menu bar is hidden now: the key still works.
    pressKey(Qt::Key_F11);
    QTRY_VERIFY(!m_window->isFullScreen());
    QCOMPARE(m_window->isMaximized(), maximized);
    QVERIFY(barsVisible());

    // Esc belongs to the game in the player's own full screen; F11 ends it.
    pressKey(Qt::Key_F11);
    QTRY_VERIFY(m_window->isFullScreen());
    pressKey(Qt::Key_Escape);
    // settledWindowState waits out any late change, so an exit the window manager carries out only
    // after a delay is still caught.
    QVERIFY(settledWindowState().testFlag(Qt::WindowFullScreen));
    pressKey(Qt::Key_F11);
    QTRY_VERIFY(!m_window->isFullScreen());
    QCOMPARE(m_window->isMaximized(), maximized);
}

void TestGameWindow::escReachesThePageInPlayersFullScreen_data()
{
    // Repeated: under a window manager a fault here shows in some runs only.
    QTest::addColumn<bool>("maximized");
    // The rows alternate between maximized and normal, two rounds each.
    for (int round = 1; round <= 2; ++round) {
        QTest::addRow("maximized window, round %d", round) << true;
        QTest::addRow("normal window, round %d", round) << false;
    }
}

void TestGameWindow::escReachesThePageInPlayersFullScreen()
{
    QFETCH(bool, maximized);
    if (maximized)
        m_window->showMaximized();
    // The state must settle before the page loads, so the later checks start from a window the
    // window manager has finished maximizing.
    settledWindowState();
    WebView *view = loadGamePage();
    QVERIFY(view);
    // The window's OverlayNote child shows the full-screen hint. It starts hidden.
    auto *hint = m_window->findChild<OverlayNote *>();
    QVERIFY(hint);
    QVERIFY(!hint->isVisible());

    pressKey(Qt::Key_F11);
    QVERIFY(settledWindowState().testFlag(Qt::WindowFullScreen));
    // The hint says how the player's own full screen ends, over the view, and fades away.
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), interfaceText(TextId::FullScreenHint));
    // Both rectangles are mapped into the window's coordinates so that containment compares them
    // in the same frame. The hint must lie entirely over the view.
    const QRect viewArea(view->mapTo(m_window.get(), QPoint(0, 0)), view->size());
    QVERIFY(viewArea.contains(QRect(hint->mapTo(m_window.get(), QPoint(0, 0)), hint->size())));

    pressKey(Qt::Key_Escape);
    // The page's keydown log must read exactly "Escape": the key reached the page once, and it did
    // not end full screen.
    QTRY_COMPARE(PageInput::answerOf(view->page(), QStringLiteral("window.keys.join()")).toString(), QStringLiteral("Escape"));
    QVERIFY(settledWindowState().testFlag(Qt::WindowFullScreen));
    QVERIFY(!m_window->menuBar()->isVisible());
    // The timeout allows the hint's visible time plus its fade, with 3 s of slack for a slow event
    // loop.
    QTRY_VERIFY_WITH_TIMEOUT(!hint->isVisible(), OverlayNote::VisibleMs + OverlayNote::FadeMs + 3000);

    pressKey(Qt::Key_F11);
    QVERIFY(!settledWindowState().testFlag(Qt::WindowFullScreen));
    QCOMPARE(m_window->isMaximized(), maximized);
    QVERIFY(barsVisible());
    // F11 is the launcher's key, not the page's.
    QCOMPARE(PageInput::answerOf(view->page(), QStringLiteral("window.keys.join()")).toString(), QStringLiteral("Escape"));
}

void TestGameWindow::escEndsOnlyThePagesFullScreenInsidePlayersOwn()
{
    WebView *view = loadGamePage();
    QVERIFY(view);
    pressKey(Qt::Key_F11);
    QVERIFY(settledWindowState().testFlag(Qt::WindowFullScreen));

    clickFullScreenButton(view);
    QTRY_COMPARE(PageInput::evaluate(view->page(), QStringLiteral("window.outcome")).toString(), QStringLiteral("entered"));
    QVERIFY(pageInFullScreen(view));

    // Esc ends what the page asked for and is not passed on; the player's own full screen stays.
    pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!pageInFullScreen(view));
    QVERIFY(settledWindowState().testFlag(Qt::WindowFullScreen));
    QVERIFY(!m_window->menuBar()->isVisible());
    // The log stays empty because the first Esc was consumed ending the page's full screen and
    // never reached the page.
    QCOMPARE(PageInput::answerOf(view->page(), QStringLiteral("window.keys.join()")).toString(), QString());

    // Now Esc belongs to the game again.
    pressKey(Qt::Key_Escape);
    QTRY_COMPARE(PageInput::answerOf(view->page(), QStringLiteral("window.keys.join()")).toString(), QStringLiteral("Escape"));
    QVERIFY(settledWindowState().testFlag(Qt::WindowFullScreen));

    pressKey(Qt::Key_F11);
    QVERIFY(!settledWindowState().testFlag(Qt::WindowFullScreen));
    QVERIFY(barsVisible());
}

void TestGameWindow::pageFullScreenFollowsTheSettledWindow_data()
{
    // Repeated: under a window manager a fault here shows in some runs only.
    QTest::addColumn<bool>("maximized");
    for (int round = 1; round <= 4; ++round)
        QTest::addRow("maximized window, round %d", round) << true;
    for (int round = 1; round <= 2; ++round)
        QTest::addRow("normal window, round %d", round) << false;
}

// Page full screen taken from a settled normal or maximized window must return to that same state
// after Esc. F11 afterwards must still toggle from it and back.
void TestGameWindow::pageFullScreenFollowsTheSettledWindow()
{
    QFETCH(bool, maximized);
    if (maximized)
        m_window->showMaximized();
    settledWindowState();
    QCOMPARE(m_window->isMaximized(), maximized);
    WebView *view = loadGamePage();
    QVERIFY(view);

    clickFullScreenButton(view);
    QTRY_COMPARE(PageInput::evaluate(view->page(), QStringLiteral("window.outcome")).toString(), QStringLiteral("entered"));
    QVERIFY(settledWindowState().testFlag(Qt::WindowFullScreen));
    QVERIFY(pageInFullScreen(view));
    QVERIFY(!m_window->menuBar()->isVisible());
    QVERIFY(!m_window->tabWidget()->tabBar()->isVisible());

    pressKey(Qt::Key_Escape);
    QVERIFY(!settledWindowState().testFlag(Qt::WindowFullScreen));
    QCOMPARE(m_window->isMaximized(), maximized);
    QVERIFY(barsVisible());
    QTRY_VERIFY(!pageInFullScreen(view));

    // The keys find the window as it was left.
    pressKey(Qt::Key_F11);
    QVERIFY(settledWindowState().testFlag(Qt::WindowFullScreen));
    QVERIFY(!m_window->menuBar()->isVisible());
    pressKey(Qt::Key_F11);
    QVERIFY(!settledWindowState().testFlag(Qt::WindowFullScreen));
    QCOMPARE(m_window->isMaximized(), maximized);
    QVERIFY(barsVisible());
}

void TestGameWindow::windowComesBackAsItWasLeft_data()
{
    // Repeated: under a window manager a fault here shows in some runs only.
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("fullScreen");
    for (int round = 1; round <= 2; ++round) {
        QTest::addRow("normal window, round %d", round) << false << false;
        QTest::addRow("maximized window, round %d", round) << true << false;
    }
    QTest::newRow("maximized, left in full screen") << true << true;
    QTest::newRow("normal, left in full screen") << false << true;
}

void TestGameWindow::windowComesBackAsItWasLeft()
{
    QFETCH(bool, maximized);
    QFETCH(bool, fullScreen);
    // The window gets a known normal geometry so that size and position can be compared after the
    // restart. The position check at the end allows a Manhattan distance of 60 px, so 30 right and
    // 30 down still passes.
    m_window->setGeometry(QRect(QPoint(160, 120), QSize(880, 580)));
    settledWindowState();
    const QRect normal = m_window->normalGeometry();
    if (maximized)
        m_window->showMaximized();
    if (fullScreen) {
        QVERIFY(loadGamePage());
        pressKey(Qt::Key_F11);
    }
    settledWindowState();
    QCOMPARE(m_window->isFullScreen(), fullScreen);

    // The player quits; the next start shows its window as it was left (full screen aside).
    QPointer<LauncherWindow> leaving = m_window.release();
    // close deletes the window, which the QPointer then reports as null. Saving the placement must
    // therefore have happened during close.
    leaving->close();
    QTRY_VERIFY(!leaving);
    m_window = std::make_unique<LauncherWindow>();
    // WindowPlacement::show is used instead of showExposed so the saved placement is applied as on
    // a real start.
    WindowPlacement::show(m_window.get());
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    settledWindowState();
    QCOMPARE(m_window->isMaximized(), maximized);
    QVERIFY(!m_window->isFullScreen());
    QCOMPARE(m_window->normalGeometry().size(), normal.size());
    QVERIFY2((m_window->normalGeometry().topLeft() - normal.topLeft()).manhattanLength() <= 60,
             qPrintable(QStringLiteral("left at %1,%2, back at %3,%4").arg(normal.x()).arg(normal.y())
                            .arg(m_window->normalGeometry().x()).arg(m_window->normalGeometry().y())));
}

// A saved placement lies far off any screen and names a screen that does not exist. The new window
// must come up with its center inside the primary screen's available area, keeping the saved
// 900x600 size.
void TestGameWindow::placeOnAScreenThatIsGoneMovesOntoAPresentOne()
{
    QSettings settings;
    // These are the settings keys the test expects the placement code to read. init has already
    // cleared everything else.
    settings.setValue(QStringLiteral("window/geometry"), QRect(5000, 4000, 900, 600));
    settings.setValue(QStringLiteral("window/maximized"), false);
    settings.setValue(QStringLiteral("window/screen"), QStringLiteral("a screen that is gone"));
    m_window = std::make_unique<LauncherWindow>();
    WindowPlacement::show(m_window.get());
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    settledWindowState();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(screen.contains(m_window->normalGeometry().center()));
    QCOMPARE(m_window->normalGeometry().size(), QSize(900, 600));
}

void TestGameWindow::foreignPageFullScreenRefused()
{
    // Same server, but under a host name that is not the game's: not the game's site.
    WebView *view = loadGamePage(QStringLiteral("localhost"));
    QVERIFY(view);
    clickFullScreenButton(view);
    // refused comes from the rejected requestFullscreen promise. The window must not change and
    // both bars must stay.
    QTRY_COMPARE(PageInput::evaluate(view->page(), QStringLiteral("window.outcome")).toString(), QStringLiteral("refused"));
    QVERIFY(!m_window->isFullScreen());
    QVERIFY(!pageInFullScreen(view));
    QVERIFY(barsVisible());
}

void TestGameWindow::resetZoomOnAllTabsAndKeptAcrossStarts()
{
    WebView *first = loadGamePage();
    QVERIFY(first);
    WebView *second = m_window->tabWidget()->createTab(true);
    QVERIFY(PageInput::load(second->page(), m_server.url(QStringLiteral("/second"))));

    // The keys go to the current tab, the second one. Two presses take it from 1.0 to 1.2, and the
    // first tab must follow to the same factor.
    pressKey(Qt::Key_Plus, Qt::ControlModifier);
    pressKey(Qt::Key_Plus, Qt::ControlModifier);
    QTRY_VERIFY(qFuzzyCompare(second->zoomFactor(), 1.2));
    QVERIFY(qFuzzyCompare(first->zoomFactor(), 1.2));

    // The next start (a new window) opens at the factor the player chose.
    m_window.reset();
    m_window = std::make_unique<LauncherWindow>();
    QVERIFY(showExposed(m_window.get(), QSize(900, 600)));
    WebView *restored = loadGamePage();
    QVERIFY(restored);
    QVERIFY(qFuzzyCompare(restored->zoomFactor(), 1.2));
    // The page itself is drawn at that factor (the engine keeps it as a float).
    QTRY_VERIFY(qAbs(PageInput::evaluate(restored->page(), QStringLiteral("window.devicePixelRatio")).toDouble() - 1.2) < 0.001);

    // A tab made after the restart starts at the kept factor. Ctrl+0 then resets every tab to 1.0,
    // and a further new window starts at 1.0 without even loading a page.
    WebView *other = m_window->tabWidget()->createTab(true);
    QVERIFY(qFuzzyCompare(other->zoomFactor(), 1.2));
    pressKey(Qt::Key_0, Qt::ControlModifier);
    QTRY_VERIFY(qFuzzyCompare(other->zoomFactor(), 1.0));
    QVERIFY(qFuzzyCompare(restored->zoomFactor(), 1.0));

    m_window.reset();
    m_window = std::make_unique<LauncherWindow>();
    QVERIFY(qFuzzyCompare(m_window->currentTab()->zoomFactor(), 1.0));
}

void TestGameWindow::minimizeKeepsTheWindowsState_data()
{
    // Repeated: under a window manager a fault here shows in some runs only.
    QTest::addColumn<bool>("maximized");
    for (int round = 1; round <= 3; ++round)
        QTest::addRow("maximized window, round %d", round) << true;
    for (int round = 1; round <= 2; ++round)
        QTest::addRow("normal window, round %d", round) << false;
}

// Minimizing from the File-style menu and restoring through SingleInstance::bringToFront must keep
// the maximized or normal state and the size.
void TestGameWindow::minimizeKeepsTheWindowsState()
{
    QFETCH(bool, maximized);
    if (maximized)
        m_window->showMaximized();
    QCOMPARE(settledWindowState().testFlag(Qt::WindowMaximized), maximized);
    const QSize shownSize = m_window->size();

    // Every menu is searched for the Minimize entry. If several match, the last one found is used.
    QAction *minimize = nullptr;
    for (QAction *menu : m_window->menuBar()->actions()) {
        for (QAction *action : menu->menu()->actions()) {
            if (action->text() == interfaceText(TextId::Minimize))
                minimize = action;
        }
    }
    QVERIFY(minimize);
    minimize->trigger();
    const Qt::WindowStates minimized = settledWindowState();
    // Only the minimized flag is required unconditionally. The maximized flag during minimize is
    // compared only on Qt 5 or when LAUNCHER_TEST_WINDOW_MANAGER is unset.
    QVERIFY(minimized.testFlag(Qt::WindowMinimized));
    // Qt 6 under a window manager sometimes reports a minimized maximized window as only minimized
    // (a state report on the way drops maximized); what the player sees is that it comes back
    // maximized, checked below.
    if (QT_VERSION < QT_VERSION_CHECK(6, 0, 0) || !qEnvironmentVariableIsSet("LAUNCHER_TEST_WINDOW_MANAGER"))
        QCOMPARE(minimized.testFlag(Qt::WindowMaximized), maximized);

    // What a second start of the launcher does with the running window.
    SingleInstance::bringToFront(m_window.get());
    // The restored state must have dropped minimized and kept the original maximized flag.
    const Qt::WindowStates restored = settledWindowState();
    QVERIFY(!restored.testFlag(Qt::WindowMinimized));
    QCOMPARE(restored.testFlag(Qt::WindowMaximized), maximized);
    // Under a window manager a maximized window covers the screen; it comes back that large.
    QTRY_COMPARE(m_window->size(), shownSize);
}

void TestGameWindow::closeAsksWhileTheGameRuns_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("gamePage");
    QTest::addColumn<bool>("gameInBackground");
    // Both internalGame and internalMap count as the running game, since every row expects the
    // question. The last tab way requires a single tab, so it appears only in rows without a
    // background tab.
    QTest::newRow("title bar, game page") << "title bar" << "/index.php?action=internalGame" << false;
    QTest::newRow("File > Quit, game page") << "File > Quit" << "/index.php?action=internalGame" << false;
    QTest::newRow("Ctrl+Q, map page") << "Ctrl+Q" << "/index.php?action=internalMap" << false;
    QTest::newRow("last tab, game page") << "last tab" << "/index.php?action=internalGame" << false;
    QTest::newRow("title bar, game in another tab") << "title bar" << "/index.php?action=internalGame" << true;
    QTest::newRow("Ctrl+Q, game in another tab") << "Ctrl+Q" << "/index.php?action=internalMap" << true;
}

void TestGameWindow::closeAsksWhileTheGameRuns()
{
    QFETCH(QString, way);
    QFETCH(QString, gamePage);
    QFETCH(bool, gameInBackground);
    WebView *game = m_window->currentTab();
    QVERIFY(PageInput::load(game->page(), m_server.url(gamePage)));
    if (gameInBackground) {
        WebView *other = m_window->tabWidget()->createTab(true);
        QVERIFY(PageInput::load(other->page(), m_server.url(QStringLiteral("/index.php?action=login"))));
    }
    // Taken after the optional second tab is made, so the check after Stay compares the same
    // number of tabs.
    const int tabs = m_window->tabWidget()->count();

    // Esc answers the question with its default, Stay.
    QString defaultButton;
    bool escapeIsDefault = false;
    {
        // The callback records the default button and whether Esc maps to it, then presses Esc.
        // Esc must act as Stay, leaving the window, its tabs and the game page unchanged.
        ModalAnswerer answer([&](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            if (box && box->defaultButton()) {
                defaultButton = box->defaultButton()->text();
                escapeIsDefault = box->escapeButton() == box->defaultButton();
            }
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        requestClose(m_window.get(), way);
        QVERIFY(answer.answered());
        QCOMPARE(answer.seenText(), interfaceText(TextId::QuitWhilePlaying));
    }
    QCOMPARE(defaultButton, interfaceText(TextId::Stay));
    QVERIFY(escapeIsDefault);
    // A short wait gives a close that was wrongly carried out time to hide the window before the
    // checks.
    QTest::qWait(200);
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->tabWidget()->count(), tabs);
    QCOMPARE(m_window->tabWidget()->webView(0), game);
    QCOMPARE(game->url(), m_server.url(gamePage));

    // Asked again, the player quits.
    QPointer<LauncherWindow> window = m_window.release();
    {
        // Choosing Quit deletes the window, which is why it was released from m_window just
        // before. QTRY then waits for the QPointer to clear.
        ModalAnswerer answer([](QWidget *dialog) { ModalAnswerer::clickButton(dialog, interfaceText(TextId::Quit)); });
        requestClose(window, way);
        QVERIFY(answer.answered());
    }
    QTRY_VERIFY(window.isNull());
}

namespace {

// The question the launcher shows, once it is the active window.
QMessageBox *activeQuestion()
{
    // Null unless the active modal widget is a visible QMessageBox that is also the active window.
    // Only then does a key sent through the X server reach it.
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return box && box->isVisible() && QApplication::activeWindow() == box ? box : nullptr;
}

} // namespace

void TestGameWindow::leavingTheGameAsksAndKeysStay_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("question");
    // The TextId is stored as an int so it can be a data column. interfaceText is later called
    // with that int.
    const auto id = [](TextId text) { return int(text); };
    QTest::newRow("Ctrl+Q") << "Ctrl+Q" << id(TextId::QuitWhilePlaying);
    QTest::newRow("title bar") << "title bar" << id(TextId::QuitWhilePlaying);
    QTest::newRow("Alt+Left") << "Alt+Left" << id(TextId::LeaveGameBack);
    QTest::newRow("mouse back button") << "mouse back button" << id(TextId::LeaveGameBack);
    QTest::newRow("toolbar forward") << "toolbar forward" << id(TextId::LeaveGameForward);
    QTest::newRow("File > Home") << "File > Home" << id(TextId::LeaveGameHome);
    QTest::newRow("File > Reload") << "File > Reload" << id(TextId::LeaveGameReload);
    QTest::newRow("context menu Reload") << "context menu Reload" << id(TextId::LeaveGameReload);
    QTest::newRow("F5 twice") << "F5 twice" << id(TextId::LeaveGameReload);
    QTest::newRow("closing its tab") << "closing its tab" << id(TextId::LeaveGameCloseTab);
    QTest::newRow("another address") << "another address" << id(TextId::LeaveGameOtherPage);
}

void TestGameWindow::leavingTheGameAsksAndKeysStay()
{
    QFETCH(QString, way);
    QFETCH(int, question);
    // Which button has the focus, and so takes Return, is what a window manager makes of it.
    if (qEnvironmentVariableIsEmpty("LAUNCHER_TEST_WINDOW_MANAGER"))
        QSKIP("needs a window manager: the run under openbox checks it");
    // A check that fails while a question is open must not leave the test waiting on it.
    struct CloseQuestions
    {
        ~CloseQuestions()
        {
            while (QWidget *modal = QApplication::activeModalWidget())
                ModalAnswerer::rejectDialog(modal);
        }
    } closeQuestions;
    const QString game = QStringLiteral("/index.php?action=internalGame");
    WebView *view = m_window->currentTab();
    // The login page loads first, so the game page has history to go back to.
    QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/index.php?action=login"))));
    QVERIFY(PageInput::load(view->page(), m_server.url(game)));
    // For forward, the game is left once and returned to, so forward history exists. The paint
    // wait makes the page ready for input before the attempt.
    if (way == QLatin1String("toolbar forward")) {
        QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/index.php?action=login&next"))));
        view->back();
        QTRY_COMPARE(view->url(), m_server.url(game));
        QVERIFY(PageInput::waitForPaint(view->page()));
    }
    // A second, background tab keeps the window with a tab after the game's tab closes, so the tab
    // question is asked instead of the quit question.
    if (way == QLatin1String("closing its tab"))
        m_window->tabWidget()->createTab(false);
    const int tabs = m_window->tabWidget()->count();
    QVERIFY(view->showsRunningGame());

    LauncherWindow *window = m_window.get();
    // Performs one leaving attempt in the row's way. It runs three times: answered with Return,
    // answered with Space, then answered with the leave button.
    const auto attempt = [this, way, view, window] {
        if (way == QLatin1String("Ctrl+Q")) {
            pressKey(Qt::Key_Q, Qt::ControlModifier, window);
        } else if (way == QLatin1String("title bar")) {
            requestClose(window, way);
        } else if (way == QLatin1String("Alt+Left")) {
            pressKey(Qt::Key_Left, Qt::AltModifier, window);
        } else if (way == QLatin1String("mouse back button")) {
            QTest::mouseClick(view->focusProxy(), Qt::BackButton, Qt::NoModifier, QPoint(50, 50));
        } else if (way == QLatin1String("toolbar forward")) {
            // Forward is found by its tooltip among all the window's actions.
            for (QAction *action : window->findChildren<QAction *>()) {
                if (action->toolTip() == QLatin1String("Go forward in history"))
                    action->trigger();
            }
        } else if (way == QLatin1String("File > Home") || way == QLatin1String("File > Reload")) {
            QMenu *file = window->menuBar()->actions().at(0)->menu();
            // Entry 0 of the first menu is taken as Home and entry 1 as Reload, the order the rows
            // assume.
            const int entry = way == QLatin1String("File > Home") ? 0 : 1;
            file->actions().at(entry)->trigger();
        } else if (way == QLatin1String("context menu Reload")) {
            view->page()->action(QWebEnginePage::Reload)->trigger();
        } else if (way == QLatin1String("F5 twice")) {
            pressKey(Qt::Key_F5, Qt::NoModifier, window);
            pressKey(Qt::Key_F5, Qt::NoModifier, window);
        } else if (way == QLatin1String("closing its tab")) {
            window->tabWidget()->closeTab(window->tabWidget()->indexOf(view));
        } else if (way == QLatin1String("another address")) {
            window->tabWidget()->setUrl(m_server.url(QStringLiteral("/index.php?action=login&other")));
        }
    };
    // Counts every request the server has received for /index.php. A reload adds one, and a kept
    // game adds none.
    const auto gameRequests = [this] { return m_server.requestsTo(QStringLiteral("/index.php")).size(); };

    // Return and Space, pressed as a player does (through the X server, to the window the window
    // manager made active), both keep the game. The attempt returns once the question is answered,
    // so the key is pressed from a timer while the question waits.
    for (const QString &key : {QStringLiteral("Return"), QStringLiteral("space")}) {
        // The poll below runs every 50 ms. The elapsed timer starts when a question becomes active
        // and is invalidated whenever none is. The key is sent once, 300 ms after that start. If
        // the question still stands 10 s after it was first seen, it is rejected and gaveUp is
        // set, so the loop cannot hang.
        const int requestsBefore = gameRequests();
        QString seenText;
        QString seenDefault;
        bool pressed = false;
        bool gaveUp = false;
        QElapsedTimer shown;
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, &poll, [&] {
            QMessageBox *box = activeQuestion();
            if (!box) {
                shown.invalidate();
                return;
            }
            if (!shown.isValid())
                shown.start();
            // Let the window manager finish activating it: the focus is where the player finds it.
            if (!pressed && shown.elapsed() >= 300) {
                seenText = box->text();
                seenDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
                pressed = true;
                // startDetached does not wait for xdotool to finish. The key goes through the X
                // server to whatever window has the focus.
                QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
            } else if (pressed && shown.elapsed() > 10000) {
                gaveUp = true;
                ModalAnswerer::rejectDialog(box);
            }
        });
        poll.start();
        attempt();
        // Some ways return from attempt only after the question closes, others before. Waiting for
        // no modal widget covers both.
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 15000);
        poll.stop();
        QVERIFY2(pressed, qPrintable(key));
        QVERIFY2(!gaveUp, qPrintable(key + QStringLiteral(" did not answer the question")));
        QCOMPARE(seenText, interfaceText(question));
        QCOMPARE(seenDefault, interfaceText(TextId::Stay));
        // Half a second for a wrongly taken action to show before checking that window, tabs, URL
        // and request count are unchanged.
        QTest::qWait(500);
        QVERIFY2(m_window && m_window->isVisible(), qPrintable(key));
        QCOMPARE(m_window->tabWidget()->count(), tabs);
        QCOMPARE(view->url(), m_server.url(game));
        QCOMPARE(gameRequests(), requestsBefore);
        // One question per attempt.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Leave goes on at once.
    QPointer<LauncherWindow> stillThere = window;
    // These QPointers show afterwards whether leaving deleted the window or the game's view.
    QPointer<WebView> gameView = view;
    const int requestsBefore = gameRequests();
    const QUrl before = view->url();
    {
        // The question must have exactly two buttons. The one that is not the default, Stay, is
        // clicked, which chooses to leave.
        ModalAnswerer answer([](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(box && box->buttons().size() == 2);
            for (QAbstractButton *button : box->buttons()) {
                if (button != box->defaultButton())
                    button->click();
            }
        });
        // For the quit question the window deletes itself, so m_window gives up ownership first.
        if (question == int(TextId::QuitWhilePlaying))
            m_window.release();
        attempt();
        QTRY_VERIFY_WITH_TIMEOUT(answer.answered(), 10000);
    }
    // Each question has its own proof that leaving happened: the window is gone, the tab is gone
    // with one fewer, one more game request arrived, or the URL changed.
    if (question == int(TextId::QuitWhilePlaying)) {
        QTRY_VERIFY(stillThere.isNull());
    } else if (question == int(TextId::LeaveGameCloseTab)) {
        QTRY_VERIFY(gameView.isNull());
        QCOMPARE(window->tabWidget()->count(), tabs - 1);
    } else if (question == int(TextId::LeaveGameReload)) {
        QTRY_COMPARE(gameRequests(), requestsBefore + 1);
    } else {
        QTRY_VERIFY(view->url() != before);
    }
}

void TestGameWindow::closesAtOnceAwayFromTheGame_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("path");
    QTest::newRow("title bar, login page") << "title bar" << "/index.php?action=login";
    QTest::newRow("File > Quit, start page") << "File > Quit" << "/index.php?action=internalStart";
    QTest::newRow("Ctrl+Q, login page") << "Ctrl+Q" << "/index.php?action=login";
    QTest::newRow("last tab, login page") << "last tab" << "/index.php?action=login";
}

void TestGameWindow::closesAtOnceAwayFromTheGame()
{
    QFETCH(QString, way);
    QFETCH(QString, path);
    QVERIFY(PageInput::load(m_window->currentTab()->page(), m_server.url(path)));

    QPointer<LauncherWindow> window = m_window.release();
    // Should a question come after all, it is answered, so that the test goes on to fail.
    ModalAnswerer answer([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    // requestClose must return with no question shown. The window is then either deleted already
    // or at least hidden.
    requestClose(window, way);
    // The answerer would have pressed Esc on any question, so a failure shows here instead of the
    // test hanging.
    QVERIFY(!answer.answered());
    QVERIFY(!window || !window->isVisible());
    QTRY_VERIFY(window.isNull());
}

void TestGameWindow::loneTabHasNoCloseButton()
{
    TabWidget *tabs = m_window->tabWidget();
    QTabBar *bar = tabs->tabBar();
    // Looks at the right side first and then the left, since which side holds the close button
    // depends on the style.
    const auto closeButton = [bar](int index) {
        QWidget *right = bar->tabButton(index, QTabBar::RightSide);
        return right ? right : bar->tabButton(index, QTabBar::LeftSide);
    };
    QCOMPARE(tabs->count(), 1);
    QVERIFY(!closeButton(0));

    tabs->createTab(true);
    QCOMPARE(tabs->count(), 2);
    for (int i = 0; i < 2; ++i)
        QTRY_VERIFY(closeButton(i) && closeButton(i)->isVisible());

    // The player closes one with its button: the other stays, alone and without a button.
    WebView *first = tabs->webView(0);
    // Closing the second tab with its button must leave the first, now alone, with its close
    // button removed.
    QTest::mouseClick(closeButton(1), Qt::LeftButton);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->webView(0), first);
    QVERIFY(!closeButton(0));
    QVERIFY(m_window->isVisible());
}

void TestGameWindow::wheelZoomFollowsOnEveryTabAndIsKept()
{
    WebView *first = loadGamePage();
    QVERIFY(first);
    WebView *second = m_window->tabWidget()->createTab(true);
    QVERIFY(PageInput::load(second->page(), m_server.url(QStringLiteral("/second"))));
    auto *note = m_window->findChild<OverlayNote *>();
    QVERIFY(note);

    // The engine zooms the tab under the wheel; every tab follows, and the level is shown.
    turnWheel(second, 15);
    // One notch up takes 1.0 to 1.1, and three notches down then reach 0.8, so each notch is a 0.1
    // step here. The note shows the level as a percentage: 110, then 80.
    QTRY_VERIFY(qFuzzyCompare(first->zoomFactor(), 1.1));
    QVERIFY(qFuzzyCompare(second->zoomFactor(), 1.1));
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), interfaceText(TextId::ZoomLevelNote).arg(110));
    // Each notch waits for the factor to drop before the next is sent, so every notch starts from
    // the factor the previous one left.
    for (int notch = 0; notch < 3; ++notch) {
        const qreal before = first->zoomFactor();
        turnWheel(second, -15);
        QTRY_VERIFY(first->zoomFactor() < before);
    }
    QVERIFY(qFuzzyCompare(first->zoomFactor(), 0.8));
    QVERIFY(qFuzzyCompare(second->zoomFactor(), 0.8));
    QCOMPARE(note->text(), interfaceText(TextId::ZoomLevelNote).arg(80));
    // The level is saved under zoomFactor and compared with plain equality, so it must be stored
    // as exactly 0.8.
    QCOMPARE(QSettings().value(QStringLiteral("zoomFactor")).toReal(), 0.8);

    // The next start opens at that level.
    m_window.reset();
    m_window = std::make_unique<LauncherWindow>();
    QVERIFY(showExposed(m_window.get(), QSize(900, 600)));
    WebView *restored = loadGamePage();
    QVERIFY(restored);
    QVERIFY(qFuzzyCompare(restored->zoomFactor(), 0.8));
}

void TestGameWindow::pageThatTakesCtrlWheelKeepsIt()
{
    WebView *map = m_window->currentTab();
    QVERIFY(PageInput::load(map->page(), m_server.url(QStringLiteral("/takesctrlwheel"))));
    // The background tab shows that no zoom spread to other tabs. The counter must reach 1,
    // proving the page itself received the wheel event.
    WebView *other = m_window->tabWidget()->createTab(false);
    turnWheel(map, 15);
    QTRY_COMPARE(PageInput::answerOf(map->page(), QStringLiteral("window.wheels")).toInt(), 1);
    QTest::qWait(500);  // a zoom would follow within milliseconds
    QVERIFY(qFuzzyCompare(map->zoomFactor(), 1.0));
    QVERIFY(qFuzzyCompare(other->zoomFactor(), 1.0));
    QVERIFY(!QSettings().contains(QStringLiteral("zoomFactor")));
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestGameWindow)
#include "tst_gamewindow.moc"
