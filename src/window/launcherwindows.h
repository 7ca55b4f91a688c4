#pragma once

#include <QVector>

class QMainWindow;

// The process-wide list of open main windows, newest first. Readers take a copy.
QVector<QMainWindow *> &launcherWindows();

// Inserts the window at the front, removes it again when it is destroyed, and shows it.
// A window that is already listed is left alone (and not shown again).
void addLauncherWindow(QMainWindow *window);
