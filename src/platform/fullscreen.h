#pragma once

class QWindow;

// On Windows an OpenGL window without a border in full screen covers the taskbar and breaks
// menus and dialogs; the Windows platform plug-in can keep a one-pixel border. Elsewhere, where
// the plug-in offers no such function, this does nothing. Returns whether the function was found.
bool setHasBorderInFullScreen(QWindow *window, bool border);
