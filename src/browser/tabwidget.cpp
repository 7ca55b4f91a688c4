/*
 * Keeps one WebView per tab and relays the current tab's title, address, progress, icon and action
 * states as its own signals, so listeners only ever see the tab in front. handleCurrentChanged
 * resends all of these whenever the front tab changes. createTab builds each view with its page,
 * the stored zoom and the mute state, and setupView adds offline recovery, the full-screen rules
 * and the relaying connections. Zoom is shared: every change applies to all tabs and is stored in
 * settings, and a factor of 1.0 is stored as no entry at all. Closing a tab honours the last-tab
 * guard and asks before leaving a running game.
 */
#include "browser/tabwidget.h"

#include "browser/offlinerecovery.h"
#include "browser/webpage.h"
#include "browser/webpopupwindow.h"
#include "browser/webview.h"
#include "config/settingskeys.h"
#include "siterules/gamesite.h"
#include "siterules/urlinterceptor.h"
#include "texts/interfacetext.h"
#include "webengine/launcherprofile.h"

#include <QSettings>
#include <QTabBar>
#include <QWebEngineProfile>
#include <QWebEngineHistory>
#include <QWebEngineSettings>

// Q_INIT_RESOURCE must be used outside of any namespace.
static void initLauncherResources()
{
    // Registers the launcher_resources file so that the :/launcher/ icon paths resolve.
    Q_INIT_RESOURCE(launcher_resources);
}

namespace {

QIcon shownIcon(const QIcon &pageIcon)
{
    // A page without an icon gets the default icon, so a tab never shows an empty icon.
    return pageIcon.isNull() ? QIcon(QStringLiteral(":/launcher/icons/defaulticon.png")) : pageIcon;
}

// Whole percents, so that steps of 10 % do not drift, within what the engine draws.
qreal boundedZoomFactor(qreal factor)
{
    // Rounds to whole percents before bounding. For example, 1.0 + 0.1 + 0.1 gives
    // 1.2000000000000002, which rounds to 1.2. Factors outside the range become MinimumZoomFactor
    // or MaximumZoomFactor.
    return qBound(TabWidget::MinimumZoomFactor, qRound(factor * 100) / 100.0, TabWidget::MaximumZoomFactor);
}
} // namespace

TabWidget::TabWidget(QWidget *parent)
    : QTabWidget(parent)
{
    // The library is static: its icons are there once asked for.
    initLauncherResources();
    QTabBar *bar = tabBar();
    // When the current tab closes, the tab that was selected before it comes to the front.
    bar->setSelectionBehaviorOnRemove(QTabBar::SelectPreviousTab);
    bar->setMovable(true);
    connect(bar, &QTabBar::tabCloseRequested, this, &TabWidget::closeTab);
    setDocumentMode(true);
    setElideMode(Qt::ElideRight);
    connect(this, &QTabWidget::currentChanged, this, &TabWidget::handleCurrentChanged);
}

WebView *TabWidget::currentWebView() const
{
    return webView(currentIndex());
}

WebView *TabWidget::webView(int index) const
{
    return qobject_cast<WebView *>(widget(index));
}

bool TabWidget::hasRunningGame() const
{
    for (int i = 0; i < count(); ++i) {
        // A tab counts when its view reports a running game; a widget that is not a WebView is
        // skipped.
        if (WebView *view = webView(i); view && view->showsRunningGame())
            return true;
    }
    return false;
}

void TabWidget::setUrl(const QUrl &url)
{
    loadInCurrentTab(url, LeaveGameQuestion::Way::OtherPage);
}

void TabWidget::loadInCurrentTab(const QUrl &url, LeaveGameQuestion::Way way)
{
    if (WebView *view = currentWebView()) {
        // The player may refuse to leave a running game; then nothing loads and the focus stays
        // where it was.
        if (!view->mayLeaveGame(way))
            return;
        view->setUrl(url);
        view->setFocus(Qt::OtherFocusReason);
    }
}

