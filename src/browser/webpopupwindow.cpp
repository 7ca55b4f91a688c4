#include "browser/webpopupwindow.h"

#include "browser/webpage.h"
#include "browser/webview.h"
#include "siterules/urlinterceptor.h"

#include <QVBoxLayout>
#include <QWebEngineScriptCollection>

WebPopupWindow::WebPopupWindow(QWebEngineProfile *profile, QWidget *opener)
    : QWidget(opener, Qt::Window)
    , m_view(new WebView(this))
{
    setAttribute(Qt::WA_DeleteOnClose, true);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    setLayout(layout);
    layout->addWidget(m_view);

    // On the opener's profile (same cookies), with the opener's scripts (openFor), but no web channel.
    m_view->setPage(new WebPage(profile, m_view));
    m_view->setPopupHandler([this] { return openFor(m_view); });
    m_view->setFocus(Qt::OtherFocusReason);

    connect(m_view, &QWebEngineView::titleChanged, this, &QWidget::setWindowTitle);
    connect(m_view->page(), &QWebEnginePage::geometryChangeRequested, this,
            &WebPopupWindow::handleGeometryChangeRequested);
    connect(m_view->page(), &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    connect(m_view, &QWebEngineView::urlChanged, this, &WebPopupWindow::onUrlChanged);
}

WebView *WebPopupWindow::openFor(WebView *opener)
{
    auto *popup = new WebPopupWindow(opener->page()->profile(), opener->window());
    popup->webView()->page()->scripts().insert(opener->page()->scripts().toList());
    popup->webView()->page()->setAudioMuted(opener->page()->isAudioMuted());
    return popup->webView();
}

void WebPopupWindow::handleGeometryChangeRequested(const QRect &newGeometry)
{
    m_view->setMinimumSize(newGeometry.width(), newGeometry.height());
    move(newGeometry.topLeft() - m_view->pos());
    // The smallest size the layout allows is the view's new minimum; activate the layout first so
    // that a smaller request than the last one shrinks the window instead of keeping the old minimum.
    layout()->activate();
    resize(0, 0);
    show();
}

void WebPopupWindow::onUrlChanged(const QUrl &url)
{
    if (URLInterceptor::VXRequestInterceptor::isExternalUrl(url))
        close();
}
