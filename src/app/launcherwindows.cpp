/*
 * Keeps a process-wide list of open launcher windows, newest first: each window is added once,
 * shown, and dropped from the list when destroyed.
 */
#include "app/launcherwindows.h"

#include "window/launcherwindow.h"

QVector<LauncherWindow *> &launcherWindows()
{
    static QVector<LauncherWindow *> windows;
    return windows;
}

void addLauncherWindow(LauncherWindow *window)
{
    if (launcherWindows().contains(window))
        return;
    launcherWindows().prepend(window);
    QObject::connect(window, &QObject::destroyed, window, [window] {
        launcherWindows().removeOne(window);
    }, Qt::DirectConnection);
    window->show();
}
