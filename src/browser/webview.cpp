#include "browser/webview.h"

#include "browser/dialogs.h"
#include "browser/stoppedpagenote.h"
#include "browser/webpage.h"
#include "config/settingskeys.h"
#include "platform/systembrowser.h"
#include "siterules/gamesite.h"
#include "siterules/urlinterceptor.h"
#include "texts/interfacetext.h"

#include <QAction>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QDebug>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSettings>
#include <QTimer>
#include <QWheelEvent>

WebView::WebView(QWidget *parent)
    : QWebEngineView(parent)
{
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Dropping files onto the page is a developer feature.
    setAcceptDrops(QSettings().contains(SettingsKeys::Developer));

    connect(this, &QWebEngineView::loadProgress, this, [this](int progress) {
        m_loadProgress = progress;
    });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (!ok)
            m_loadProgress = 0;
    });

    m_reloadAction = new QAction(interfaceText(TextId::ReloadOutsideGame), this);
    m_reloadAction->setShortcut(QKeySequence::Refresh);
    connect(m_reloadAction, &QAction::triggered, this, &WebView::reloadFromKey);
    addAction(m_reloadAction);
    m_heldReload.setSingleShot(true);
    m_heldReload.setInterval(HeldReloadMs);
    m_wheelZoomWatch.setInterval(WheelZoomPollMs);
    connect(&m_wheelZoomWatch, &QTimer::timeout, this, &WebView::checkWheelZoom);

    // The engine is still inside its report of the dead process: the page is handled, and the
    // player asked, once the report is over.
    connect(this, &QWebEngineView::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                QTimer::singleShot(0, this, [this, status, exitCode] { handleRenderProcessTerminated(status, exitCode); });
            });
}

bool WebView::showsRunningGame() const
{
    if (const auto *webPage = qobject_cast<const WebPage *>(page()))
        return webPage->showsRunningGame();
    return isRunningGamePage(url());
}

bool WebView::mayLeaveGame(LeaveGameQuestion::Way way)
{
    if (auto *webPage = qobject_cast<WebPage *>(page()))
        return webPage->mayLeaveGame(way);
    return !showsRunningGame() || LeaveGameQuestion::ask(this, way);
}

void WebView::reloadFromKey()
{
    // A reload would throw the player out of the running game: the key first says so, and only
    // pressed again while that note shows does it ask.
    if (showsRunningGame() && !m_heldReload.isActive()) {
        m_heldReload.start();
        const QList<QKeySequence> keys = m_reloadAction->shortcuts();
        emit reloadHeldBack(interfaceText(TextId::ReloadOffDuringGame)
                                .arg(keys.isEmpty() ? QString() : keys.first().toString(QKeySequence::NativeText)));
        return;
    }
    m_heldReload.stop();
    reload();
}

bool WebView::isWebActionEnabled(QWebEnginePage::WebAction action) const
{
    return page()->action(action)->isEnabled();
}

void WebView::handleRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    discardCrashedContents();
#endif
    QString title;
    QLatin1String ending;
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus:
        title = QObject::tr("Render process normal exit");
        ending = QLatin1String("normal exit");
        break;
    case QWebEnginePage::AbnormalTerminationStatus:
        title = QObject::tr("Render process abnormal exit");
        ending = QLatin1String("abnormal exit");
        break;
    case QWebEnginePage::CrashedTerminationStatus:
        title = QObject::tr("Render process crashed");
        ending = QLatin1String("crashed");
        break;
    case QWebEnginePage::KilledTerminationStatus:
        title = QObject::tr("Render process killed");
        ending = QLatin1String("killed");
        break;
    }
    qWarning().noquote() << QStringLiteral("Render process ended: %1, exit code %2, at %3")
                                .arg(ending)
                                .arg(exitCode)
                                .arg(SystemBrowser::pageForLog(url()));
    const QString text = QObject::tr("Render process exited with code: ") + QString::number(exitCode)
        + QStringLiteral(". ") + QObject::tr("Do you want to reload the page ?");
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, window());
    prepareDialog(&box, title);
    if (box.exec() == QMessageBox::Yes) {
        reload();
        return;
    }
    // In place of the page that is gone: what happened, and the way back.
    if (!m_stoppedNote) {
        m_stoppedNote = new StoppedPageNote(this);
        connect(m_stoppedNote, &StoppedPageNote::reloadRequested, this, [this] { reload(); });
        connect(this, &QWebEngineView::loadStarted, m_stoppedNote, &QWidget::hide);
    }
    m_stoppedNote->showOver(this);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
