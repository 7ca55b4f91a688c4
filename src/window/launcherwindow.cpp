/*
 * Builds the launcher's main window: menus, a navigation toolbar shown only in admin or developer
 * setups, a one-pixel load bar above the tab widget, and an overlay note for short messages.
 * Signals from TabWidget feed the title log, the progress bar, the address line and the password
 * manager. A FullScreenMode object does the full-screen switch, while m_playerFullScreen records
 * whether the player or a page started it. Closing goes through mayQuit, saves the placement, then
 * queues exitLauncher before the deferred delete, so the closing funnel event and the tracking
 * shutdown run once.
 */
#include "window/launcherwindow.h"

#include "browser/dialogs.h"
#include "browser/leavegamequestion.h"
#include "browser/offlinerecovery.h"
#include "browser/tabwidget.h"
#include "browser/webpage.h"
#include "browser/webpopupwindow.h"
#include "browser/webview.h"
#include "config/launcherconfig.h"
#include "config/settingskeys.h"
#include "flashplayer/flashplayerfiles.h"
#include "flashplayer/flashplayerscript.h"
#include "integration/webpagefactory.h"
#include "login/passwordmanager.h"
#include "texts/interfacetext.h"
#include "tracking/funnelsteps.h"
#include "tracking/tracking.h"
#include "webengine/launcherprofile.h"
#include "window/aboutdialog.h"
#include "window/fullscreenmode.h"
#include "window/keyboardshortcutsdialog.h"
#include "window/navigationshortcuts.h"
#include "window/overlaynote.h"
#include "window/servertable.h"
#include "window/usagestatisticsaction.h"
#include "window/windowplacement.h"
#include "window/windowstatekeeper.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineProfile>

namespace {
// Configured game names that add, respectively, the server menu and the admin menu.
const QString kServerMenuGame = QStringLiteral("Nova Drift");
const QString kAdminGame = QStringLiteral("TidewarsAdmin");
// Long enough to read while the wheel turns, short enough to be gone when the player looks back.
constexpr int kZoomNoteMs = 1500;

QString gameName()
{
    return LauncherConfig::instance()->gameConfig.gameName();
}
} // namespace

