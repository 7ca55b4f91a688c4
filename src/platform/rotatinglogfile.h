#pragma once

#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>

// A text file that lines are appended to, kept small: once it would pass its size bound it becomes
// "<path>.1" (the one older file kept, replacing an earlier one) and a new file starts. Both are
// only the player's (0600). Safe to use from any thread.
class RotatingLogFile
{
public:
    static constexpr qint64 DefaultMaxBytes = 256 * 1024;

    explicit RotatingLogFile(const QString &path, qint64 maxBytes = DefaultMaxBytes);

    QString path() const { return m_path; }
    QString previousPath() const { return m_path + QStringLiteral(".1"); }
    // Appends text and a line end; false when the file cannot be written.
    bool append(const QString &line);
    // The last count lines, oldest first, reaching into the older file when the current one
    // holds fewer.
    QStringList lastLines(int count) const;

private:
    bool openCurrent();
    void rotate();

    const QString m_path;
    const qint64 m_maxBytes;
    mutable QMutex m_mutex;
    QFile m_file;
};
