#include "platform/rotatinglogfile.h"

#include "platform/privatepaths.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace {

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

RotatingLogFile::RotatingLogFile(const QString &path, qint64 maxBytes)
    : m_path(path)
    , m_maxBytes(maxBytes)
{
}

bool RotatingLogFile::append(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    QMutexLocker locker(&m_mutex);
    if (!m_file.isOpen() && !openCurrent())
        return false;
    // A file that holds something and would pass the bound goes; a single longer line still fits
    // into a new one.
    if (m_file.size() > 0 && m_file.size() + bytes.size() > m_maxBytes) {
        rotate();
        if (!openCurrent())
            return false;
    }
    const bool written = m_file.write(bytes) == bytes.size();
    // Flushed at once: the lines before a crash are the ones that matter.
    m_file.flush();
    return written;
}

QStringList RotatingLogFile::lastLines(int count) const
{
    QMutexLocker locker(&m_mutex);
    QStringList lines = linesOf(m_path);
    if (lines.size() < count)
        lines = linesOf(previousPath()) + lines;
    return lines.mid(qMax(0, lines.size() - count));
}

bool RotatingLogFile::openCurrent()
{
    if (!ensurePrivateFile(m_path))
        return false;
    m_file.setFileName(m_path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void RotatingLogFile::rotate()
{
    m_file.close();
    QFile::remove(previousPath());
    QFile::rename(m_path, previousPath());
}
