#pragma once

#include <QString>

class QDialog;

// Makes a dialog or message box of the launcher a plain dialog: the title and a close button,
// no minimize or maximize button (the window manager keeps it with its parent window), and at
// least as wide as its title needs, so that the title bar does not cut it. Call it last, right
// before the dialog is shown.
void prepareDialog(QDialog *dialog, const QString &title);

// Room beside the title for the title bar's button and the frame, in pixels.
constexpr int DialogTitleMargin = 120;