void WebView::discardCrashedContents()
{
    // Qt 6 keeps the script channel of a crashed frame once the page loads again over it, and a
    // frame made later in the same place, in any page, then gets none of its page's scripts. A
    // discarded page loads again in new contents, with its history, scripts and web channel, and
    // shows again as the view does.
    page()->setVisible(false);
    page()->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
    if (page()->lifecycleState() != QWebEnginePage::LifecycleState::Discarded)
        page()->setVisible(isVisible());  // refused, for example while developer tools are open
}

void WebView::showEvent(QShowEvent *event)
{
    // Showing a page makes it active, which loads a discarded one again: a crashed page that the
    // player chose not to reload stays as it is until the player navigates.
    if (page()->lifecycleState() == QWebEnginePage::LifecycleState::Discarded) {
        QWidget::showEvent(event);
        return;
    }
    QWebEngineView::showEvent(event);
}
#endif

bool WebView::event(QEvent *event)
{
    // The player's input goes to the engine's render widget, a child of the view that the view
    // makes and replaces itself: watch every child widget.
    if (event->type() == QEvent::ChildPolished) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child && child->isWidgetType())
            child->installEventFilter(this);
    }
    return QWebEngineView::event(event);
}

bool WebView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        // The engine leaves the mouse's back and forward buttons to the browser around it.
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton) {
            if (event->type() == QEvent::MouseButtonRelease)
                triggerPageAction(button == Qt::BackButton ? QWebEnginePage::Back : QWebEnginePage::Forward);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            if (auto *webPage = qobject_cast<WebPage *>(page()))
                webPage->noteUserGesture();
        }
        break;
    }
    case QEvent::Wheel:
        if (static_cast<QWheelEvent *>(event)->modifiers() & Qt::ControlModifier)
            watchWheelZoom();
        break;
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
        if (auto *webPage = qobject_cast<WebPage *>(page()))
            webPage->noteUserGesture();
        break;
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, event);
}

void WebView::watchWheelZoom()
{
    if (!m_wheelZoomWatch.isActive()) {
        m_zoomBeforeWheel = zoomFactor();
        m_wheelZoomWatch.start();
    }
    m_sinceWheel.start();
}

void WebView::checkWheelZoom()
{
    const qreal factor = zoomFactor();
    if (!qFuzzyCompare(factor, m_zoomBeforeWheel)) {
        emit wheelZoomed(factor);
        // What the receiver made of it is where the next wheel step starts.
        m_zoomBeforeWheel = zoomFactor();
    }
    if (m_sinceWheel.elapsed() > WheelZoomWatchMs)
        m_wheelZoomWatch.stop();
}

void WebView::addPageAction(QMenu *menu, QWebEnginePage::WebAction webAction)
{
    QAction *action = page()->action(webAction);
    switch (webAction) {
    case QWebEnginePage::Back:
        action->setText(interfaceText(TextId::Back));
        break;
    case QWebEnginePage::Forward:
        action->setText(interfaceText(TextId::Forward));
        break;
    case QWebEnginePage::Stop:
        action->setText(interfaceText(TextId::Stop));
        break;
    case QWebEnginePage::Reload:
        action->setText(interfaceText(TextId::Reload));
        break;
    case QWebEnginePage::Copy:
        action->setText(interfaceText(TextId::Copy));
        break;
    case QWebEnginePage::Paste:
        action->setText(interfaceText(TextId::Paste));
        break;
    default:
        break;
    }
    // The page's actions outlive the menu: one connection each, however often the menu opens.
    connect(action, &QAction::changed, this, &WebView::onPageActionChanged, Qt::UniqueConnection);
    menu->addAction(action);
}

void WebView::onPageActionChanged()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    for (const QWebEnginePage::WebAction webAction : ContextMenuActions) {
        if (page()->action(webAction) == action) {
            emit webActionEnabledChanged(webAction, action->isEnabled());
            return;
        }
    }
}

void WebView::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose, true);
    for (const QWebEnginePage::WebAction webAction : ContextMenuActions)
        addPageAction(menu, webAction);
    menu->popup(event->globalPos());
}

QWebEngineView *WebView::createWindow(QWebEnginePage::WebWindowType type)
{
    auto *webPage = qobject_cast<WebPage *>(page());
    if (webPage) {
        const QUrl hovered = webPage->hoveredUrl();
        if (!hovered.isEmpty() && URLInterceptor::VXRequestInterceptor::isExternalUrl(hovered)) {
            SystemBrowser::open(hovered);
            return nullptr;
        }
    }

    // Background tabs and separate browser windows are not offered.
    const WindowHandler handler = type == QWebEnginePage::WebBrowserTab ? m_newTabHandler
                                 : type == QWebEnginePage::WebDialog     ? m_popupHandler
                                                                         : WindowHandler();
    if (!handler)
        return nullptr;
    if (webPage)
        webPage->clearHoveredUrl();
    return handler();
}