void TabWidget::triggerWebPageAction(QWebEnginePage::WebAction action)
{
    if (WebView *view = currentWebView()) {
        view->triggerPageAction(action, false);
        view->setFocus(Qt::OtherFocusReason);
    }
}

WebView *TabWidget::createTab(bool makeCurrent)
{
    auto *view = new WebView;
    // When a page factory is set, it builds the page in place of the launcher profile's WebPage.
    view->setPage(m_pageFactory ? m_pageFactory(view) : new WebPage(LauncherProfile::profile(), view));
    // A page that opens a new tab gets a fresh current tab from this widget; a popup gets its own
    // window for this view.
    view->setNewTabHandler([this] { return createTab(true); });
    view->setPopupHandler([view] { return WebPopupWindow::openFor(view); });
    // A stored zoom outside MinimumZoomFactor to MaximumZoomFactor is ignored, and the view keeps
    // its default factor.
    const qreal zoomFactor = QSettings().value(SettingsKeys::ZoomFactor, SettingsKeys::ZoomFactorDefault).toReal();
    if (zoomFactor >= MinimumZoomFactor && zoomFactor <= MaximumZoomFactor)
        view->setZoomFactor(zoomFactor);
    // New tabs follow the current mute state.
    view->page()->setAudioMuted(m_audioMuted);
    setupView(view);
    // The tab reads Loading until the page sends its title.
    addTab(view, interfaceText(TextId::Loading));
    if (makeCurrent)
        setCurrentWidget(view);
    return view;
}

void TabWidget::closeTab(int index)
{
    WebView *view = webView(index);
    if (!view)
        return;
    // With one tab left, only the last-tab guard is consulted, when one is set; the leave question
    // is not asked.
    if (count() == 1 && m_lastTabGuard && !m_lastTabGuard())
        return;
    if (count() > 1 && !view->mayLeaveGame(LeaveGameQuestion::Way::CloseTab))
        return;
    // Focus is noted before removal, so the tab brought to the front can take it over.
    const bool hadFocus = view->hasFocus();
    removeTab(index);
    if (hadFocus && count() > 0)
        currentWebView()->setFocus(Qt::OtherFocusReason);
    // Deleted later, because closeTab can run inside handlers of this view's own signals (window
    // close, external address).
    view->deleteLater();
    if (count() == 0)
        emit lastTabClosed();
}

void TabWidget::nextTab()
{
    int next = currentIndex() + 1;
    // Wraps from the last tab to the first; previousTab wraps the other way.
    if (next == count())
        next = 0;
    setCurrentIndex(next);
}

void TabWidget::previousTab()
{
    int previous = currentIndex() - 1;
    if (previous < 0)
        previous = count() - 1;
    setCurrentIndex(previous);
}

void TabWidget::zoomIn()
{
    zoomBy(0.1);
}

void TabWidget::zoomOut()
{
    zoomBy(-0.1);
}

// Steps every tab from its own factor, then stores and reports the current tab's factor. For
// example, every tab at 1.0 with a step of 0.1 ends at 1.1. Without a current view, nothing is
// stored.
void TabWidget::zoomBy(qreal step)
{
    for (int i = 0; i < count(); ++i) {
        if (WebView *view = webView(i))
            view->setZoomFactor(boundedZoomFactor(view->zoomFactor() + step));
    }
    if (WebView *view = currentWebView()) {
        storeZoomFactor(view->zoomFactor());
        emit zoomFactorChanged(view->zoomFactor());
    }
}

void TabWidget::resetZoom()
{
    for (int i = 0; i < count(); ++i) {
        if (WebView *view = webView(i))
            view->setZoomFactor(1.0);
    }
    storeZoomFactor(1.0);
    emit zoomFactorChanged(1.0);
}

void TabWidget::followWheelZoom(qreal factor)
{
    const qreal bounded = boundedZoomFactor(factor);
    for (int i = 0; i < count(); ++i) {
        if (WebView *view = webView(i))
            view->setZoomFactor(bounded);
    }
    storeZoomFactor(bounded);
    emit zoomFactorChanged(bounded);
}

