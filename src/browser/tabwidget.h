#pragma once

#include <QIcon>
#include <QTabWidget>
#include <QUrl>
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

public slots:
    void setUrl(const QUrl &url);
    void triggerWebPageAction(QWebEnginePage::WebAction action);
    WebView *createTab(bool makeCurrent = true);
    void closeTab(int index);
    void nextTab();
    void previousTab();
    void zoomIn();
    void zoomOut();

private slots:
    void handleCurrentChanged(int index);

public slots:
    void cloneTab(int index);
    void closeOtherTabs(int index);
    void reloadAllTabs();
    void reloadTab(int index);

private:
    void setupView(WebView *view);

    PageFactory m_pageFactory;
};