LauncherWindow::LauncherWindow(PasswordManager *passwordManager, QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , m_passwordManager(passwordManager)
    , m_tabWidget(new TabWidget(this))
    , m_progressBar(new QProgressBar(this))
{
    setToolButtonStyle(Qt::ToolButtonFollowStyle);
    // A closed window deletes itself. Code that keeps a pointer to it needs a QPointer, as
    // currentPageFinder uses.
    setAttribute(Qt::WA_DeleteOnClose, true);
    new WindowStateKeeper(this);
    // Besides the menu bar, only the tab bar is hidden in full screen; the navigation toolbar
    // keeps its visibility.
    m_fullScreenMode = new FullScreenMode(this, m_tabWidget->tabBar());
    connect(m_fullScreenMode, &FullScreenMode::left, m_tabWidget, &TabWidget::exitPageFullScreen);
    // Runs however full screen ended (F11, Esc, a page, leaveFullScreen or the window system). It
    // disables the Esc action, clears the player flag and takes away any note.
    connect(m_fullScreenMode, &FullScreenMode::left, this, [this] {
        m_leaveFullScreenAction->setEnabled(false);
        m_playerFullScreen = false;
        m_note->dismiss();
    });

    addMenuToBar(createFileMenu());
    addMenuToBar(createViewMenu());
    addMenuToBar(createSettingsMenu());
    addMenuToBar(createAboutMenu());
    if (gameName() == kServerMenuGame)
        addMenuToBar(createServerMenu());

    QToolBar *toolBar = createToolBar();
    addToolBar(toolBar);
    // Hidden for players. The admin and developer branches below show it again.
    toolBar->hide();
    // The break starts a new toolbar row, so a toolbar added later goes below the navigation bar.
    addToolBarBreak(Qt::TopToolBarArea);

    // The tab widget and the line edit are the context objects, so these connections end when
    // either of them is destroyed.
    connect(m_tabWidget, &TabWidget::urlChanged, m_tabWidget, [this](const QUrl &url) {
        m_urlLineEdit->setText(url.toDisplayString());
    });
    connect(m_urlLineEdit, &QLineEdit::returnPressed, m_urlLineEdit, [this] {
        // fromUserInput turns a bare host such as "example.com" into an http address for that
        // host.
        m_tabWidget->setUrl(QUrl::fromUserInput(m_urlLineEdit->text()));
    });

    if (gameName() == kAdminGame) {
        // Created without a parent; addMenuToBar hands it to the menu bar.
        auto *adminMenu = new QMenu(QStringLiteral("&Admin"));
        const QStringList adminUrls = LauncherConfig::instance()->gameConfig.adminUrls();
        for (int i = 0; i < adminUrls.size(); ++i) {
            auto *action = new QAction(adminUrls.at(i), this);
            // The action stores an index, not the address. handleAdminUrl looks the index up again
            // in the configuration and ignores one that is out of range.
            action->setData(i);
            adminMenu->addAction(action);
        }
        // The string-based connect requires handleAdminUrl to be declared as a slot taking a
        // QAction pointer.
        connect(adminMenu, SIGNAL(triggered(QAction*)), this, SLOT(handleAdminUrl(QAction*)));
        addMenuToBar(adminMenu);
        toolBar->show();
    }

    auto *centralWidget = new QWidget(this);
    auto *layout = new QVBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // A one-pixel line without text, so loading shows as a thin red stripe above the tabs.
    m_progressBar->setMaximumHeight(1);
    m_progressBar->setTextVisible(false);
    m_progressBar->setStyleSheet(
        QStringLiteral("QProgressBar {border: 0px } QProgressBar::chunk { background-color: red; }"));
    layout->addWidget(m_progressBar);
    layout->addWidget(m_tabWidget);
    centralWidget->setLayout(layout);
    setCentralWidget(centralWidget);
    m_note = new OverlayNote(centralWidget);

    connect(m_tabWidget, &TabWidget::titleChanged, this, &LauncherWindow::handleWebViewTitleChanged);
    connect(m_tabWidget, &TabWidget::loadProgress, this, &LauncherWindow::handleWebViewLoadProgress);
    connect(m_tabWidget, &TabWidget::urlChanged, this, &LauncherWindow::handleWebViewUrlChanged);
    connect(m_tabWidget, &TabWidget::iconChanged, this, &LauncherWindow::handleWebViewIconChanged);
    connect(m_tabWidget, &TabWidget::webActionEnabledChanged, this,
            &LauncherWindow::handleWebActionEnabledChanged);
    connect(m_tabWidget, &TabWidget::fullScreenRequested, this, &LauncherWindow::handleFullScreenRequested);
    connect(m_tabWidget, &TabWidget::zoomFactorChanged, this, &LauncherWindow::showZoomLevel);
    connect(m_tabWidget, &TabWidget::reloadHeldBack, this, [this](const QString &note) { m_note->showNote(note); });

    // mayQuit guards the last tab. Once that tab has closed, the window closes too.
    m_tabWidget->setLastTabGuard([this] { return mayQuit(); });
    connect(m_tabWidget, &TabWidget::lastTabClosed, this, &QWidget::close);
    // Every tab's page is made with the password manager, which may be null.
    m_tabWidget->setPageFactory([this](QWidget *view) { return createWebPage(view, m_passwordManager); });

    // Logs an empty title once at start, before the first tab reports its own.
    handleWebViewTitleChanged(QString());
    // The first tab is created after the page factory is set, so its page also comes from
    // createWebPage.
    m_tabWidget->createTab(true);

    // Both funnel events go through Tracking::instance(): this one at start, and LauncherClosed
    // only in exitLauncher.
    Tracking::instance()->addFunnelEvent(FunnelStep::LauncherStarted);

    // The developer key counts by its presence alone; its value is never read.
    if (QSettings().contains(SettingsKeys::Developer)) {
        addMenuToBar(createSuperuserMenu());
        toolBar->show();
    }
}

LauncherWindow::~LauncherWindow() = default;

void LauncherWindow::addMenuToBar(QMenu *menu)
{
    menuBar()->addMenu(menu);
    // addMenu() leaves a parentless menu unowned; the menu bar takes it so it goes with the window.
    menu->setParent(menuBar(), menu->windowFlags());
}

// Nine tenths of the primary screen each way. A 1920x1080 screen gives 1728x972.
QSize LauncherWindow::sizeHint() const
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return QSize(qRound(screen.width() * 0.9), qRound(screen.height() * 0.9));
}