void TabWidget::setAudioMuted(bool muted)
{
    m_audioMuted = muted;
    for (int i = 0; i < count(); ++i) {
        if (WebView *view = webView(i))
            view->page()->setAudioMuted(muted);
    }
}

void TabWidget::storeZoomFactor(qreal factor)
{
    QSettings settings;
    // A factor of 1.0 removes the key instead of storing it. qFuzzyCompare tolerates the leftovers
    // of repeated steps.
    if (qFuzzyCompare(factor, 1.0))
        settings.remove(SettingsKeys::ZoomFactor);
    else
        settings.setValue(SettingsKeys::ZoomFactor, factor);
}

void TabWidget::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    // A lone tab has no close button: closing it would close the launcher.
    tabBar()->setTabsClosable(count() > 1);
}

void TabWidget::tabRemoved(int index)
{
    QTabWidget::tabRemoved(index);
    tabBar()->setTabsClosable(count() > 1);
}

void TabWidget::exitPageFullScreen()
{
    // Asks every tab's page, not only the current one, to leave full screen.
    for (int i = 0; i < count(); ++i) {
        if (WebView *view = webView(i))
            view->triggerPageAction(QWebEnginePage::ExitFullScreen);
    }
}

void TabWidget::handleCurrentChanged(int index)
{
    // An index of -1 means no tab is left: listeners get an empty state with only Reload enabled.
    if (index != -1) {
        WebView *view = webView(index);
        if (!view)
            return;
        // A tab with no address yet does not take the focus.
        if (!view->url().isEmpty())
            view->setFocus(Qt::OtherFocusReason);
        emit titleChanged(view->title());
        emit loadProgress(view->loadProgress());
        emit urlChanged(view->url());
        emit iconChanged(shownIcon(view->page()->icon()));
        emit webActionEnabledChanged(QWebEnginePage::Back, view->isWebActionEnabled(QWebEnginePage::Back));
        emit webActionEnabledChanged(QWebEnginePage::Forward, view->isWebActionEnabled(QWebEnginePage::Forward));
        emit webActionEnabledChanged(QWebEnginePage::Stop, view->isWebActionEnabled(QWebEnginePage::Stop));
        emit webActionEnabledChanged(QWebEnginePage::Reload, view->isWebActionEnabled(QWebEnginePage::Reload));
    } else {
        emit titleChanged(QString());
        emit loadProgress(0);
        emit urlChanged(QUrl());
        emit iconChanged(shownIcon(QIcon()));
        emit webActionEnabledChanged(QWebEnginePage::Back, false);
        emit webActionEnabledChanged(QWebEnginePage::Forward, false);
        emit webActionEnabledChanged(QWebEnginePage::Stop, false);
        emit webActionEnabledChanged(QWebEnginePage::Reload, true);
    }
}

void TabWidget::cloneTab(int index)
{
    if (WebView *view = webView(index)) {
        WebView *tab = createTab(false);
        // The copy loads the same address in a new background tab; the history does not come
        // along.
        tab->setUrl(view->url());
    }
}

void TabWidget::closeOtherTabs(int index)
{
    // Closes from the end down to index, then the tabs below it, so a closure never shifts an
    // index that is still to be visited. A tab whose player chooses to stay is simply left in
    // place.
    for (int i = count() - 1; i > index; --i)
        closeTab(i);
    for (int i = index - 1; i >= 0; --i)
        closeTab(i);
}

void TabWidget::reloadAllTabs()
{
    for (int i = 0; i < count(); ++i) {
        if (WebView *view = webView(i))
            view->reload();
    }
}

