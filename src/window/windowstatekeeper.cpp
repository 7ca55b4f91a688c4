#include "window/windowstatekeeper.h"

#include "window/fullscreenmode.h"

#include <QEvent>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace {

constexpr Qt::WindowStates kKeptStates = Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

WindowStateKeeper::WindowStateKeeper(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    m_settle.setSingleShot(true);
    // A state reported on the way to minimized lasts a few milliseconds; the window counts as back
    // from minimized once it has stayed so as long as a window manager's steps take.
    m_settle.setInterval(FullScreenMode::SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &WindowStateKeeper::followSettledState);
    window->installEventFilter(this);
}

bool WindowStateKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::WinIdChange && m_window->internalWinId() == 0 && m_window->isVisible()) {
        // The old native window is going while the window stays shown.
        m_kept = m_window->windowState() & kKeptStates;
        m_since.start();
    } else if (event->type() == QEvent::WindowStateChange) {
        stateChanged(static_cast<QWindowStateChangeEvent *>(event)->oldState());
    }
    return false;
}

void WindowStateKeeper::stateChanged(Qt::WindowStates old)
{
    const Qt::WindowStates now = m_window->windowState();
    if (m_kept != Qt::WindowNoState) {
        const Qt::WindowStates kept = m_kept;
        m_kept = Qt::WindowNoState;
        if (m_since.elapsed() < FirstReportMs && !now.testFlag(Qt::WindowMinimized) && (now & kept) != kept) {
            QTimer::singleShot(0, m_window, [window = m_window, kept] {
                window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | kept);
            });
            return;
        }
    }
    if (now.testFlag(Qt::WindowMinimized)) {
        if (!m_minimized) {
            m_minimized = true;
            m_beforeMinimize = old & kKeptStates;
        }
        m_settle.stop();
    } else if (m_minimized) {
        m_settle.start();
    }
}

void WindowStateKeeper::followSettledState()
{
    const Qt::WindowStates now = m_window->windowState();
    if (now.testFlag(Qt::WindowMinimized))
        return;
    m_minimized = false;
    if ((now & m_beforeMinimize) != m_beforeMinimize)
        m_window->setWindowState(now | m_beforeMinimize);
}
