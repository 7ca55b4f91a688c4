#include "app/startupwarmup.h"

#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <QPixmap>

StartupWarmUp::StartupWarmUp(const QString &iconPath)
{
    m_worker = std::thread([this, iconPath] {
        // Fonts and images may be used on any thread; what the first layout loads here (the
        // fontconfig configuration and the font file) is shared with the GUI thread afterwards.
        const QFontMetrics metrics{QFont()};
        (void)metrics.horizontalAdvance(QStringLiteral("Loading"));

        // Every image of the file, as QIcon reads it. The .ico reader stays on its current image
        // until told to move on.
        QImageReader reader(iconPath);
        const int count = qMax(1, reader.imageCount());
        for (int i = 0; i < count; ++i) {
            QImage image;
            // In the form a pixmap keeps it, so that making the icon on the GUI thread is a copy.
            if (reader.read(&image)) {
                m_iconImages.append(image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                                   : QImage::Format_RGB32));
            }
            if (!reader.jumpToNextImage())
                break;
        }
    });
}

StartupWarmUp::~StartupWarmUp()
{
    finish();
}

void StartupWarmUp::finish()
{
    if (m_worker.joinable())
        m_worker.join();
}

QIcon StartupWarmUp::windowIcon()
{
    finish();
    QIcon icon;
    for (const QImage &image : qAsConst(m_iconImages))
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}
