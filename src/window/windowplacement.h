#pragma once

class QWidget;

// Where the main window was when the player left it: its normal geometry, whether it was
// maximized, and the screen it was on, kept in the settings ("window/geometry",
// "window/maximized", "window/screen"). Full screen is not kept: the window comes back as it was
// before full screen.
namespace WindowPlacement {

void save(const QWidget *window, bool maximized);
// Shows the window as it was left; where nothing was kept (the first start) it shows it maximized,
// over the normal size it already has. A place on a screen that is gone moves onto a present one.
void show(QWidget *window);

} // namespace WindowPlacement
