#pragma once

#include <QWidget>

class QWebEngineProfile;
class WebView;

// Top-level window for a page's script-opened dialog window. It belongs to the window whose page
// opened it: when that window goes, so does the popup, and a popup never keeps the launcher running.
class WebPopupWindow : public QWidget
{
    Q_OBJECT
public:
    explicit WebPopupWindow(QWebEngineProfile *profile, QWidget *opener = nullptr);
    WebView *webView() const { return m_view; }

    // Opens a popup for a page's dialog window, owned by the window that shows the opening view;
    // it is muted when the opener is.
    static WebView *openFor(WebView *opener);

private slots:
    void handleGeometryChangeRequested(const QRect &newGeometry);
    void onUrlChanged(const QUrl &url);

private:
    WebView *m_view;
};
