/*
 * Drives the launcher's main window through Qt Test, checking its menus, toolbar, zoom, mute, full
 * screen, history keys, shortcut list, login handling and tracking events. Each page load goes to
 * a loopback HTTP server started once in initTestCase, and tracking traffic is pointed at it too.
 * init and cleanup restore the shared game configuration and reset stored settings, so one test's
 * changes cannot leak into the next. Every test builds its window through makeWindow, which sets
 * the game name (and optionally a settings key) before construction, because the window reads them
 * while building its menus. Small helpers in the anonymous namespace find menus and actions by
 * their visible text.
 */
#include "window/launcherwindows.h"
#include "browser/tabwidget.h"
#include "browser/webpopupwindow.h"
#include "browser/webview.h"
#include "config/launcherconfig.h"
#include "flashplayer/flashplayerfiles.h"
#include "login/loginmenuwindow.h"
#include "login/passwordmanager.h"
#include "texts/interfacetext.h"
#include "tracking/tracking.h"
#include "window/launcherwindow.h"
#include "window/navigationshortcuts.h"
#include "window/overlaynote.h"

#include "funnelevents.h"
#include "logcapture.h"
#include "loopbackhttpserver.h"
#include "modalanswerer.h"
#include "pageinput.h"
#include "testsettings.h"
#include "webenginetestmain.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolBar>
#include <algorithm>
#include <memory>

