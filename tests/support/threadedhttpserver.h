#pragma once

#include "loopbackhttpserver.h"

#include <QList>
#include <QMutex>
#include <QThread>
#include <QUrl>

// A LoopbackHttpServer on a thread of its own, so that it goes on answering while the test's
// thread is blocked (Tracking::shutdown waits on the GUI thread for the replies).
class ThreadedHttpServer
{
public:
    ThreadedHttpServer();
    ~ThreadedHttpServer();

    bool listen();
    QUrl url(const QString &path = QString()) const;
    // The handler runs on the server's thread: it must not touch the test's objects.
    void setHandler(LoopbackHttpServer::Handler handler);
    QList<LoopbackHttpServer::Request> requests() const;
    int requestCount() const;
    void clearRequests();

private:
    QThread m_thread;
    LoopbackHttpServer *m_server;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QList<LoopbackHttpServer::Request> m_requests;
};
