// PLACEHOLDER: only here so that the core library links while this file is being written.
// Replace this whole file with the real implementation.
#include "browser/webview.h"
WebView::WebView(QWidget *parent) : QWebEngineView(parent) {}
bool WebView::isWebActionEnabled(QWebEnginePage::WebAction) const { return false; }
void WebView::contextMenuEvent(QContextMenuEvent *) {}
QWebEngineView *WebView::createWindow(QWebEnginePage::WebWindowType) { return nullptr; }
