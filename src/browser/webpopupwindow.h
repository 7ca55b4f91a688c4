#pragma once

#include <QWidget>

class QWebEngineProfile;
class WebView;

// Top-level window for a page's script-opened dialog window.
class WebPopupWindow : public QWidget
{
    Q_OBJECT
public:
    explicit WebPopupWindow(QWebEngineProfile *profile);
    WebView *view() const { return m_view; }

private slots:
    void handleGeometryChangeRequested(const QRect &newGeometry);
    void onUrlChanged(const QUrl &url);

private:
    WebView *m_view;
};
