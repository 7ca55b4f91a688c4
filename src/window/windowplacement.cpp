/*
 * Saves and restores the main window's place through QSettings; show() reads what save() wrote,
 * and onPresentScreen() moves a kept rectangle onto a connected screen when too little of it would
 * be visible.
 */
#include "window/windowplacement.h"

#include "config/settingskeys.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace {


QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// The kept place, moved and shrunk onto a present screen where too little of it is on one.
QRect onPresentScreen(QRect rect, const QString &screenName)
{
    // The kept place stands when any screen's available area shows at least 100 by 50 pixels of
    // it.
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect visible = screen->availableGeometry().intersected(rect);
        if (visible.width() >= 100 && visible.height() >= 50)
            return rect;
    }
    QScreen *screen = screenNamed(screenName);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    // Example: a 1600x1000 rect whose screen is gone, with 1920x1040 available at 0,0, keeps its
    // size and moves to 160,20.
    rect.setSize(rect.size().boundedTo(available.size()));
    rect.moveTopLeft(available.topLeft() + QPoint((available.width() - rect.width()) / 2, (available.height() - rect.height()) / 2));
    return rect;
}

} // namespace

namespace WindowPlacement {

void save(const QWidget *window, bool maximized)
{
    QSettings settings;
    // normalGeometry stores the restore size, not the maximized one.
    settings.setValue(SettingsKeys::WindowGeometry, window->normalGeometry());
    settings.setValue(SettingsKeys::WindowMaximized, maximized);
    if (const QScreen *screen = window->screen())
        settings.setValue(SettingsKeys::WindowScreen, screen->name());
}

void show(QWidget *window)
{
    const QSettings settings;
    const QRect kept = settings.value(SettingsKeys::WindowGeometry).toRect();
    if (!kept.isValid()) {
        window->showMaximized();
        return;
    }
    // The geometry is set before showing, so leaving the maximized state returns to the kept rect.
    window->setGeometry(onPresentScreen(kept, settings.value(SettingsKeys::WindowScreen).toString()));
    if (settings.value(SettingsKeys::WindowMaximized).toBool())
        window->showMaximized();
    else
        window->showNormal();
}

} // namespace WindowPlacement
