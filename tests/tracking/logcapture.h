#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

// Records every message of the Qt log while it exists, from any thread, and passes it on to the
// handler that was installed before. One at a time.
class LogCapture
{
public:
    struct Line
    {
        QtMsgType type;
        QString text;
        qint64 atMs;  // QDateTime::currentMSecsSinceEpoch()
    };

    LogCapture();
    ~LogCapture();

    QList<Line> lines() const;
    QStringList texts() const;
    int count(const QString &text) const;
    int countStartingWith(const QString &prefix) const;
    // Time of the first line equal to text, or -1.
    qint64 firstAt(const QString &text) const;
    QStringList warnings() const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    mutable QMutex m_mutex;
    QList<Line> m_lines;
    QtMessageHandler m_previous;
};
