#include "app/maintenancetool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString maintenanceToolProgram()
{
    // Always by absolute path: a bare name would let the system search other folders (PATH, and
    // on Windows the working directory) when the tool is missing.
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("maintenancetool.exe");
#else
    const QString name = QStringLiteral("maintenancetool");
#endif
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    const QFileInfo info(path);
    if (info.isFile() && info.isExecutable())
        return path;
    return QString();
}
