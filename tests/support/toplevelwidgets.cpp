/*
 * Resizes and shows a window, then waits until it is exposed.
 */
#include "toplevelwidgets.h"

#include <QTest>

bool showExposed(QWidget *window, const QSize &size)
{
    window->resize(size);
    window->show();
    return QTest::qWaitForWindowExposed(window);
}
