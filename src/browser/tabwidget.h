#pragma once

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

    explicit TabWidget(QWidget *parent = nullptr);

    // Without a factory, tabs get plain pages on the default profile.
    void setPageFactory(PageFactory factory) { m_pageFactory = std::move(factory); }

    WebView *currentWebView() const;
    WebView *webView(int index) const;

signals:
    void linkHovered(const QString &link);
    void loadProgress(int progress);
    void titleChanged(const QString &title);
    void urlChanged(const QUrl &url);
    void iconChanged(const QIcon &icon);
    void webActionEnabledChanged(QWebEnginePage::WebAction action, bool enabled);
    // The last tab was closed; the window that holds the tabs closes itself.
    void lastTabClosed();
    // A game-site page asks to enter full screen, or any page to leave it; the receiver answers.
    // Requests of other pages to enter are refused before they get here.
    void fullScreenRequested(QWebEngineFullScreenRequest request);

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
    // Asks every page that shows an element in full screen to leave it.
    void exitPageFullScreen();

private slots:
    void handleCurrentChanged(int index);

public slots:
    void cloneTab(int index);
    void closeOtherTabs(int index);
    void reloadAllTabs();
    void reloadTab(int index);

private:
    void setupView(WebView *view);

    void storeZoomFactor(qreal factor);

    PageFactory m_pageFactory;
};
