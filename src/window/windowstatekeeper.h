#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

// Keeps a top-level window's maximized or full-screen state where Qt 6 under a window manager
// loses it:
// - Qt 6 makes the window's native window anew (an OpenGL surface instead of a raster one) when
//   the first web view in it starts drawing, and the new one comes up without the state the old
//   one had: a launcher started maximized would show its first page in a normal window.
// - A maximized window that is minimized is sometimes reported as only minimized (a state report
//   on the way drops maximized), and then comes back normal.
class WindowStateKeeper : public QObject
{
    Q_OBJECT
public:
    explicit WindowStateKeeper(QWidget *window);

    // How long after the new native window its reported state still counts as its first.
    static constexpr int FirstReportMs = 2000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stateChanged(Qt::WindowStates old);
    void followSettledState();

    QWidget *m_window;
    Qt::WindowStates m_kept;
    QElapsedTimer m_since;
    bool m_minimized = false;
    Qt::WindowStates m_beforeMinimize;
    QTimer m_settle;
};
