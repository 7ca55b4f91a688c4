/*
 * Looks up the Windows platform plug-in's border function by name at run time and calls it;
 * returns false, doing nothing, when that function or the window is missing.
 */
#include "platform/fullscreen.h"

#include <QByteArray>
#include <QGuiApplication>

bool setHasBorderInFullScreen(QWindow *window, bool border)
{
    using SetHasBorderInFullScreen = void (*)(QWindow *window, bool border);
    const QFunctionPointer function =
        QGuiApplication::platformFunction(QByteArrayLiteral("WindowsSetHasBorderInFullScreen"));
    if (!function || !window)
        return false;
    reinterpret_cast<SetHasBorderInFullScreen>(function)(window, border);
    return true;
}
