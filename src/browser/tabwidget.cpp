// PLACEHOLDER: only here so that the core library links while this file is being written.
// Replace this whole file with the real implementation.
#include "browser/tabwidget.h"
#include "browser/webview.h"
TabWidget::TabWidget(QWidget *parent) : QTabWidget(parent) {}
WebView *TabWidget::currentWebView() const { return nullptr; }
WebView *TabWidget::webView(int) const { return nullptr; }
void TabWidget::setUrl(const QUrl &) {}
void TabWidget::triggerWebPageAction(QWebEnginePage::WebAction) {}
WebView *TabWidget::createTab(bool) { return nullptr; }
void TabWidget::closeTab(int) {}
void TabWidget::nextTab() {}
void TabWidget::previousTab() {}
void TabWidget::zoomIn() {}
void TabWidget::zoomOut() {}
void TabWidget::handleCurrentChanged(int) {}
void TabWidget::cloneTab(int) {}
void TabWidget::closeOtherTabs(int) {}
void TabWidget::reloadAllTabs() {}
void TabWidget::reloadTab(int) {}
void TabWidget::setupView(WebView *) {}
