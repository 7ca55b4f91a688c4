#pragma once

#include <QKeySequence>
#include <QList>

// Shortcuts of the toolbar's Back and Forward buttons. Backspace is left to the page, which needs
// it in text fields: Back drops only the bare key, Forward also drops it with modifiers
// (Shift+Backspace on Windows). Each list ends with the dedicated Back/Forward key.
QList<QKeySequence> backShortcuts(QList<QKeySequence> platformBindings);
QList<QKeySequence> forwardShortcuts(QList<QKeySequence> platformBindings);
