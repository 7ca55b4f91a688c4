#pragma once

#include <QMainWindow>
#include <QWebEnginePage>
#include <functional>

class PasswordManager;
class QAction;
class QLineEdit;
class QMenu;
class QProgressBar;
class QToolBar;
class FullScreenMode;
class OverlayNote;
class QWebEngineFullScreenRequest;
class TabWidget;
class WebView;

// The launcher's main window: a one-pixel progress line above the tab container, the menus and
// the (mostly hidden) navigation toolbar.
class LauncherWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The password manager answers the pages' bridges and the credential menu entries; without them
    // pages get nothing and those entries do nothing.
    explicit LauncherWindow(PasswordManager *passwordManager = nullptr, QWidget *parent = nullptr,
                            Qt::WindowFlags flags = Qt::WindowFlags());
    ~LauncherWindow() override;

    QSize sizeHint() const override;
    // Loads GameURL into the current tab when it converts to a valid URL.
    void loadHomePage();
    WebView *currentTab() const;
    TabWidget *tabWidget() const;
    // Finds the current tab's page whenever it is called; null once the window is gone.
    std::function<QWebEnginePage *()> currentPageFinder();

public slots:
    void handleShowPasswordManager();
    void handleWebViewLoadProgress(int progress);
    void handleWebViewTitleChanged(const QString &title);
    void handleWebViewUrlChanged(const QUrl &url);
    void handleWebViewIconChanged(const QIcon &icon);
    void handleWebActionEnabledChanged(QWebEnginePage::WebAction action, bool enabled);
    void exitLauncher();
    void handleAdminUrl(QAction *action);
    void handleBetaUrl(QAction *action);
    // The "?" menu's entry: the About box, with the diagnostics to copy.
    void showAbout();
    // A note over the page that fades after visibleMs; it replaces the one shown.
    void showNote(const QString &text, int visibleMs);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void addMenuToBar(QMenu *menu);
    QMenu *createFileMenu();
    QMenu *createViewMenu();
    QMenu *createSettingsMenu();
    QMenu *createAboutMenu();
    QMenu *createSuperuserMenu();
    QMenu *createServerMenu();
    QToolBar *createToolBar();
    // Whether the window may close: at once, unless the game runs in a tab; then the player is
    // asked, and staying is the default.
    bool mayQuit();
    void setMuted(bool muted);
    void showZoomLevel(qreal factor);
    void showMutedState(bool muted);
    void setFitGameToWindow(bool fit);
    void showKeyboardShortcuts();
    void toggleFullScreen();
    void leaveFullScreen();
    void leavePageFullScreen();
    void handleFullScreenRequested(QWebEngineFullScreenRequest request);

    bool m_exitRequested = false;
    PasswordManager *m_passwordManager = nullptr;
    TabWidget *m_tabWidget = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLineEdit *m_urlLineEdit = nullptr;
    QAction *m_fullScreenAction = nullptr;
    QAction *m_leaveFullScreenAction = nullptr;
    QAction *m_resetZoomAction = nullptr;
    QAction *m_muteAction = nullptr;
    FullScreenMode *m_fullScreenMode = nullptr;
    // How full screen ends, the zoom level just set, a new version of the launcher.
    OverlayNote *m_note = nullptr;
    // The full screen that is on was asked for by the player (F11, View > Full Screen), not only
    // by a page; Esc then leaves it to the page.
    bool m_playerFullScreen = false;
    QAction *m_zoomInAction = nullptr;
    QAction *m_zoomOutAction = nullptr;
    QAction *m_minimizeAction = nullptr;
    QAction *m_homeAction = nullptr;
    QAction *m_reloadAction = nullptr;
    QAction *m_clearCacheAction = nullptr;
};
