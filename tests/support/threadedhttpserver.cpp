/*
 * Runs a LoopbackHttpServer on a private QThread. Each call into the server is sent to that thread
 * as a blocking queued invocation, so the test thread waits until it has run. Received requests
 * are copied into a mutex-guarded list that the test thread reads. Call listen before url, because
 * the port is read only after listening.
 */
#include "threadedhttpserver.h"

#include <QMetaObject>
#include <QMutexLocker>

ThreadedHttpServer::ThreadedHttpServer()
    : m_server(new LoopbackHttpServer)
{
    m_thread.setObjectName(QStringLiteral("Test HTTP server"));
    m_thread.start();
    m_server->moveToThread(&m_thread);
    QObject::connect(m_server, &LoopbackHttpServer::requestReceived, m_server,
                     [this](const LoopbackHttpServer::Request &request) {
                         QMutexLocker lock(&m_mutex);
                         m_requests.append(request);
                     }, Qt::DirectConnection);
}

ThreadedHttpServer::~ThreadedHttpServer()
{
    LoopbackHttpServer *server = m_server;
    // The server is deleted on its own thread and before that thread quits, since it lives there.
    QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool ThreadedHttpServer::listen()
{
    bool ok = false;
    LoopbackHttpServer *server = m_server;
    QMetaObject::invokeMethod(server, [server, &ok] { ok = server->listen(); }, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(server, [this, server] { m_port = server->port(); }, Qt::BlockingQueuedConnection);
    return ok;
}

QUrl ThreadedHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

void ThreadedHttpServer::setHandler(LoopbackHttpServer::Handler handler)
{
    LoopbackHttpServer *server = m_server;
    QMetaObject::invokeMethod(server, [server, handler] { server->setHandler(handler); },
                              Qt::BlockingQueuedConnection);
}

QList<LoopbackHttpServer::Request> ThreadedHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

int ThreadedHttpServer::requestCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests.size();
}

void ThreadedHttpServer::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}
