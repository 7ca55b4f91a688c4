/*
 * Both functions filter their own copy of the platform list with erase/remove_if, judging each
 * sequence by its first key only, and return it with one navigation key appended.
 */
#include "window/navigationshortcuts.h"

#include <algorithm>

namespace {
// The first key of a sequence with its modifiers, as one number.
int firstKey(const QKeySequence &sequence)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // In Qt 6 a key is a QKeyCombination; toCombined gives the same int of key plus modifier bits
    // that Qt 5 returns directly.
    return sequence[0].toCombined();
#else
    return sequence[0];
#endif
}
} // namespace

QList<QKeySequence> backShortcuts(QList<QKeySequence> platformBindings)
{
    platformBindings.erase(std::remove_if(platformBindings.begin(), platformBindings.end(),
                                          [](const QKeySequence &sequence) {
                                              // The whole value is compared, so Backspace with any
                                              // modifier does not match and stays.
                                              return firstKey(sequence) == Qt::Key_Backspace;
                                          }),
                           platformBindings.end());
    platformBindings.append(QKeySequence(Qt::Key_Back));
    return platformBindings;
}

QList<QKeySequence> forwardShortcuts(QList<QKeySequence> platformBindings)
{
    platformBindings.erase(std::remove_if(platformBindings.begin(), platformBindings.end(),
                                          [](const QKeySequence &sequence) {
                                              // Masking with Key_unknown strips the modifier bits:
                                              // Shift+Backspace, 0x02000000 | 0x01000003, becomes
                                              // 0x01000003, which is Key_Backspace, and is
                                              // dropped.
                                              return (firstKey(sequence) & Qt::Key_unknown) == Qt::Key_Backspace;
                                          }),
                           platformBindings.end());
    platformBindings.append(QKeySequence(Qt::Key_Forward));
    return platformBindings;
}
