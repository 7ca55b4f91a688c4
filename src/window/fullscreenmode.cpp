/*
 * Switches a main window in and out of full screen. It remembers which bars it hid and whether the
 * window was maximized, and notices when the window system ends full screen on its own. enter and
 * leave set m_changingState while they act, so the event filter ignores the state changes they
 * cause. Any other state change restarts a single-shot timer. followSettledState looks at the
 * window only once changes have stopped for SettleMs.
 */
#include "window/fullscreenmode.h"

#include "platform/fullscreen.h"

#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QScopedValueRollback>

FullScreenMode::FullScreenMode(QMainWindow *window, QWidget *tabBar)
    : QObject(window)
    , m_window(window)
    , m_tabBar(tabBar)
{
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(SettleMs);
    connect(&m_settleTimer, &QTimer::timeout, this, &FullScreenMode::followSettledState);
    window->installEventFilter(this);
}

void FullScreenMode::enter()
{
    if (m_active)
        return;
    const QScopedValueRollback<bool> changing(m_changingState, true);
    m_active = true;
    // Read before showFullScreen, since afterwards the window's state reports full screen instead
    // of maximized.
    m_wasMaximized = m_window->windowState().testFlag(Qt::WindowMaximized);
    m_menuBarWasVisible = m_window->menuBar()->isVisible();
    m_window->menuBar()->hide();
    if (m_tabBar) {
        m_tabBarWasVisible = m_tabBar->isVisible();
        m_tabBar->hide();
    }
    setHasBorderInFullScreen(m_window->windowHandle(), true);
    m_window->showFullScreen();
}

void FullScreenMode::leave()
{
    if (!m_active)
        return;
    const QScopedValueRollback<bool> changing(m_changingState, true);
    m_settleTimer.stop();
    m_active = false;
    // Bars come back first. Then the window returns to the maximized or normal state it had when
    // entering.
    restoreBars();
    if (m_wasMaximized)
        m_window->showMaximized();
    else
        m_window->showNormal();
    emit left();
}

void FullScreenMode::restoreBars()
{
    m_window->menuBar()->setVisible(m_menuBarWasVisible);
    if (m_tabBar)
        m_tabBar->setVisible(m_tabBarWasVisible);
}

void FullScreenMode::followSettledState()
{
    // Taken out of full screen by the window system (its own key, another window), not by us.
    if (m_active && !m_window->isFullScreen()) {
        m_active = false;
        restoreBars();
        emit left();
    }
}

bool FullScreenMode::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange && m_active && !m_changingState)
        m_settleTimer.start();
    return QObject::eventFilter(watched, event);
}
