#pragma once

#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

class QAction;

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
    // The Refresh shortcut; attached to the view except on the game's map and game pages.
    QAction *reloadShortcutAction() const { return m_reloadAction; }

signals:
    void webActionEnabledChanged(QWebEnginePage::WebAction action, bool enabled);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType type) override;

private slots:
    void onPageActionChanged();

private:
    // The context menu's entries, in their order.
    static constexpr QWebEnginePage::WebAction ContextMenuActions[] = {
        QWebEnginePage::Forward, QWebEnginePage::Back, QWebEnginePage::Reload,
        QWebEnginePage::Stop,    QWebEnginePage::Copy, QWebEnginePage::Paste};

    void handleRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
    void addPageAction(QMenu *menu, QWebEnginePage::WebAction webAction);

    int m_loadProgress = 0;
    QAction *m_reloadAction = nullptr;
    WindowHandler m_newTabHandler;
    WindowHandler m_popupHandler;
};
