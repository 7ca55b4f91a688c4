#pragma once

#include <QApplication>
#include <QList>
#include <QSize>
#include <QWidget>

// The application's top-level widgets of one type, such as the popup windows that pages open.
template<typename T>
QList<T *> topLevelWidgetsOf()
{
    QList<T *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *typed = qobject_cast<T *>(widget))
            found.append(typed);
    }
    return found;
}

// Deletes what a test function left behind, so that the next one starts without it.
template<typename T>
void deleteTopLevelWidgetsOf()
{
    qDeleteAll(topLevelWidgetsOf<T>());
}

// Resizes and shows a window and waits until the display has mapped it.
bool showExposed(QWidget *window, const QSize &size);