void TabWidget::setupView(WebView *view)
{
    QWebEnginePage *page = view->page();
    // The object takes the view as its QObject parent, so it lives and dies with the tab.
    new OfflineRecovery(view);

    // Pages of other sites are told at once that full screen is not supported; a request that
    // reaches the handler and is refused there would leave the page waiting.
    page->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    // Full screen stays enabled only while the view shows a game-site address, and is updated on
    // each address change.
    connect(view, &QWebEngineView::urlChanged, page, [page](const QUrl &url) {
        page->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, isGameSiteUrl(url));
    });
    connect(page, &QWebEnginePage::fullScreenRequested, page, [this](QWebEngineFullScreenRequest request) {
        // A request to leave full screen always goes on. A request to enter it goes on only from
        // the game site, and whatever goes on is left to the listeners of fullScreenRequested.
        if (request.toggleOn() && !isGameSiteUrl(request.origin())) {
            request.reject();
            return;
        }
        emit fullScreenRequested(request);
    });

    connect(view, &QWebEngineView::titleChanged, view, [this, view](const QString &title) {
        // The view's index is looked up on every call, since tabs can move or close; -1 means the
        // view has no tab.
        const int index = indexOf(view);
        if (index != -1)
            setTabText(index, title);
        if (currentIndex() == index)
            emit titleChanged(title);
    });
    connect(view, &QWebEngineView::urlChanged, view, [this, view](const QUrl &url) {
        const int index = indexOf(view);
        if (index != -1)
            tabBar()->setTabData(index, url);
        // An address the interceptor calls external is never kept in the tab: the view goes back,
        // or the tab closes when there is no history.
        if (URLInterceptor::VXRequestInterceptor::isExternalUrl(url)) {
            if (view->history()->canGoBack())
                view->back();
            else
                closeTab(index);
            return;
        }
        // A background tab that changes address comes to the front; handleCurrentChanged then
        // relays its address.
        if (currentIndex() == index)
            emit urlChanged(url);
        else
            setCurrentIndex(index);
    });
    connect(view, &QWebEngineView::loadProgress, view, [this, view](int progress) {
        if (currentIndex() == indexOf(view))
            emit loadProgress(progress);
    });
    connect(page, &QWebEnginePage::linkHovered, page, [this, view](const QString &url) {
        if (currentIndex() == indexOf(view))
            emit linkHovered(url);
    });
    connect(page, &QWebEnginePage::iconChanged, page, [this, view](const QIcon &icon) {
        const QIcon shown = shownIcon(icon);
        const int index = indexOf(view);
        if (index != -1)
            setTabIcon(index, shown);
        if (currentIndex() == index)
            emit iconChanged(shown);
    });
    connect(view, &WebView::webActionEnabledChanged, view,
            [this, view](QWebEnginePage::WebAction action, bool enabled) {
                if (currentIndex() == indexOf(view))
                    emit webActionEnabledChanged(action, enabled);
            });
    connect(view, &QWebEngineView::loadStarted, view, [this, view] {
        const int index = indexOf(view);
        // A loading icon replaces the page icon until the load finishes.
        if (index != -1)
            setTabIcon(index, QIcon(QStringLiteral(":/launcher/icons/view-refresh.png")));
    });
    // A page without an icon of its own sends no icon change: the loading icon goes here.
    connect(view, &QWebEngineView::loadFinished, view, [this, view] {
        const int index = indexOf(view);
        if (index != -1)
            setTabIcon(index, shownIcon(view->page()->icon()));
    });
    // A wheel zoom in one tab sets every tab to the same bounded factor.
    connect(view, &WebView::wheelZoomed, this, &TabWidget::followWheelZoom);
    connect(view, &WebView::reloadHeldBack, this, [this, view](const QString &note) {
        // Notes from background tabs are dropped.
        if (currentWebView() == view)
            emit reloadHeldBack(note);
    });
    // A page's request to close its window closes its tab, with the same guards as any other
    // close.
    connect(page, &QWebEnginePage::windowCloseRequested, page, [this, view] {
        const int index = indexOf(view);
        if (index >= 0)
            closeTab(index);
    });
}
