#include "app/singleinstance.h"
#include "browser/tabwidget.h"
#include "browser/webview.h"
#include "config/launcherconfig.h"
#include "siterules/urlinterceptor.h"
#include "texts/interfacetext.h"
#include "tracking/tracking.h"
#include "window/fullscreenhint.h"
#include "window/launcherwindow.h"
#include "window/windowplacement.h"

#include "loopbackhttpserver.h"
#include "pageinput.h"
#include "testsettings.h"
#include "toplevelwidgets.h"
#include "webenginetestmain.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <memory>

// The window as a player uses it for a game: full screen from the page and from the keyboard, and
// the zoom keys, on the real engine and the real window.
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

private:
    WebView *loadGamePage(const QString &host = QStringLiteral("127.0.0.1"));
    void clickFullScreenButton(WebView *view);
    bool pageInFullScreen(WebView *view);
    bool barsVisible() const;
    Qt::WindowStates settledWindowState();
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    std::unique_ptr<TestSettings> m_settings;
    LoopbackHttpServer m_server;
    QObject m_interceptorOwner;
    std::unique_ptr<LauncherWindow> m_window;
};

void TestGameWindow::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("VeltrixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("GameWindowTest"));
    m_settings = std::make_unique<TestSettings>();
    QVERIFY(m_server.listen());
    m_server.setHandler([](const LoopbackHttpServer::Request &) {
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

WebView *TestGameWindow::loadGamePage(const QString &host)
{
    WebView *view = m_window->currentTab();
    if (!view || !PageInput::load(view->page(), m_server.url(QStringLiteral("/game"), host)))
        return nullptr;
    return view;
}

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

bool TestGameWindow::barsVisible() const
{
    return m_window->menuBar()->isVisible() && m_window->tabWidget()->tabBar()->isVisible();
}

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

void TestGameWindow::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Where a player's key goes: the page's render widget, which has the focus. Without a window
    // manager the window becomes active only when asked to.
    m_window->activateWindow();
    if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == m_window.get(); }, 2000))
        qWarning("the window did not become active; the key goes to the page anyway");
    WebView *view = m_window->currentTab();
    QWidget *target = view && view->focusProxy() ? view->focusProxy() : m_window.get();
    QTest::keyClick(target, key, modifiers);
}

void TestGameWindow::pageFullScreenHidesBarsAndEscRestores_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal window") << false;
    QTest::newRow("maximized window") << true;
}

void TestGameWindow::pageFullScreenHidesBarsAndEscRestores()
{
    QFETCH(bool, maximized);
    if (maximized)
        m_window->showMaximized();
    QTRY_COMPARE(m_window->isMaximized(), maximized);
    WebView *view = loadGamePage();
    QVERIFY(view);
    QVERIFY(barsVisible());

    clickFullScreenButton(view);
    QTRY_VERIFY(m_window->isFullScreen());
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

void TestGameWindow::pageLeavingFullScreenRestoresWindow()
{
    m_window->showMaximized();
    WebView *view = loadGamePage();
    QVERIFY(view);
    clickFullScreenButton(view);
    QTRY_VERIFY(m_window->isFullScreen());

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
    QVERIFY(settledWindowState().testFlag(Qt::WindowFullScreen));
    pressKey(Qt::Key_F11);
    QTRY_VERIFY(!m_window->isFullScreen());
    QCOMPARE(m_window->isMaximized(), maximized);
}

void TestGameWindow::escReachesThePageInPlayersFullScreen_data()
{
    // Repeated: under a window manager a fault here shows in some runs only.
    QTest::addColumn<bool>("maximized");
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
    settledWindowState();
    WebView *view = loadGamePage();
    QVERIFY(view);
    auto *hint = m_window->findChild<FullScreenHint *>();
    QVERIFY(hint);
    QVERIFY(!hint->isVisible());

    pressKey(Qt::Key_F11);
    QVERIFY(settledWindowState().testFlag(Qt::WindowFullScreen));
    // The hint says how the player's own full screen ends, over the view, and fades away.
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), interfaceText(TextId::FullScreenHint));
    const QRect viewArea(view->mapTo(m_window.get(), QPoint(0, 0)), view->size());
    QVERIFY(viewArea.contains(QRect(hint->mapTo(m_window.get(), QPoint(0, 0)), hint->size())));

    pressKey(Qt::Key_Escape);
    QTRY_COMPARE(PageInput::answerOf(view->page(), QStringLiteral("window.keys.join()")).toString(), QStringLiteral("Escape"));
    QVERIFY(settledWindowState().testFlag(Qt::WindowFullScreen));
    QVERIFY(!m_window->menuBar()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!hint->isVisible(), FullScreenHint::VisibleMs + FullScreenHint::FadeMs + 3000);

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
    leaving->close();
    QTRY_VERIFY(!leaving);
    m_window = std::make_unique<LauncherWindow>();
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

void TestGameWindow::placeOnAScreenThatIsGoneMovesOntoAPresentOne()
{
    QSettings settings;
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

void TestGameWindow::minimizeKeepsTheWindowsState()
{
    QFETCH(bool, maximized);
    if (maximized)
        m_window->showMaximized();
    QCOMPARE(settledWindowState().testFlag(Qt::WindowMaximized), maximized);
    const QSize shownSize = m_window->size();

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
    QVERIFY(minimized.testFlag(Qt::WindowMinimized));
    QCOMPARE(minimized.testFlag(Qt::WindowMaximized), maximized);

    // What a second start of the launcher does with the running window.
    SingleInstance::bringToFront(m_window.get());
    const Qt::WindowStates restored = settledWindowState();
    QVERIFY(!restored.testFlag(Qt::WindowMinimized));
    QCOMPARE(restored.testFlag(Qt::WindowMaximized), maximized);
    // Under a window manager a maximized window covers the screen; it comes back that large.
    QTRY_COMPARE(m_window->size(), shownSize);
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestGameWindow)
#include "tst_gamewindow.moc"
