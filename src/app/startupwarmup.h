#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

#include <thread>

// Work that the first window would otherwise do on the GUI thread, done on a worker thread while
// the GUI thread starts the web engine: the first text layout (fontconfig and FreeType open the
// application font) and the decoding of every image in the window icon's file.
//
// Needs the application object; the worker only reads the font database and the image file.
class StartupWarmUp
{
public:
    explicit StartupWarmUp(const QString &iconPath);
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp &) = delete;
    StartupWarmUp &operator=(const StartupWarmUp &) = delete;

    // Waits for the worker. The same icon as QIcon(iconPath): every image of the file.
    QIcon windowIcon();

private:
    void finish();

    std::thread m_worker;
    QList<QImage> m_iconImages;
};
