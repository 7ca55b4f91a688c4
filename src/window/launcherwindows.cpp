/*
 * Holds the process-wide list of main windows, newest first, from which each window drops itself
 * when destroyed.
 */
#include "window/launcherwindows.h"

#include <QMainWindow>

QVector<QMainWindow *> &launcherWindows()
{
    static QVector<QMainWindow *> windows;
    return windows;
}

void addLauncherWindow(QMainWindow *window)
{
    if (launcherWindows().contains(window))
        return;
    launcherWindows().prepend(window);
    // Removal compares only the pointer, so it works while the window is being destroyed.
    QObject::connect(window, &QObject::destroyed, window, [window] {
        launcherWindows().removeOne(window);
    }, Qt::DirectConnection);
    window->show();
}
