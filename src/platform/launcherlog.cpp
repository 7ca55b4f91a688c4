#include "platform/launcherlog.h"

#include "platform/privatepaths.h"

#include <QAtomicPointer>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

namespace {

QAtomicPointer<LauncherLog> g_current;
// A message logged while a line is written (a warning of the file system classes) must not come
// back into the file.
thread_local bool t_writing = false;

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "?";
}

} // namespace

QString LauncherLog::defaultFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    makePrivateFolder(folder);
    return QDir(folder).filePath(QStringLiteral("launcher.log"));
}

LauncherLog::LauncherLog(const QString &filePath, qint64 maxBytes)
    : m_file(filePath, maxBytes)
{
    g_current.storeRelease(this);
    m_previous = qInstallMessageHandler(&LauncherLog::handler);
}

LauncherLog::~LauncherLog()
{
    qInstallMessageHandler(m_previous);
    g_current.testAndSetOrdered(this, nullptr);
}

LauncherLog *LauncherLog::current()
{
    return g_current.loadAcquire();
}

QString LauncherLog::formatLine(QtMsgType type, const QString &message)
{
    return QStringLiteral("%1 %2 %3")
        .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), QLatin1String(levelName(type)), message);
}

void LauncherLog::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LauncherLog *log = current();
    if (log && !t_writing) {
        t_writing = true;
        log->m_file.append(formatLine(type, message));
        t_writing = false;
    }
    // Qt hands out its default handler when none was installed before, so there always is one.
    if (log && log->m_previous)
        log->m_previous(type, context, message);
}
