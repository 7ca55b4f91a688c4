/*
 * Registers the object as the QDesktopServices handler for each given scheme and unregisters those
 * schemes when it is destroyed. openUrl records each address under the mutex and then emits
 * urlOpened.
 */
#include "urlopenrecorder.h"

#include <QDesktopServices>
#include <QMutexLocker>

UrlOpenRecorder::UrlOpenRecorder(const QStringList &schemes, QObject *parent)
    : QObject(parent)
    , m_schemes(schemes)
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "openUrl");
}

UrlOpenRecorder::~UrlOpenRecorder()
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

QList<QUrl> UrlOpenRecorder::opened() const
{
    QMutexLocker lock(&m_mutex);
    return m_opened;
}

int UrlOpenRecorder::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_opened.size();
}

void UrlOpenRecorder::clear()
{
    QMutexLocker lock(&m_mutex);
    m_opened.clear();
}

void UrlOpenRecorder::openUrl(const QUrl &url)
{
    {
        QMutexLocker lock(&m_mutex);
        m_opened.append(url);
    }
    emit urlOpened(url);
}
