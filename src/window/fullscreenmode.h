#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QMainWindow;
class QWidget;

// Full screen for playing: the window covers the screen with its menu bar and the given bars
// hidden, and afterwards comes back as it was before (a maximized window stays maximized).
class FullScreenMode : public QObject
{
    Q_OBJECT
public:
    FullScreenMode(QMainWindow *window, QWidget *tabBar);

    bool isActive() const { return m_active; }
    // Whether the window was maximized when full screen began.
    bool wasMaximized() const { return m_wasMaximized; }
    void enter();
    void leave();

    // A window manager switches in steps and reports each (full screen dropped, then maximized
    // dropped, then full screen set): the mode follows the state the window settles in, once no
    // change has come for this long.
    static constexpr int SettleMs = 400;

signals:
    // The window left full screen, by leave() or because the window system took it out.
    void left();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restoreBars();
    void followSettledState();

    QMainWindow *m_window;
    QPointer<QWidget> m_tabBar;
    QTimer m_settleTimer;
    bool m_active = false;
    bool m_changingState = false;
    bool m_wasMaximized = false;
    bool m_menuBarWasVisible = true;
    bool m_tabBarWasVisible = true;
};
