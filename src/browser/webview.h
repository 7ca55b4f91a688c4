#pragma once

#include "browser/leavegamequestion.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

class QAction;
class StoppedPageNote;

// The browser widget of one tab.
class WebView : public QWebEngineView
{
    Q_OBJECT
public:
    // Opens a new tab, or a popup window, for the page's new-window request and returns its view.
    using WindowHandler = std::function<WebView *()>;

    explicit WebView(QWidget *parent = nullptr);

    // A view without a handler refuses such requests (a popup window has no tabs).
    void setNewTabHandler(WindowHandler handler) { m_newTabHandler = std::move(handler); }
    void setPopupHandler(WindowHandler handler) { m_popupHandler = std::move(handler); }

    int loadProgress() const { return m_loadProgress; }
    bool isWebActionEnabled(QWebEnginePage::WebAction action) const;
    // The game's map or game page is shown and still runs, where a reload or quitting would drop
    // the game.
    bool showsRunningGame() const;
    // True when nothing runs here that the way of leaving would end, or the player chose to leave.
    bool mayLeaveGame(LeaveGameQuestion::Way way);
    // The Refresh shortcut. On the game's map and game page it first only says that a reload is
    // off during the game (reloadHeldBack); pressed again while that shows, it asks.
    QAction *reloadShortcutAction() const { return m_reloadAction; }
    static constexpr int HeldReloadMs = 4000;

signals:
    void webActionEnabledChanged(QWebEnginePage::WebAction action, bool enabled);
    // The engine zoomed the page on Ctrl+wheel, which it does by itself when the page lets the
    // wheel pass; the factor it set.
    void wheelZoomed(qreal factor);
    // The Refresh key was held back on a running game; the note that says so.
    void reloadHeldBack(const QString &note);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType type) override;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    void showEvent(QShowEvent *event) override;
#endif

private slots:
    void onPageActionChanged();

private:
    // The engine zooms a few milliseconds after the wheel event, once the page has let it pass.
    static constexpr int WheelZoomPollMs = 20;
    static constexpr int WheelZoomWatchMs = 600;

    // The context menu's entries, in their order.
    static constexpr QWebEnginePage::WebAction ContextMenuActions[] = {
        QWebEnginePage::Forward, QWebEnginePage::Back, QWebEnginePage::Reload,
        QWebEnginePage::Stop,    QWebEnginePage::Copy, QWebEnginePage::Paste};

    void reloadFromKey();
    void handleRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    void discardCrashedContents();
#endif
    void watchWheelZoom();
    void checkWheelZoom();
    void addPageAction(QMenu *menu, QWebEnginePage::WebAction webAction);

    int m_loadProgress = 0;
    // The engine does not say when it zooms: after a Ctrl+wheel the view looks for a moment.
    QTimer m_wheelZoomWatch;
    QElapsedTimer m_sinceWheel;
    qreal m_zoomBeforeWheel = 1.0;
    QAction *m_reloadAction = nullptr;
    QTimer m_heldReload;
    StoppedPageNote *m_stoppedNote = nullptr;
    WindowHandler m_newTabHandler;
    WindowHandler m_popupHandler;
};
