#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>
#include <functional>

// Records every message of the Qt log while it exists, from any thread, and passes it on to the
// handler that was installed before (QtTest's, which prints it and honours ignoreMessage()).
// One at a time.
class LogCapture
{
public:
    // Which messages go on to the handler before; by default all of them.
    using PassOn = std::function<bool(QtMsgType type, const QString &text)>;

    struct Line
    {
        QtMsgType type;
        QString text;
        qint64 atMs;  // QDateTime::currentMSecsSinceEpoch()
    };

    explicit LogCapture(PassOn passOn = PassOn());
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
    PassOn m_passOn;
    QtMessageHandler m_previous;
};
