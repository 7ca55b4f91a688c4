#include "window/navigationshortcuts.h"

#include <algorithm>

QList<QKeySequence> backShortcuts(QList<QKeySequence> platformBindings)
{
    platformBindings.erase(std::remove_if(platformBindings.begin(), platformBindings.end(),
                                          [](const QKeySequence &sequence) {
                                              return sequence[0] == Qt::Key_Backspace;
                                          }),
                           platformBindings.end());
    platformBindings.append(QKeySequence(Qt::Key_Back));
    return platformBindings;
}

QList<QKeySequence> forwardShortcuts(QList<QKeySequence> platformBindings)
{
    platformBindings.erase(std::remove_if(platformBindings.begin(), platformBindings.end(),
                                          [](const QKeySequence &sequence) {
                                              return (sequence[0] & Qt::Key_unknown) == Qt::Key_Backspace;
                                          }),
                           platformBindings.end());
    platformBindings.append(QKeySequence(Qt::Key_Forward));
    return platformBindings;
}
