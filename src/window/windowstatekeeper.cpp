#include "window/windowstatekeeper.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

WindowStateKeeper::WindowStateKeeper(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

bool WindowStateKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::WinIdChange && m_window->internalWinId() == 0 && m_window->isVisible()) {
        // The old native window is going while the window stays shown.
        m_kept = m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
        m_since.start();
    } else if (event->type() == QEvent::WindowStateChange && m_kept != Qt::WindowNoState) {
        const Qt::WindowStates kept = m_kept;
        m_kept = Qt::WindowNoState;
        const Qt::WindowStates now = m_window->windowState();
        if (m_since.elapsed() < FirstReportMs && !now.testFlag(Qt::WindowMinimized) && (now & kept) != kept) {
            QTimer::singleShot(0, m_window, [window = m_window, kept] {
                window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | kept);
            });
        }
    }
    return false;
}
