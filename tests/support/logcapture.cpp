/*
 * Collects Qt log messages for as long as a LogCapture exists, reaching the instance through one
 * global pointer. Each message is appended under a mutex with its arrival time, then optionally
 * forwarded to the handler that was installed before. Every query copies the list under the lock
 * and filters the copy.
 */
#include "logcapture.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QStringList>

namespace {
LogCapture *g_capture = nullptr;
}

LogCapture::LogCapture(PassOn passOn)
    : m_passOn(std::move(passOn))
{
    // Set before installing the handler, so a message logged at once already finds this instance.
    // A second capture would replace the pointer.
    g_capture = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    g_capture = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogCapture *capture = g_capture;
    if (!capture)
        return;
    {
        // The lock covers only the append; the previous handler runs outside it.
        QMutexLocker lock(&capture->m_mutex);
        capture->m_lines.append({type, message, QDateTime::currentMSecsSinceEpoch()});
    }
    // Messages the filter rejects are still recorded; they are only kept from the previous
    // handler.
    if (capture->m_previous && (!capture->m_passOn || capture->m_passOn(type, message)))
        capture->m_previous(type, context, message);
}

QList<LogCapture::Line> LogCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

QStringList LogCapture::texts() const
{
    QStringList result;
    // lines() returns a copy taken under the lock, so this loop runs unlocked.
    for (const Line &line : lines())
        result.append(line.text);
    return result;
}

int LogCapture::count(const QString &text) const
{
    return texts().count(text);
}

int LogCapture::countStartingWith(const QString &prefix) const
{
    int n = 0;
    for (const QString &text : texts()) {
        if (text.startsWith(prefix))
            ++n;
    }
    return n;
}

qint64 LogCapture::firstAt(const QString &text) const
{
    for (const Line &line : lines()) {
        if (line.text == text)
            return line.atMs;
    }
    return -1;
}

QStringList LogCapture::warnings() const
{
    QStringList result;
    for (const Line &line : lines()) {
        // Warnings, criticals and fatals are everything that is neither debug nor info.
        if (line.type != QtDebugMsg && line.type != QtInfoMsg)
            result.append(line.text);
    }
    return result;
}

void LogCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}