std::function<QWebEnginePage *()> LauncherWindow::currentPageFinder()
{
    // The QPointer becomes null when the window is deleted, so the finder then returns null
    // instead of touching a destroyed window. It also returns null when there is no current tab.
    return [window = QPointer<LauncherWindow>(this)]() -> QWebEnginePage * {
        WebView *view = window ? window->currentTab() : nullptr;
        return view ? view->page() : nullptr;
    };
}

void LauncherWindow::loadHomePage()
{
    // An address from the configuration that does not make a valid URL leaves the current page as
    // it is.
    const QUrl url = QUrl::fromUserInput(LauncherConfig::instance()->gameConfig.gameUrl());
    if (url.isValid())
        m_tabWidget->loadInCurrentTab(url, LeaveGameQuestion::Way::Home);
}

WebView *LauncherWindow::currentTab() const
{
    return m_tabWidget->currentWebView();
}

TabWidget *LauncherWindow::tabWidget() const
{
    return m_tabWidget;
}

QMenu *LauncherWindow::createFileMenu()
{
    auto *fileMenu = new QMenu(interfaceText(TextId::FileMenu));
    m_homeAction = new QAction(interfaceText(TextId::Home), this);
    connect(m_homeAction, &QAction::triggered, this, &LauncherWindow::loadHomePage);
    fileMenu->addAction(m_homeAction);

    m_reloadAction = new QAction(interfaceText(TextId::ReloadCurrentPage), this);
    connect(m_reloadAction, &QAction::triggered, this, [this] {
        if (WebView *view = m_tabWidget->currentWebView())
            view->reload();
    });
    fileMenu->addAction(m_reloadAction);

    // Ctrl+Q also where the platform has no standard key for it (Windows).
    auto *quitAction = new QAction(interfaceText(TextId::Quit), this);
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quitAction, &QAction::triggered, this, &QWidget::close);
    fileMenu->addAction(quitAction);
    // Also added to the window, so Ctrl+Q still works while the menu bar is hidden in full screen.
    addAction(quitAction);
    return fileMenu;
}

QMenu *LauncherWindow::createViewMenu()
{
    auto *viewMenu = new QMenu(interfaceText(TextId::ViewMenu));
    m_fullScreenAction = new QAction(interfaceText(TextId::FullScreen), this);
    // Some platforms (a plain X11 desktop) have no standard key for full screen; F11 works everywhere.
    QList<QKeySequence> fullScreenKeys = QKeySequence::keyBindings(QKeySequence::FullScreen);
    if (!fullScreenKeys.contains(QKeySequence(Qt::Key_F11)))
        fullScreenKeys.prepend(QKeySequence(Qt::Key_F11));
    m_fullScreenAction->setShortcuts(fullScreenKeys);
    connect(m_fullScreenAction, &QAction::triggered, this, &LauncherWindow::toggleFullScreen);
    viewMenu->addAction(m_fullScreenAction);
    if (FlashPlayerFiles::isAvailable()) {
        auto *fitAction = new QAction(interfaceText(TextId::FitGameToWindow), this);
        fitAction->setCheckable(true);
        // Starts from the stored choice. Toggling stores the new choice and applies it to every
        // open tab.
        fitAction->setChecked(FlashPlayerScript::fitsToWindow());
        connect(fitAction, &QAction::toggled, this, &LauncherWindow::setFitGameToWindow);
        viewMenu->addAction(fitAction);
    }
    // The menu bar is hidden in full screen; actions of the window itself keep their keys there.
    addAction(m_fullScreenAction);

    // Esc ends only a full screen that a page asked for, as browsers do; in the player's own the
    // key belongs to the game (its menus), and F11 ends it.
    m_leaveFullScreenAction = new QAction(interfaceText(TextId::LeavePageFullScreen), this);
    m_leaveFullScreenAction->setShortcut(QKeySequence(Qt::Key_Escape));
    m_leaveFullScreenAction->setEnabled(false);
    connect(m_leaveFullScreenAction, &QAction::triggered, this, &LauncherWindow::leavePageFullScreen);
    addAction(m_leaveFullScreenAction);

    viewMenu->addSeparator();
    m_zoomInAction = new QAction(interfaceText(TextId::ZoomIn), this);
    // Ctrl+= as well as Ctrl+Plus, since on many keyboard layouts plus needs Shift on the = key.
    m_zoomInAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(m_zoomInAction, &QAction::triggered, m_tabWidget, &TabWidget::zoomIn);
    viewMenu->addAction(m_zoomInAction);

    m_zoomOutAction = new QAction(interfaceText(TextId::ZoomOut), this);
    m_zoomOutAction->setShortcut(QKeySequence::ZoomOut);
    connect(m_zoomOutAction, &QAction::triggered, m_tabWidget, &TabWidget::zoomOut);
    viewMenu->addAction(m_zoomOutAction);

    m_resetZoomAction = new QAction(interfaceText(TextId::ActualSize), this);
    m_resetZoomAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(m_resetZoomAction, &QAction::triggered, m_tabWidget, &TabWidget::resetZoom);
    viewMenu->addAction(m_resetZoomAction);
    // Added to the window, so the zoom keys keep working while the menu bar is hidden.
    addActions({m_zoomInAction, m_zoomOutAction, m_resetZoomAction});
    viewMenu->addSeparator();

    m_muteAction = new QAction(interfaceText(TextId::Mute), this);
    m_muteAction->setCheckable(true);
    m_muteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // Read once at start. setMuted stores true or removes the key, so an absent key means the
    // default.
    m_muteAction->setChecked(QSettings().value(SettingsKeys::Muted, SettingsKeys::MutedDefault).toBool());
    // Applied directly and before the toggled connection, so at start no note appears and no
    // setting is written.
    m_tabWidget->setAudioMuted(m_muteAction->isChecked());
    showMutedState(m_muteAction->isChecked());
    connect(m_muteAction, &QAction::toggled, this, &LauncherWindow::setMuted);
    viewMenu->addAction(m_muteAction);
    addAction(m_muteAction);
    viewMenu->addSeparator();

    m_minimizeAction = new QAction(interfaceText(TextId::Minimize), this);
    // As the window manager's own button does: a maximized window comes back maximized.
    connect(m_minimizeAction, &QAction::triggered, this,
            [this] { setWindowState(windowState() | Qt::WindowMinimized); });
    viewMenu->addAction(m_minimizeAction);
    return viewMenu;
}

