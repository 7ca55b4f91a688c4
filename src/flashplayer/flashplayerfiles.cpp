/*
 * Describes the bundled player from build-time values: whether it is built in, its version, and
 * the semicolon-separated names it may serve, which also gate contentType. isAvailable checks
 * those files on disk once and keeps the answer.
 */
#include "flashplayer/flashplayerfiles.h"

#include "flashplayer/flashplayerbuild.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

bool FlashPlayerFiles::isBuiltIn()
{
    return LAUNCHER_FLASH_PLAYER;
}

bool FlashPlayerFiles::isAvailable()
{
    // Evaluated on the first call only, so files added or removed later are not seen until the
    // process restarts.
    static const bool available = [] {
        if (!isBuiltIn())
            return false;
        for (const QString &name : servedNames()) {
            if (!QFileInfo(folder() + QLatin1Char('/') + name).isFile()) {
                qWarning().noquote() << "Flash player: file missing, Flash content will not play:" << folder() + QLatin1Char('/') + name;
                return false;
            }
        }
        return !servedNames().isEmpty();
    }();
    return available;
}

QString FlashPlayerFiles::version()
{
    return QStringLiteral(LAUNCHER_FLASH_PLAYER_VERSION);
}

QString FlashPlayerFiles::folder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/flashplayer");
}

QStringList FlashPlayerFiles::servedNames()
{
    // Blank entries are dropped: "a.js;;b.wasm;" gives two names.
    return QStringLiteral(LAUNCHER_FLASH_PLAYER_FILES).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QByteArray FlashPlayerFiles::contentType(const QString &name)
{
    if (!servedNames().contains(name))
        return QByteArray();
    if (name.endsWith(QLatin1String(".wasm")))
        return QByteArrayLiteral("application/wasm");
    if (name.endsWith(QLatin1String(".js")))
        return QByteArrayLiteral("text/javascript");
    return QByteArray();
}
