#pragma once

#include "browser/leavegamequestion.h"

#include <QIcon>
#include <QTabWidget>
#include <QUrl>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <functional>

class WebView;

// The main window's tabs; re-emits the current tab's state as its own signals.
class TabWidget : public QTabWidget
{
    Q_OBJECT
public:
    // Makes the page of a new tab's view (the view is the page's parent).
    using PageFactory = std::function<QWebEnginePage *(QWidget *view)>;
    // Says whether the last tab may close, which closes the window too.
    using LastTabGuard = std::function<bool()>;

    // The zoom stays within what the engine draws (25 % to 500 %).
    static constexpr qreal MinimumZoomFactor = 0.25;
    static constexpr qreal MaximumZoomFactor = 5.0;

    explicit TabWidget(QWidget *parent = nullptr);

    // Without a factory, tabs get plain pages on the default profile.
    void setPageFactory(PageFactory factory) { m_pageFactory = std::move(factory); }
    // Without a guard, the last tab closes at once.
    void setLastTabGuard(LastTabGuard guard) { m_lastTabGuard = std::move(guard); }

    WebView *currentWebView() const;
    WebView *webView(int index) const;
    // Some tab shows the game's map or game page, still running (see WebView::showsRunningGame).
    bool hasRunningGame() const;
    bool isAudioMuted() const { return m_audioMuted; }

signals:
    void linkHovered(const QString &link);
    void loadProgress(int progress);
    void titleChanged(const QString &title);
    void urlChanged(const QUrl &url);
    void iconChanged(const QIcon &icon);
    void webActionEnabledChanged(QWebEnginePage::WebAction action, bool enabled);
    // The last tab was closed (its guard allowed it); the window that holds the tabs closes itself.
    void lastTabClosed();
    // The player changed the zoom of every tab (zoom keys, Ctrl+wheel); the current tab's factor.
    void zoomFactorChanged(qreal factor);
    // A game-site page asks to enter full screen, or any page to leave it; the receiver answers.
    // Requests of other pages to enter are refused before they get here.
    void fullScreenRequested(QWebEngineFullScreenRequest request);
    // The current tab held back its Refresh key on a running game; the note that says so.
    void reloadHeldBack(const QString &note);

public:
    // Loads the address in the current tab; a running game there is left only if the player says
    // so when asked.
    void loadInCurrentTab(const QUrl &url, LeaveGameQuestion::Way way);

public slots:
    void setUrl(const QUrl &url);
    void triggerWebPageAction(QWebEnginePage::WebAction action);
    WebView *createTab(bool makeCurrent = true);
    void closeTab(int index);
    void nextTab();
    void previousTab();
    void zoomIn();
    void zoomOut();
    // Every tab back to 100 %.
    void resetZoom();
    // Every tab's sound, and that of the tabs opened later.
    void setAudioMuted(bool muted);
    // Asks every page that shows an element in full screen to leave it.
    void exitPageFullScreen();

private slots:
    void handleCurrentChanged(int index);

public slots:
    void cloneTab(int index);
    void closeOtherTabs(int index);
    void reloadAllTabs();

protected:
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    void setupView(WebView *view);

    void zoomBy(qreal step);
    // Every tab at the factor that the engine's Ctrl+wheel zoom gave one of them.
    void followWheelZoom(qreal factor);
    void storeZoomFactor(qreal factor);

    PageFactory m_pageFactory;
    LastTabGuard m_lastTabGuard;
    bool m_audioMuted = false;
};