QMenu *LauncherWindow::createSettingsMenu()
{
    auto *settingsMenu = new QMenu(interfaceText(TextId::SettingsMenu));
    auto *credentialsAction = new QAction(interfaceText(TextId::MyCredentials), this);
    connect(credentialsAction, &QAction::triggered, this, &LauncherWindow::handleShowPasswordManager);
    settingsMenu->addAction(credentialsAction);

    auto *primaryPasswordAction = new QAction(interfaceText(TextId::PrimaryPasswordMenu), this);
    connect(primaryPasswordAction, &QAction::triggered, this, [this] {
        if (m_passwordManager)
            m_passwordManager->showPrimaryPasswordSettings();
    });
    settingsMenu->addAction(primaryPasswordAction);

    m_clearCacheAction = new QAction(interfaceText(TextId::ClearCache), this);
    connect(m_clearCacheAction, &QAction::triggered, this, [this] {
        // Only the HTTP cache is cleared; cookies and local storage stay.
        LauncherProfile::profile()->clearHttpCache();
        // Shown modally on the stack, and the handler returns only when the box is dismissed.
        QMessageBox box(this);
        box.setText(interfaceText(TextId::CacheCleared));
        prepareDialog(&box, interfaceText(TextId::ClearCache));
        box.exec();
    });
    settingsMenu->addAction(m_clearCacheAction);
    settingsMenu->addAction(new UsageStatisticsAction(Tracking::instance(), this));
    return settingsMenu;
}

QMenu *LauncherWindow::createAboutMenu()
{
    auto *aboutMenu = new QMenu(QStringLiteral("&?"));
    const GameConfig &config = LauncherConfig::instance()->gameConfig;
    // The entry shows the game name, a space and the version from the configuration.
    auto *aboutAction = new QAction(config.gameName() + QLatin1Char(' ') + config.version(), this);
    connect(aboutAction, &QAction::triggered, this, &LauncherWindow::showAbout);
    aboutMenu->addAction(aboutAction);
    aboutMenu->addSeparator();
    auto *shortcutsAction = new QAction(interfaceText(TextId::KeyboardShortcuts), this);
    connect(shortcutsAction, &QAction::triggered, this, &LauncherWindow::showKeyboardShortcuts);
    aboutMenu->addAction(shortcutsAction);
    return aboutMenu;
}

