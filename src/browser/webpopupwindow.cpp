// PLACEHOLDER: only here so that the core library links while this file is being written.
// Replace this whole file with the real implementation.
#include "browser/webpopupwindow.h"
#include "browser/webview.h"
WebPopupWindow::WebPopupWindow(QWebEngineProfile *) : QWidget(nullptr), m_view(new WebView(this)) {}
void WebPopupWindow::handleGeometryChangeRequested(const QRect &) {}
void WebPopupWindow::onUrlChanged(const QUrl &) {}