namespace {
// Returns the menu bar's top-level titles in order, mnemonic ampersands included, so they compare
// directly against the data table.
QStringList menuTitles(const QMenuBar *bar)
{
    QStringList titles;
    for (QAction *action : bar->actions())
        titles << action->text();
    return titles;
}

// Matches the exact title, ampersand included, and returns null when no top-level entry has that
// text.
QMenu *menuTitled(QMainWindow *window, const QString &title)
{
    for (QAction *action : window->menuBar()->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// Takes a possibly null menu so a chained lookup whose menu was not found yields null, which the
// caller's QVERIFY then reports.
QAction *actionTitled(QMenu *menu, const QString &text)
{
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Formats shortcuts as the shortcut dialog shows them: native text joined by ", ", e.g. Ctrl+Q and
// Ctrl+W become "Ctrl+Q, Ctrl+W".
QString keysText(const QList<QKeySequence> &shortcuts)
{
    QStringList keys;
    for (const QKeySequence &shortcut : shortcuts)
        keys << shortcut.toString(QKeySequence::NativeText);
    return keys.join(QStringLiteral(", "));
}

// Lists entry texts with each separator as "--", so one string list pins both order and grouping.
QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

} // namespace

class TestLauncherWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuBarOrder_data();
    void menuBarOrder();
    void aboutAndSuperuserMenus();
    void serverMenuIsSortedByName();
    void sizeHintIsNinetyPercentOfScreen();
    void progressLine_data();
    void progressLine();
    void progressLineEmptiesAfterRealLoad();
    void zoomChangesEveryTab_data();
    void zoomChangesEveryTab();
    void zoomStaysWithinBounds_data();
    void zoomStaysWithinBounds();
    void muteSilencesEveryTabAndIsKept();
    void menusShowTheirKeys();
    void shortcutListShowsTheActionsKeys();
    void fullScreenTogglesBack();
    void toolbarBackForwardLeaveBackspaceToPage();
    void backAndForwardKeysWorkWithToolbarHidden_data();
    void backAndForwardKeysWorkWithToolbarHidden();
    void addressFieldFollowsAndLoads();
    void homeLoadsGameUrl();
    void adminEntryOpensNewTab();
    void betaEntryLoadsIntoCurrentTab();
    void urlChangeConsumesPendingLogin_data();
    void urlChangeConsumesPendingLogin();
    void webActionWarning_data();
    void webActionWarning();
    void clearCacheConfirms();
    void startRecordsLauncherStarted();
    void closingLastTabClosesWindowOnce();

private:
    // Optional credentials are passed to the window's constructor; by default the window gets
    // none.
    std::unique_ptr<LauncherWindow> makeWindow(const QString &gameName, bool developerKey = false,
                                               PasswordManager *credentials = nullptr);

    // Owns the isolated settings store used by all tests; it is created after the organization and
    // application names are set.
    std::unique_ptr<TestSettings> m_settings;
    // Serves every page and tracking request; requests are recorded so tests can count hits per
    // path.
    LoopbackHttpServer m_server;
    // Game configuration as it stood after the tracking endpoint was set, restored before and
    // after each test.
    GameConfig m_originalConfig;
};

void TestLauncherWindow::initTestCase()
{
    // Set before any QSettings is built, because a default-constructed QSettings derives its
    // storage location from these names.
    QCoreApplication::setOrganizationName(QStringLiteral("VeltrixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("ShellWindowTest"));
    m_settings = std::make_unique<TestSettings>();
    QVERIFY(m_server.listen());
    // Tracking posts get an empty reply; any other path returns a page whose title and body are
    // the path, so each load is a distinct, real page.
    m_server.setHandler([](const LoopbackHttpServer::Request &request) {
        if (request.path.startsWith(QLatin1String("/collect")))
            return LoopbackHttpServer::Response::text("");
        return LoopbackHttpServer::Response::html("<html><head><title>Page " + request.path.toUtf8()
                                                  + "</title></head><body>" + request.path.toUtf8()
                                                  + "</body></html>");
    });
    // The tracking service takes its endpoint when it is first used: keep it on the loopback.
    LauncherConfig::instance()->gameConfig.setDdnaUrl(m_server.url(QStringLiteral("/collect")).toString());
    // Captured after the tracking endpoint is set, so every restore keeps tracking on the loopback
    // server.
    m_originalConfig = LauncherConfig::instance()->gameConfig;
}

void TestLauncherWindow::init()
{
    // Tests change the game name, URLs and version on the shared singleton; resetting here gives
    // each test the same starting configuration.
    LauncherConfig::instance()->gameConfig = m_originalConfig;
    QSettings settings;
    // Removes the developer key, saved zoom and saved mute so a window only sees them when the
    // current test writes them.
    settings.remove(QStringLiteral("kelpo"));
    settings.remove(QStringLiteral("zoomFactor"));
    settings.remove(QStringLiteral("view/muted"));
    // Fixed user and instance values give every test the same stored identity.
    settings.setValue(QStringLiteral("userId"), QStringLiteral("12345"));
    settings.setValue(QStringLiteral("instance"), QStringLiteral("7"));
    // Lets requestsTo count only the requests made by the current test.
    m_server.clearRequests();
}

void TestLauncherWindow::cleanup()
{
    LauncherConfig::instance()->gameConfig = m_originalConfig;
}

std::unique_ptr<LauncherWindow> TestLauncherWindow::makeWindow(const QString &gameName, bool developerKey,
                                                           PasswordManager *credentials)
{
    // Must happen before construction: menus and toolbar visibility are settled in the
    // constructor, as menuBarOrder checks without touching the window afterwards.
    LauncherConfig::instance()->gameConfig.setGameName(gameName);
    // Only the key's presence is written; the test cases compare windows built with and without
    // it.
    if (developerKey)
        QSettings().setValue(QStringLiteral("kelpo"), QString());
    auto window = std::make_unique<LauncherWindow>(credentials);
    // A fixed size keeps layout-dependent checks independent of the screen.
    window->resize(800, 600);
    return window;
}

void TestLauncherWindow::menuBarOrder_data()
{
    QTest::addColumn<QString>("gameName");
    QTest::addColumn<bool>("developerKey");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("toolbarShown");

    // The four menus every window has; the rows add the optional ones in the order they must
    // follow.
    const QStringList common{"&File", "&View", "&Settings", "&?"};
    // With neither developer key, admin build nor server game, the navigation toolbar stays
    // hidden.
    QTest::newRow("plain game") << "Corsairgale" << false << common << false;
    QTest::newRow("plain game, developer key") << "Corsairgale" << true << (common + QStringList{"&Superuser"}) << true;
    QTest::newRow("admin build") << "TidewarsAdmin" << false << (common + QStringList{"&Admin"}) << true;
    QTest::newRow("admin build, developer key")
        << "TidewarsAdmin" << true << (common + QStringList{"&Admin", "&Superuser"}) << true;
    // The name match is case sensitive: a lower-case admin name gets no Admin menu and no toolbar.
    QTest::newRow("admin name in other case") << "tidewarsadmin" << false << common << false;
    // A server game adds the "URL" menu but, without the developer key, still keeps the toolbar
    // hidden.
    QTest::newRow("server game") << "Nova Drift" << false << (common + QStringList{"URL"}) << false;
    QTest::newRow("server game, developer key")
        << "Nova Drift" << true << (common + QStringList{"URL", "&Superuser"}) << true;
    QTest::newRow("server game name in other case") << "nova drift" << false << common << false;
}

void TestLauncherWindow::menuBarOrder()
{
    QFETCH(QString, gameName);
    QFETCH(bool, developerKey);
    QFETCH(QStringList, titles);
    QFETCH(bool, toolbarShown);

    auto window = makeWindow(gameName, developerKey);
    // Shown so toolbar visibility reflects the window's own choice, since isVisible is false for
    // any child of a hidden window.
    window->show();
    QCOMPARE(menuTitles(window->menuBar()), titles);
    auto *toolBar = window->findChild<QToolBar *>();
    QVERIFY(toolBar);
    QCOMPARE(toolBar->isVisible(), toolbarShown);
    QCOMPARE(window->tabWidget()->count(), 1);
    // A fresh window starts with a single tab still showing its loading label.
    QCOMPARE(window->tabWidget()->tabText(0), QStringLiteral("Loading..."));

    QCOMPARE(actionTexts(menuTitled(window.get(), "&File")), (QStringList{"Home", "Reload current page", "Quit"}));
    // Fitting the game to the window is offered where there is a Flash player to fit.
    QStringList viewEntries{"Full Screen", "--", "Zoom In", "Zoom Out", "Actual Size", "--", "Mute", "--", "Minimize"};
    // The fit entry sits right after Full Screen, at index 1, only when Flash player files are
    // found.
    if (FlashPlayerFiles::isAvailable())
        viewEntries.insert(1, QStringLiteral("Fit Game to Window"));
    QCOMPARE(actionTexts(menuTitled(window.get(), "&View")), viewEntries);
    QCOMPARE(actionTexts(menuTitled(window.get(), "&Settings")),
             (QStringList{"My Credentials", "Primary Password", "Clear Cache", "Send Usage Statistics"}));
}

void TestLauncherWindow::aboutAndSuperuserMenus()
{
    // The About entry reads "<game name> <version>", e.g. "Demo Game 2.3.4" from these two
    // settings.
    LauncherConfig::instance()->gameConfig.setVersion(QStringLiteral("2.3.4"));
    LauncherConfig::instance()->gameConfig.setBetaUrls({m_server.url("/beta0").toString(), m_server.url("/beta1").toString()});
    // The developer key is needed for the Superuser menu to exist at all.
    auto window = makeWindow(QStringLiteral("Demo Game"), true);

    QCOMPARE(actionTexts(menuTitled(window.get(), "&?")), (QStringList{"Demo Game 2.3.4", "--", "Keyboard Shortcuts"}));
    QMenu *superuser = menuTitled(window.get(), "&Superuser");
    QVERIFY(superuser);
    // The locale entry joins the lower-cased game name and the system locale, e.g. "Locale file:
    // demo game_en_US" under an en_US locale.
    QCOMPARE(actionTexts(superuser),
             (QStringList{"Locale file: demo game_" + QLocale::system().name(), "--", "beta"}));
    // The beta submenu is the third superuser entry, after the locale entry and a separator.
    QMenu *beta = superuser->actions().at(2)->menu();
    QVERIFY(beta);
    QCOMPARE(actionTexts(beta), (QStringList{m_server.url("/beta0").toString(), m_server.url("/beta1").toString()}));
    // Each beta entry carries its list index as data, so the second entry holds 1.
    QCOMPARE(beta->actions().at(1)->data().toInt(), 1);
}

void TestLauncherWindow::serverMenuIsSortedByName()
{
    auto window = makeWindow(QStringLiteral("Nova Drift"));
    QMenu *servers = menuTitled(window.get(), "URL");
    QVERIFY(servers);
    // Sorted by plain string order, so "Global" precedes "Global America" and "Germany 2" precedes
    // "Germany 4".
    const QStringList expected{"France", "Germany 2", "Germany 4", "Global", "Global America",
                               "Global America 2", "Global EU", "Global EU 2", "Global EU 3", "Global EU 5",
                               "Global EU 7", "Mexico 1", "Poland 3", "Russia", "Russia 5",
                               "Spain", "Turkey 3", "Turkey 4", "Turkey 5", "USA (West Coast)"};
    QCOMPARE(actionTexts(servers), expected);
}

void TestLauncherWindow::sizeHintIsNinetyPercentOfScreen()
{
    // Guards the arithmetic below: the test only holds on a 1920x1080 primary screen.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1920, 1080));
    auto window = makeWindow(QStringLiteral("Corsairgale"));
    // Ninety percent of each side: 1920 * 0.9 = 1728 and 1080 * 0.9 = 972.
    QCOMPARE(window->sizeHint(), QSize(1728, 972));
}

void TestLauncherWindow::progressLine_data()
{
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("shown");
    QTest::newRow("start") << 0 << 0;
    QTest::newRow("half way") << 57 << 57;
    QTest::newRow("almost") << 99 << 99;
    // A finished load resets the line to zero instead of leaving it full.
    QTest::newRow("finished empties the line") << 100 << 0;
}

void TestLauncherWindow::progressLine()
{
    QFETCH(int, progress);
    QFETCH(int, shown);
    auto window = makeWindow(QStringLiteral("Corsairgale"));
    auto *line = window->findChild<QProgressBar *>();
    QVERIFY(line);
    // The progress line is a one-pixel strip with no percentage text.
    QCOMPARE(line->maximumHeight(), 1);
    QVERIFY(!line->isTextVisible());
    // Pre-set to 42 so a result of 0 or 57 must come from the handler, not from the bar's initial
    // value.
    line->setValue(42);
    window->handleWebViewLoadProgress(progress);
    QCOMPARE(line->value(), shown);
}

void TestLauncherWindow::progressLineEmptiesAfterRealLoad()
{
    auto window = makeWindow(QStringLiteral("Corsairgale"));
    window->show();
    auto *line = window->findChild<QProgressBar *>();
    // Records every progress value the tab widget forwards during a real load.
    QSignalSpy progress(window->tabWidget(), &TabWidget::loadProgress);
    QVERIFY(PageInput::load(window->currentTab()->page(), m_server.url(QStringLiteral("/progress"))));
    QVERIFY(!progress.isEmpty());
    // The last reported value is 100, and the line still shows 0, so the reset on completion also
    // happens for a real page.
    QCOMPARE(progress.constLast().at(0).toInt(), 100);
    QCOMPARE(line->value(), 0);
}

void TestLauncherWindow::zoomChangesEveryTab_data()
{
    QTest::addColumn<QString>("actionText");
    QTest::addColumn<QList<qreal>>("expected");
    // Each step adds 0.1 to every tab: 1.0, 1.2 and 0.5 become 1.1, 1.3 and 0.6.
    QTest::newRow("zoom in") << "Zoom In" << QList<qreal>{1.1, 1.3, 0.6};
    // Each step subtracts 0.1 from every tab: 1.0, 1.2 and 0.5 become 0.9, 1.1 and 0.4.
    QTest::newRow("zoom out") << "Zoom Out" << QList<qreal>{0.9, 1.1, 0.4};
}

void TestLauncherWindow::zoomChangesEveryTab()
{
    QFETCH(QString, actionText);
    QFETCH(QList<qreal>, expected);

    auto window = makeWindow(QStringLiteral("Corsairgale"));
    window->show();
    TabWidget *tabs = window->tabWidget();
    // Three tabs in all, so the action must reach background tabs, not only the current one.
    tabs->createTab(false);
    tabs->createTab(false);
    const QList<qreal> start{1.0, 1.2, 0.5};
    for (int i = 0; i < 3; ++i) {
        // A page is loaded first, so the factor is set on a live page rather than an empty view.
        QVERIFY(PageInput::load(tabs->webView(i)->page(), m_server.url(QStringLiteral("/zoom%1").arg(i))));
        tabs->webView(i)->setZoomFactor(start.at(i));
    }
    QAction *action = actionTitled(menuTitled(window.get(), "&View"), actionText);
    QVERIFY(action);
    action->trigger();
    for (int i = 0; i < 3; ++i)
        QVERIFY2(qFuzzyCompare(tabs->webView(i)->zoomFactor(), expected.at(i)),
                 qPrintable(QStringLiteral("tab %1: %2").arg(i).arg(tabs->webView(i)->zoomFactor())));
}

void TestLauncherWindow::zoomStaysWithinBounds_data()
{
    QTest::addColumn<qreal>("start");
    QTest::addColumn<QString>("actionText");
    QTest::addColumn<qreal>("expected");
    // 0.3 - 0.1 = 0.2 is below the lower bound, so the factor is clamped to 0.25.
    QTest::newRow("zoom out near 25 %") << 0.3 << "Zoom Out" << 0.25;
    QTest::newRow("zoom out at 25 %") << 0.25 << "Zoom Out" << 0.25;
    // 4.95 + 0.1 = 5.05 exceeds the upper bound, so the factor is clamped to 5.0.
    QTest::newRow("zoom in near 500 %") << 4.95 << "Zoom In" << 5.0;
    QTest::newRow("zoom in at 500 %") << 5.0 << "Zoom In" << 5.0;
}

void TestLauncherWindow::zoomStaysWithinBounds()
{
    QFETCH(qreal, start);
    QFETCH(QString, actionText);
    QFETCH(qreal, expected);

    auto window = makeWindow(QStringLiteral("Corsairgale"));
    window->show();
    // The overlay note is checked for visibility below, which needs the window actually on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    TabWidget *tabs = window->tabWidget();
    tabs->createTab(false);
    for (int i = 0; i < 2; ++i) {
        QVERIFY(PageInput::load(tabs->webView(i)->page(), m_server.url(QStringLiteral("/bounds%1").arg(i))));
        tabs->webView(i)->setZoomFactor(start);
    }
    QAction *action = actionTitled(menuTitled(window.get(), "&View"), actionText);
    QVERIFY(action);
    action->trigger();
    for (int i = 0; i < 2; ++i)
        QVERIFY2(qFuzzyCompare(tabs->webView(i)->zoomFactor(), expected),
                 qPrintable(QStringLiteral("tab %1: %2").arg(i).arg(tabs->webView(i)->zoomFactor())));
    // The clamped factor, not the unclamped sum, is the one saved for later windows.
    QCOMPARE(QSettings().value(QStringLiteral("zoomFactor")).toReal(), expected);
    // The level is shown over the page for a moment.
    auto *note = window->findChild<OverlayNote *>();
    QVERIFY(note);
    QVERIFY(note->isVisible());
    // The note shows the rounded percentage, e.g. 0.25 gives "Zoom 25%".
    QCOMPARE(note->text(), QStringLiteral("Zoom %1%").arg(qRound(expected * 100)));
}

void TestLauncherWindow::muteSilencesEveryTabAndIsKept()
{
    auto window = makeWindow(QStringLiteral("Corsairgale"));
    window->show();
    TabWidget *tabs = window->tabWidget();
    tabs->createTab(false);
    QVERIFY(PageInput::load(tabs->webView(0)->page(), m_server.url(QStringLiteral("/sound"))));
    // A popup opened from the first tab, to check that muting reaches windows outside the tab
    // widget.
    WebView *popup = WebPopupWindow::openFor(tabs->webView(0));
    QAction *mute = actionTitled(menuTitled(window.get(), "&View"), "Mute");
    QVERIFY(mute);
    QVERIFY(mute->isCheckable());
    QVERIFY(!mute->isChecked());
    QVERIFY(!tabs->webView(0)->page()->isAudioMuted());
    const QString name = QGuiApplication::applicationDisplayName();
    // Unmuted, the title is just the application display name.
    QCOMPARE(window->windowTitle(), name);

    mute->trigger();
    QVERIFY(mute->isChecked());
    // The player sees it: a note now, a mark in the title while it lasts.
    auto *note = window->findChild<OverlayNote *>();
    QVERIFY(note);
    // The note may appear after the trigger returns, so its visibility is polled.
    QTRY_VERIFY(note->isVisible());
    QCOMPARE(note->text(), interfaceText(TextId::SoundOff));
    QCOMPARE(window->windowTitle(), interfaceText(TextId::MutedWindowTitle).arg(name));
    for (int i = 0; i < tabs->count(); ++i)
        QVERIFY2(tabs->webView(i)->page()->isAudioMuted(), qPrintable(QString::number(i)));
    QVERIFY(popup->page()->isAudioMuted());
    // Tabs and popups opened later are silent too.
    WebView *later = tabs->createTab(true);
    QVERIFY(later->page()->isAudioMuted());
    QVERIFY(WebPopupWindow::openFor(later)->page()->isAudioMuted());
    // Muting is stored so the next window can start muted.
    QCOMPARE(QSettings().value(QStringLiteral("view/muted")).toBool(), true);

    // The next window starts muted, and the entry says so.
    window.reset();
    window = makeWindow(QStringLiteral("Corsairgale"));
    mute = actionTitled(menuTitled(window.get(), "&View"), "Mute");
    QVERIFY(mute);
    // Checked before the window is shown: the saved mute state is applied during construction.
    QVERIFY(mute->isChecked());
    QCOMPARE(window->windowTitle(), interfaceText(TextId::MutedWindowTitle).arg(name));
    QVERIFY(window->currentTab()->page()->isAudioMuted());
    // Loading a new page must not reset the page's muted state.
    QVERIFY(PageInput::load(window->currentTab()->page(), m_server.url(QStringLiteral("/sound"))));
    QVERIFY(window->currentTab()->page()->isAudioMuted());

    window->show();
    mute->trigger();
    QVERIFY(!mute->isChecked());
    QCOMPARE(window->windowTitle(), name);
    note = window->findChild<OverlayNote *>();
    QTRY_VERIFY(note->isVisible());
    QCOMPARE(note->text(), interfaceText(TextId::SoundOn));
    QVERIFY(!window->currentTab()->page()->isAudioMuted());
    // Unmuting removes the stored key rather than writing false.
    QVERIFY(!QSettings().contains(QStringLiteral("view/muted")));
    window.reset();
    window = makeWindow(QStringLiteral("Corsairgale"));
    // With the key gone, a new window starts unmuted.
    QVERIFY(!actionTitled(menuTitled(window.get(), "&View"), "Mute")->isChecked());
    QVERIFY(!window->currentTab()->page()->isAudioMuted());
}

void TestLauncherWindow::menusShowTheirKeys()
{
    auto window = makeWindow(QStringLiteral("Corsairgale"));
    struct Expected
    {
        const char *menu;
        const char *entry;
        QKeySequence key;
    };
    // Zoom Out uses the platform's standard binding; the other entries have fixed keys.
    const Expected expected[] = {
        {"&File", "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"&View", "Full Screen", QKeySequence(Qt::Key_F11)},
        {"&View", "Zoom In", QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {"&View", "Zoom Out", QKeySequence(QKeySequence::ZoomOut)},
        {"&View", "Actual Size", QKeySequence(Qt::CTRL | Qt::Key_0)},
        {"&View", "Mute", QKeySequence(Qt::CTRL | Qt::Key_M)},
    };
    for (const Expected &entry : expected) {
        QAction *action = actionTitled(menuTitled(window.get(), entry.menu), entry.entry);
        QVERIFY2(action, entry.entry);
        // A menu shows an action's first key beside its text.
        QCOMPARE(action->shortcut(), entry.key);
        // The menu bar is hidden in full screen: the keys belong to the window as well.
        QVERIFY2(window->actions().contains(action), entry.entry);
    }
}

void TestLauncherWindow::shortcutListShowsTheActionsKeys()
{
    auto window = makeWindow(QStringLiteral("Corsairgale"));
    // The shortcut dialog is modal and opened from a shown window.
    window->show();
    QAction *entry = actionTitled(menuTitled(window.get(), "&?"), "Keyboard Shortcuts");
    QVERIFY(entry);
    QString title;
    // What each row says it does, and its keys.
    const auto listed = [&] {
        QMap<QString, QString> rows;
        ModalAnswerer answer([&rows](QWidget *dialog) {
            if (auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("shortcutTable"))) {
                for (int row = 0; row < table->rowCount(); ++row)
                    rows.insert(table->item(row, 1)->text(), table->item(row, 0)->text());
            }
            ModalAnswerer::rejectDialog(dialog);
        });
        entry->trigger();
        title = answer.seenTitle();
        return rows;
    };

    const QMap<QString, QString> rows = listed();
    QCOMPARE(title, QStringLiteral("Keyboard Shortcuts"));
    QCOMPARE(rows.value("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText));
    QCOMPARE(rows.value("Mute"), QKeySequence(Qt::CTRL | Qt::Key_M).toString(QKeySequence::NativeText));
    // Full Screen can have several keys; only F11 is required to be among them.
    QVERIFY(rows.value("Full Screen").split(QStringLiteral(", ")).contains(QStringLiteral("F11")));
    // Keys of the window and of the page that no menu shows.
    QCOMPARE(rows.value("Leave the page's full screen"), QStringLiteral("Esc"));
    QCOMPARE(rows.value("Reload the page (not during the game)"), QStringLiteral("F5"));
    // The history rows list the platform's Back and Forward bindings after backShortcuts and
    // forwardShortcuts have filtered them.
    QCOMPARE(rows.value("Go back in history"), keysText(backShortcuts(QKeySequence::keyBindings(QKeySequence::Back))));
    QCOMPARE(rows.value("Go forward in history"),
             keysText(forwardShortcuts(QKeySequence::keyBindings(QKeySequence::Forward))));
    QCOMPARE(rows.value("Zoom In or Out"), QStringLiteral("Ctrl+Mouse Wheel"));
    // Every menu entry with keys, with exactly its keys; entries without keys are left out.
    for (QAction *menuAction : window->menuBar()->actions()) {
        for (QAction *action : menuAction->menu()->actions()) {
            // Ampersands are stripped because the table shows entry text without mnemonic markers.
            const QString text = QString(action->text()).remove(QLatin1Char('&'));
            if (action->isSeparator())
                continue;
            if (action->shortcuts().isEmpty())
                QVERIFY2(!rows.contains(text), qPrintable(text));
            else
                QCOMPARE(rows.value(text), keysText(action->shortcuts()));
        }
    }

    // The list is read when it opens: a key changed since then shows as it is now.
    QAction *quit = actionTitled(menuTitled(window.get(), "&File"), "Quit");
    // Changed after the first opening; the second listing must show the new key, proving the table
    // is rebuilt each time.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q));
    QCOMPARE(listed().value("Quit"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q).toString(QKeySequence::NativeText));
}

void TestLauncherWindow::fullScreenTogglesBack()
{
    auto window = makeWindow(QStringLiteral("Corsairgale"));
    // The launcher's window starts maximized.
    window->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Maximizing may finish asynchronously on the window system, so the state is polled.
    QTRY_VERIFY(window->isMaximized());
    QAction *fullScreen = actionTitled(menuTitled(window.get(), "&View"), "Full Screen");
    QVERIFY(fullScreen);
    // F11 on every platform, besides the platform's own keys (none on a plain X11 desktop).
    const QList<QKeySequence> keys = fullScreen->shortcuts();
    QVERIFY(keys.contains(QKeySequence(Qt::Key_F11)));
    // Every binding the platform defines for full screen must also be on the action.
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::FullScreen))
        QVERIFY(keys.contains(key));
    fullScreen->trigger();
    QTRY_VERIFY(window->isFullScreen());
    fullScreen->trigger();
    QTRY_VERIFY(!window->isFullScreen());
    // Back as it was: a maximized window stays maximized.
    QTRY_VERIFY(window->isMaximized());
}

void TestLauncherWindow::toolbarBackForwardLeaveBackspaceToPage()
{
    auto window = makeWindow(QStringLiteral("Corsairgale"), true);
    auto *toolBar = window->findChild<QToolBar *>();
    QVERIFY(toolBar);
    QCOMPARE(toolBar->windowTitle(), QStringLiteral("Navigation"));
    QVERIFY(!toolBar->isMovable());
    // The toolbar cannot be toggled from the main window's context menu, since its toggle action
    // is disabled.
    QVERIFY(!toolBar->toggleViewAction()->isEnabled());
    const QList<QAction *> actions = toolBar->actions();
    QVERIFY(actions.size() >= 2);
    QAction *back = actions.at(0);
    QAction *forward = actions.at(1);
    QCOMPARE(back->toolTip(), QStringLiteral("Go back in history"));
    QCOMPARE(forward->toolTip(), QStringLiteral("Go forward in history"));
    QCOMPARE(back->shortcuts(), backShortcuts(QKeySequence::keyBindings(QKeySequence::Back)));
    QCOMPARE(forward->shortcuts(), forwardShortcuts(QKeySequence::keyBindings(QKeySequence::Forward)));
    // Each list ends with the dedicated Back or Forward hardware key, added after the platform
    // bindings.
    QCOMPARE(back->shortcuts().constLast(), QKeySequence(Qt::Key_Back));
    QCOMPARE(forward->shortcuts().constLast(), QKeySequence(Qt::Key_Forward));
    // Masking with Qt::Key_unknown keeps only the key-code bits, so Backspace is rejected with or
    // without modifiers, leaving it to the page's text fields.
    for (const QKeySequence &sequence : back->shortcuts() + forward->shortcuts())
        QVERIFY((sequence[0] & Qt::Key_unknown) != Qt::Key_Backspace);

    // The buttons walk the current tab's history.
    window->show();
    WebView *view = window->currentTab();
    QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/first"))));
    QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/second"))));
    // One spy serves both steps; wait blocks until the next emission, so each navigation is
    // awaited in turn.
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    back->trigger();
    QVERIFY(finished.wait(10000));
    QCOMPARE(view->url().path(), QStringLiteral("/first"));
    forward->trigger();
    QVERIFY(finished.wait(10000));
    QCOMPARE(view->url().path(), QStringLiteral("/second"));
}

void TestLauncherWindow::backAndForwardKeysWorkWithToolbarHidden_data()
{
    QTest::addColumn<int>("backKey");
    QTest::addColumn<int>("forwardKey");
    // Keys are packed as key plus modifier flags in one int and split again when sent.
    QTest::newRow("Alt+Left, Alt+Right") << int(Qt::ALT | Qt::Key_Left) << int(Qt::ALT | Qt::Key_Right);
    QTest::newRow("Back, Forward keys") << int(Qt::Key_Back) << int(Qt::Key_Forward);
}

void TestLauncherWindow::backAndForwardKeysWorkWithToolbarHidden()
{
    QFETCH(int, backKey);
    QFETCH(int, forwardKey);
    auto window = makeWindow(QStringLiteral("Corsairgale"));
    auto *toolBar = window->findChild<QToolBar *>();
    QVERIFY(toolBar);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Without the developer key the toolbar is hidden, yet its actions' keys must still work.
    QVERIFY(!toolBar->isVisible());
    WebView *view = window->currentTab();
    QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/first"))));
    QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/second"))));

    // The keys go where a player's keys go: the page's render widget, which has the focus.
    window->activateWindow();
    // Key events only reach the page once the window is active, which the window system may grant
    // later.
    QTRY_COMPARE(QApplication::activeWindow(), window.get());
    QWidget *target = view->focusProxy();
    QVERIFY(target);
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    // Splits the packed value, e.g. Alt+Left becomes Qt::Key_Left with Qt::AltModifier.
    QTest::keyClick(target, Qt::Key(backKey & ~Qt::KeyboardModifierMask), Qt::KeyboardModifiers(backKey & Qt::KeyboardModifierMask));
    QVERIFY(finished.wait(10000));
    QCOMPARE(view->url().path(), QStringLiteral("/first"));
    QTest::keyClick(target, Qt::Key(forwardKey & ~Qt::KeyboardModifierMask),
                    Qt::KeyboardModifiers(forwardKey & Qt::KeyboardModifierMask));
    QVERIFY(finished.wait(10000));
    QCOMPARE(view->url().path(), QStringLiteral("/second"));
}

void TestLauncherWindow::addressFieldFollowsAndLoads()
{
    auto window = makeWindow(QStringLiteral("Corsairgale"), true);
    window->show();
    // The address field is the window's only line edit.
    auto *address = window->findChild<QLineEdit *>();
    QVERIFY(address);
    QVERIFY(PageInput::load(window->currentTab()->page(), m_server.url(QStringLiteral("/shown"))));
    // The field shows the display form of the loaded URL after navigation.
    QCOMPARE(address->text(), m_server.url(QStringLiteral("/shown")).toDisplayString());

    QSignalSpy finished(window->currentTab(), &QWebEngineView::loadFinished);
    address->setText(m_server.url(QStringLiteral("/typed")).toString());
    // Return in the field loads the typed address into the current tab.
    QTest::keyClick(address, Qt::Key_Return);
    QVERIFY(finished.wait(10000));
    QCOMPARE(window->currentTab()->url().path(), QStringLiteral("/typed"));
}

void TestLauncherWindow::homeLoadsGameUrl()
{
    LauncherConfig::instance()->gameConfig.setGameUrl(m_server.url(QStringLiteral("/home")).toString());
    auto window = makeWindow(QStringLiteral("Corsairgale"));
    window->show();
    QSignalSpy finished(window->currentTab(), &QWebEngineView::loadFinished);
    // The page first loaded is the configured game URL, set before the window was built.
    window->loadHomePage();
    QVERIFY(finished.wait(10000));
    QCOMPARE(window->currentTab()->url(), m_server.url(QStringLiteral("/home")));

    QVERIFY(PageInput::load(window->currentTab()->page(), m_server.url(QStringLiteral("/elsewhere"))));
    QAction *home = actionTitled(menuTitled(window.get(), "&File"), "Home");
    QVERIFY(home);
    home->trigger();
    QVERIFY(finished.wait(10000));
    QCOMPARE(window->currentTab()->url(), m_server.url(QStringLiteral("/home")));
    // Both the direct call and the Home entry reach the server, so each load is a fresh request.
    QCOMPARE(m_server.requestsTo(QStringLiteral("/home")).size(), 2);

    // An address that does not convert to a valid URL leaves the tab alone.
    LauncherConfig::instance()->gameConfig.setGameUrl(QString());
    window->loadHomePage();
    QCOMPARE(window->currentTab()->url().path(), QStringLiteral("/home"));
}

void TestLauncherWindow::adminEntryOpensNewTab()
{
    LauncherConfig::instance()->gameConfig.setAdminUrls(
        {m_server.url(QStringLiteral("/admin0")).toString(), m_server.url(QStringLiteral("/admin1")).toString()});
    auto window = makeWindow(QStringLiteral("TidewarsAdmin"));
    window->show();
    QMenu *admin = menuTitled(window.get(), "&Admin");
    QVERIFY(admin);
    // The Admin menu lists the configured admin URLs in their order, one entry per URL.
    QCOMPARE(actionTexts(admin), LauncherConfig::instance()->gameConfig.adminUrls());

    // The second entry opens a new tab that becomes current, index 1, while the original tab
    // stays.
    admin->actions().at(1)->trigger();
    QCOMPARE(window->tabWidget()->count(), 2);
    QCOMPARE(window->tabWidget()->currentIndex(), 1);
    QTRY_COMPARE(m_server.requestsTo(QStringLiteral("/admin1")).size(), 1);
    QTRY_COMPARE(window->currentTab()->url(), m_server.url(QStringLiteral("/admin1")));
    // Only the chosen URL is requested, so the entry's index selects which address loads.
    QVERIFY(m_server.requestsTo(QStringLiteral("/admin0")).isEmpty());
}

void TestLauncherWindow::betaEntryLoadsIntoCurrentTab()
{
    LauncherConfig::instance()->gameConfig.setBetaUrls(
        {m_server.url(QStringLiteral("/beta0")).toString(), m_server.url(QStringLiteral("/beta1")).toString()});
    auto window = makeWindow(QStringLiteral("Corsairgale"), true);
    window->show();
    QMenu *superuser = menuTitled(window.get(), "&Superuser");
    QVERIFY(superuser);
    // The beta submenu is the superuser menu's last entry.
    QMenu *beta = superuser->actions().constLast()->menu();
    QVERIFY(beta);
    beta->actions().at(1)->trigger();
    // Unlike the admin entries, a beta entry reuses the current tab, so the count stays 1.
    QCOMPARE(window->tabWidget()->count(), 1);
    QTRY_COMPARE(window->currentTab()->url(), m_server.url(QStringLiteral("/beta1")));
    QTRY_COMPARE(m_server.requestsTo(QStringLiteral("/beta1")).size(), 1);
}

void TestLauncherWindow::urlChangeConsumesPendingLogin_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<int>("stored");
    // Only the first row stores a login: a pending save plus an internal page of the configured
    // game site.
    QTest::newRow("internal page, login pending") << "https://game.example/?action=internalGame" << true << 1;
    QTest::newRow("ordinary page, login pending") << "https://game.example/login" << true << 0;
    QTest::newRow("internal page, nothing pending") << "https://game.example/?action=internalMap" << false << 0;
    // Only the game's own pages count: not a foreign one, nor the launcher's own page for an
    // unreachable site, whose text names the failed address.
    QTest::newRow("foreign internal page, login pending") << "https://evil.example/?action=internalGame" << true << 0;
    QTest::newRow("error page, login pending")
        << "data:text/html;charset=UTF-8,<a href=\"https://game.example/?action=internalGame\">Retry</a>" << true << 0;
}

void TestLauncherWindow::urlChangeConsumesPendingLogin()
{
    QFETCH(QString, address);
    QFETCH(bool, pending);
    QFETCH(int, stored);
    // Lives on the stack for the whole test; the window receives its address, so it must outlive
    // the window, which is declared after it and destroyed first.
    PasswordManager manager;
    PasswordManager *store = &manager;
    auto window = makeWindow(QStringLiteral("Corsairgale"), false, store);
    // Set after the window is built; the host check compares against this address when the URL
    // changes.
    LauncherConfig::instance()->gameConfig.setGameUrl(QStringLiteral("https://game.example/"));
    store->attachToWindow(window.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Starts from exactly one stored login, bob, so the count below is 1 plus whatever gets
    // stored.
    store->store()->clearAllLogins();
    QCOMPARE(store->store()->addLogin(QStringLiteral("bob"), QStringLiteral("pw-bob")), 0);
    // The login menu is open, and any URL change must close it.
    store->showLoginMenu(10, 10, 100);
    QTRY_VERIFY(store->loginMenu()->isVisible());

    // A submitted login, held until the site reaches one of its internal pages (waiting only
    // when the page showed its remember-me box). The note about the key is not this test's.
    store->store()->setUnprotectedKeyNoteShown();
    store->session()->setRememberCheckBoxSeen(pending);
    store->submitLogin(QStringLiteral("alice"), QStringLiteral("pw-alice"));
    // A save is left pending only when the remember-me box was seen.
    QCOMPARE(store->session()->isLoginSavePending(), pending);
    // A data: address is logged by its length, not its text.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^URL changed to: ")));
    window->handleWebViewUrlChanged(QUrl(address));
    // Whatever the address, the pending save is cleared after one URL change, stored or not.
    QVERIFY(!store->session()->isLoginSavePending());
    QVERIFY(!store->loginMenu()->isVisible());

    // A later internal page stores nothing more.
    const QUrl later(QStringLiteral("https://www.corsairgale.com/?action=internalMap"));
    QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("URL changed to: ") + later.toDisplayString()));
    // A second internal page after the pending state has been consumed; the counts below show it
    // adds nothing.
    window->handleWebViewUrlChanged(later);

    // Reloads from storage so the count reflects what was written, not the in-memory list.
    QCOMPARE(store->store()->refreshFromStore(), 0);
    const QList<Login> logins = store->store()->logins();
    QCOMPARE(int(std::count(logins.cbegin(), logins.cend(), Login(QStringLiteral("alice"), QStringLiteral("pw-alice")))),
             stored);
    // Bob plus the expected number of alice entries, so no other login was stored.
    QCOMPARE(logins.size(), 1 + stored);
}

void TestLauncherWindow::webActionWarning_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("warns");
    QTest::newRow("back") << int(QWebEnginePage::Back) << false;
    QTest::newRow("forward") << int(QWebEnginePage::Forward) << false;
    QTest::newRow("stop") << int(QWebEnginePage::Stop) << false;
    QTest::newRow("reload") << int(QWebEnginePage::Reload) << false;
    // The four navigation actions are handled silently; any other action, Copy here, logs one
    // warning.
    QTest::newRow("copy") << int(QWebEnginePage::Copy) << true;
}

void TestLauncherWindow::webActionWarning()
{
    QFETCH(int, action);
    QFETCH(bool, warns);
    auto window = makeWindow(QStringLiteral("Corsairgale"));
    // Captures warnings emitted while it exists, so only the handler's own output is compared.
    LogCapture log;
    window->handleWebActionEnabledChanged(QWebEnginePage::WebAction(action), true);
    QCOMPARE(log.warnings(),
             warns ? QStringList{QStringLiteral("Unhandled webActionChanged signal")} : QStringList());
}

void TestLauncherWindow::clearCacheConfirms()
{
    auto window = makeWindow(QStringLiteral("Corsairgale"));
    QAction *clearCache = actionTitled(menuTitled(window.get(), "&Settings"), "Clear Cache");
    QVERIFY(clearCache);
    // Clicks OK on the modal box as soon as it appears; without it the trigger would block.
    ModalAnswerer answer([](QWidget *box) { QVERIFY(ModalAnswerer::clickButton(box, QStringLiteral("OK"))); });
    clearCache->trigger();
    QVERIFY(answer.answered());
    QCOMPARE(answer.seenText(), QStringLiteral("Cache is cleared"));
}

void TestLauncherWindow::startRecordsLauncherStarted()
{
    // The spy is attached before the window exists, so events sent during construction are caught.
    QSignalSpy events(Tracking::instance(), &Tracking::sigAdd);
    auto window = makeWindow(QStringLiteral("Corsairgale"));
    // Exactly one funnel step is recorded while building a window.
    QCOMPARE(funnelSteps(events), QStringList{QStringLiteral("launcher_started")});
}

void TestLauncherWindow::closingLastTabClosesWindowOnce()
{
    QSignalSpy events(Tracking::instance(), &Tracking::sigAdd);
    // The unique_ptr gives up ownership: the window's own close path must free it, and the
    // QPointer turns null once it is deleted.
    QPointer<LauncherWindow> window = makeWindow(QStringLiteral("Corsairgale")).release();
    // The test expects registration to bring the window up, since it waits for exposure without
    // calling show().
    addLauncherWindow(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(launcherWindows().size(), 1);
    // Discards the start-up events so only closing events remain.
    events.clear();

    // Closing the only tab hides the window at once.
    window->tabWidget()->closeTab(0);
    QVERIFY(!window->isVisible());
    window->close();  // a second close request before the first has been handled
    // Deletion happens later through the event loop, so the pointer is polled until null.
    QTRY_VERIFY(window.isNull());
    QVERIFY(launcherWindows().isEmpty());
    // Flushes queued events so a duplicate closing event, if any, would be seen in the spy.
    QCoreApplication::processEvents();
    // A single launcher_closed step despite two close requests.
    QCOMPARE(funnelSteps(events), QStringList{QStringLiteral("launcher_closed")});
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestLauncherWindow)
#include "tst_launcherwindow.moc"