void LauncherWindow::showAbout()
{
    // Opened window-modal and deleted on close. Each click builds a new box, so it shows the
    // current tracking state.
    auto *about = new AboutDialog(m_passwordManager, Tracking::instance(), this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

QMenu *LauncherWindow::createSuperuserMenu()
{
    auto *superuserMenu = new QMenu(QStringLiteral("&Superuser"));
    // An entry with no handler that only shows the locale file name: the game name in lower case,
    // an underscore and the system locale name, e.g. "game_de_DE".
    superuserMenu->addAction(new QAction(QStringLiteral("Locale file: ") + gameName().toLower()
                                             + QLatin1Char('_') + QLocale::system().name(),
                                         this));
    superuserMenu->addSeparator();

    auto *betaMenu = new QMenu(QStringLiteral("beta"));
    const QStringList betaUrls = LauncherConfig::instance()->gameConfig.betaUrls();
    for (int i = 0; i < betaUrls.size(); ++i) {
        auto *action = new QAction(betaUrls.at(i), this);
        // Like the admin menu, the action stores an index, which handleBetaUrl checks against the
        // current list.
        action->setData(i);
        betaMenu->addAction(action);
    }
    connect(betaMenu, SIGNAL(triggered(QAction*)), this, SLOT(handleBetaUrl(QAction*)));
    superuserMenu->addMenu(betaMenu);
    betaMenu->setParent(superuserMenu, betaMenu->windowFlags());
    return superuserMenu;
}

QMenu *LauncherWindow::createServerMenu()
{
    auto *serverMenu = new QMenu(QStringLiteral("URL"));
    for (const auto &server : serverTable()) {
        const QString name = QString::fromStdString(server.first);
        const QString host = QString::fromStdString(server.second);
        auto *action = new QAction(name, this);
        // The host is captured by value, so each action loads its own server. The action is the
        // context object, so the connection goes with it.
        connect(action, &QAction::triggered, action, [this, host] {
            const QUrl url = QUrl::fromUserInput(host);
            if (url.isValid())
                m_tabWidget->setUrl(url);
        });
        serverMenu->addAction(action);
    }
    return serverMenu;
}

QToolBar *LauncherWindow::createToolBar()
{
    auto *navigationBar = new QToolBar(tr("Navigation"));
    navigationBar->setMovable(false);
    // Neither moved nor hidden from a context menu, so only the code decides whether the toolbar
    // is visible.
    navigationBar->toggleViewAction()->setEnabled(false);

    auto *historyBackAction = new QAction(this);
    historyBackAction->setShortcuts(backShortcuts(QKeySequence::keyBindings(QKeySequence::Back)));
    historyBackAction->setIconVisibleInMenu(false);
    historyBackAction->setIcon(QIcon(QStringLiteral(":/launcher/icons/go-previous.png")));
    historyBackAction->setToolTip(tr("Go back in history"));
    connect(historyBackAction, &QAction::triggered, this, [this] {
        // Back and forward are passed to the tab widget, which sends them to the current page.
        m_tabWidget->triggerWebPageAction(QWebEnginePage::Back);
    });
    navigationBar->addAction(historyBackAction);

    auto *historyForwardAction = new QAction(this);
    historyForwardAction->setShortcuts(forwardShortcuts(QKeySequence::keyBindings(QKeySequence::Forward)));
    historyForwardAction->setIconVisibleInMenu(false);
    historyForwardAction->setIcon(QIcon(QStringLiteral(":/launcher/icons/go-next.png")));
    historyForwardAction->setToolTip(tr("Go forward in history"));
    connect(historyForwardAction, &QAction::triggered, this, [this] {
        m_tabWidget->triggerWebPageAction(QWebEnginePage::Forward);
    });
    navigationBar->addAction(historyForwardAction);

    // The toolbar is hidden for players, and an action of a hidden toolbar has no active keys.
    addActions({historyBackAction, historyForwardAction});

    m_urlLineEdit = new QLineEdit(this);
    navigationBar->addWidget(m_urlLineEdit);
    return navigationBar;
}

void LauncherWindow::setMuted(bool muted)
{
    showMutedState(muted);
    // The sound note stays up as long as the zoom note.
    m_note->showNote(interfaceText(muted ? TextId::SoundOff : TextId::SoundOn), kZoomNoteMs);
    m_tabWidget->setAudioMuted(muted);
    // Popups of the window's pages and of their popups.
    for (WebPopupWindow *popup : findChildren<WebPopupWindow *>())
        popup->webView()->page()->setAudioMuted(muted);
    QSettings settings;
    // Only true is stored. Unmuting removes the key, so the default applies again.
    if (muted)
        settings.setValue(SettingsKeys::Muted, true);
    else
        settings.remove(SettingsKeys::Muted);
}

void LauncherWindow::setFitGameToWindow(bool fit)
{
    QSettings settings;
    // The opposite of the mute key: only false is stored, and fitting removes the key.
    if (fit)
        settings.remove(SettingsKeys::FitGameToWindow);
    else
        settings.setValue(SettingsKeys::FitGameToWindow, false);
    for (int i = 0; i < m_tabWidget->count(); ++i) {
        // Tabs without a web view are skipped.
        if (WebView *view = m_tabWidget->webView(i))
            refreshFitGameToWindow(view->page());
    }
}

void LauncherWindow::showMutedState(bool muted)
{
    // The window's title is the application's name, and says so while the sound is off.
    const QString name = QGuiApplication::applicationDisplayName();
    setWindowTitle(muted ? interfaceText(TextId::MutedWindowTitle).arg(name) : name);
}

void LauncherWindow::showNote(const QString &text, int visibleMs)
{
    m_note->showNote(text, visibleMs);
}

void LauncherWindow::showZoomLevel(qreal factor)
{
    // The factor is shown as a rounded percentage; 1.25 shows as 125.
    m_note->showNote(interfaceText(TextId::ZoomLevelNote).arg(qRound(factor * 100)), kZoomNoteMs);
}

void LauncherWindow::showKeyboardShortcuts()
{
    // What the menus offer, then the window's own keys (also those of the hidden toolbar), then
    // the page's; each is listed where it comes first.
    QList<QAction *> actions;
    for (QAction *menuAction : menuBar()->actions()) {
        if (QMenu *menu = menuAction->menu())
            actions += menu->actions();
    }
    actions += this->actions();
    if (WebView *view = currentTab())
        actions += view->reloadShortcutAction();
    const QString wheel = interfaceText(TextId::CtrlMouseWheel);
    // Modal on the stack. The dialog reads the actions' keys as it is built, so it shows the keys
    // as they are now.
    KeyboardShortcutsDialog dialog(actions, {{wheel, interfaceText(TextId::ZoomInOrOut)}}, this);
    dialog.exec();
}

void LauncherWindow::toggleFullScreen()
{
    if (m_fullScreenMode->isActive()) {
        leaveFullScreen();
        return;
    }
    // Set before entering, so a page's later leaving of its own full screen does not end the
    // player's.
    m_playerFullScreen = true;
    m_fullScreenMode->enter();
    m_note->showNote(interfaceText(TextId::FullScreenHint));
}

void LauncherWindow::leaveFullScreen()
{
    m_leaveFullScreenAction->setEnabled(false);
    // Also tells a page that shows an element in full screen to leave it.
    m_fullScreenMode->leave();
}

void LauncherWindow::leavePageFullScreen()
{
    // Without the player's full screen, the window is full screen only for the page, so Esc ends
    // both.
    if (!m_playerFullScreen) {
        leaveFullScreen();
        return;
    }
    // The page leaves its element's full screen; the window stays in the player's own.
    m_leaveFullScreenAction->setEnabled(false);
    m_tabWidget->exitPageFullScreen();
}

void LauncherWindow::handleFullScreenRequested(QWebEngineFullScreenRequest request)
{
    // Every request is accepted; the window follows the page both into and out of full screen.
    request.accept();
    if (request.toggleOn()) {
        m_leaveFullScreenAction->setEnabled(true);
        // enter does nothing when the player's full screen is already on. A page going full screen
        // inside it only enables the Esc action.
        m_fullScreenMode->enter();
    } else {
        m_leaveFullScreenAction->setEnabled(false);
        // If the player started full screen, the page's leaving keeps the window full screen.
        if (!m_playerFullScreen)
            leaveFullScreen();
    }
}

void LauncherWindow::handleShowPasswordManager()
{
    if (m_passwordManager)
        m_passwordManager->showPasswordWindow();
}

void LauncherWindow::handleWebViewLoadProgress(int progress)
{
    // A finished load empties the line instead of leaving it full.
    m_progressBar->setValue(progress < 100 ? progress : 0);
}

void LauncherWindow::handleWebViewTitleChanged(const QString &title)
{
    qInfo().noquote() << QStringLiteral("Title changed to: %1").arg(title);
}

void LauncherWindow::handleWebViewUrlChanged(const QUrl &url)
{
    if (url.scheme() == QLatin1String("data")) {
        // A data: address holds its whole page (the launcher's page for an unreachable site is one):
        // the log names what failed instead.
        const OfflineRecovery *recovery = currentTab() ? currentTab()->findChild<OfflineRecovery *>() : nullptr;
        if (recovery && recovery->isShowingErrorPage()) {
            qInfo().noquote() << QStringLiteral("URL changed to: the launcher's page for the unreachable %1")
                                     .arg(recovery->failedUrl().toDisplayString(QUrl::RemoveUserInfo));
        } else {
            qInfo().noquote() << QStringLiteral("URL changed to: a data: address of %1 characters")
                                     .arg(url.toEncoded().size());
        }
    } else {
        // Without a user name (or password) an address may carry.
        qInfo().noquote() << QStringLiteral("URL changed to: %1").arg(url.toDisplayString(QUrl::RemoveUserInfo));
    }

    // The password manager hears of every address change, data: addresses included.
    if (m_passwordManager)
        m_passwordManager->pageAddressChanged(url);
}

void LauncherWindow::handleWebViewIconChanged(const QIcon &)
{
}

void LauncherWindow::handleWebActionEnabledChanged(QWebEnginePage::WebAction action, bool)
{
    // Back, Forward, Stop and Reload are accepted silently. Any other action logs a warning.
    switch (action) {
    case QWebEnginePage::Back:
    case QWebEnginePage::Forward:
    case QWebEnginePage::Stop:
    case QWebEnginePage::Reload:
        break;
    default:
        qWarning("Unhandled webActionChanged signal");
        break;
    }
}

void LauncherWindow::exitLauncher()
{
    // The flag makes the closing funnel event and the tracking shutdown happen once, however often
    // this is called.
    if (m_exitRequested)
        return;
    m_exitRequested = true;
    qDebug("exit launcher...");
    Tracking::instance()->addFunnelEvent(FunnelStep::LauncherClosed);
    Tracking::instance()->shutdown();
}

void LauncherWindow::handleAdminUrl(QAction *action)
{
    const int index = action->data().toInt();
    const QStringList adminUrls = LauncherConfig::instance()->gameConfig.adminUrls();
    if (index < 0 || index >= adminUrls.size())
        return;
    m_tabWidget->createTab(true);
    // Taken as written, without fromUserInput, so the configured admin address has to be a
    // complete URL. It opens in a new tab, while a beta address replaces the current page.
    m_tabWidget->setUrl(QUrl(adminUrls.at(index)));
}

void LauncherWindow::handleBetaUrl(QAction *action)
{
    const int index = action->data().toInt();
    const QStringList betaUrls = LauncherConfig::instance()->gameConfig.betaUrls();
    if (index < 0 || index >= betaUrls.size())
        return;
    const QUrl url = QUrl::fromUserInput(betaUrls.at(index));
    if (url.isValid())
        m_tabWidget->setUrl(url);
}

bool LauncherWindow::mayQuit()
{
    // The question answers no by itself while another one is open.
    return !m_tabWidget->hasRunningGame() || LeaveGameQuestion::ask(this, LeaveGameQuestion::Way::Quit);
}

void LauncherWindow::closeEvent(QCloseEvent *event)
{
    // Once the exit is under way, a further close event asks nothing and saves nothing again.
    if (m_exitRequested)
        return;
    if (!mayQuit()) {
        event->ignore();
        return;
    }
    // In full screen, the state before it is saved: maximized if the window was maximized when
    // full screen began.
    WindowPlacement::save(this, m_fullScreenMode->isActive() ? m_fullScreenMode->wasMaximized() : isMaximized());
    // Queued before the deferred delete, so it runs while the window still exists.
    QMetaObject::invokeMethod(this, "exitLauncher", Qt::QueuedConnection);
    event->accept();
    deleteLater();
}
