#include "platform/maintenancetool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString maintenanceToolProgram()
{
#ifdef Q_OS_WIN
    // Windows looks for a bare program name in the application directory first.
    return QStringLiteral("maintenancetool");
#else
    // Elsewhere a bare name is searched on PATH only, never in the application directory.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("maintenancetool"));
    const QFileInfo info(path);
    if (info.isFile() && info.isExecutable())
        return path;
    return QString();
#endif
}
