#pragma once

#include <QObject>
#include <QPointer>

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
    void enter();
    void leave();

signals:
    // The window left full screen, by leave() or because the window system took it out.
    void left();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restoreBars();

    QMainWindow *m_window;
    QPointer<QWidget> m_tabBar;
    bool m_active = false;
    bool m_changingState = false;
    bool m_wasMaximized = false;
    bool m_menuBarWasVisible = true;
    bool m_tabBarWasVisible = true;
};
