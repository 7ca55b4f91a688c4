#pragma once

#include "platform/rotatinglogfile.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The launcher's own log: every message of the Qt log, from any thread, is appended as one line
// (time, level, text) to a small rotating file and passed on to the handler installed before.
// One at a time; the handler before comes back when it goes.
class LauncherLog
{
public:
    // <data folder>/launcher.log; the data folder is made private (0700) on the way.
    static QString defaultFilePath();

    explicit LauncherLog(const QString &filePath, qint64 maxBytes = RotatingLogFile::DefaultMaxBytes);
    ~LauncherLog();
    LauncherLog(const LauncherLog &) = delete;
    LauncherLog &operator=(const LauncherLog &) = delete;

    // The log installed now; null when there is none.
    static LauncherLog *current();

    QString filePath() const { return m_file.path(); }
    QStringList lastLines(int count) const { return m_file.lastLines(count); }

    static QString formatLine(QtMsgType type, const QString &message);

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    RotatingLogFile m_file;
    QtMessageHandler m_previous = nullptr;
};
