/*
 * Serves HTTP on the loopback interface. Each socket's bytes are buffered until the header block
 * and the Content-Length body are complete. The server then parses one Request, records it, emits
 * requestReceived, and takes a Response from the handler or else from the served directory. The
 * response's mode decides what follows: write and close, keep the socket open in m_hanging, abort,
 * write half and then abort, or write after a timer. A disconnect removes the socket from the
 * buffers and the hanging list and schedules its deletion.
 */
#include "loopbackhttpserver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMimeDatabase>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 302: return "Found";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Any code not listed gets the generic phrase "Status".
    default: return "Status";
    }
}
}

// Keeps the default HTML content type and sets only status and body.
LoopbackHttpServer::Response LoopbackHttpServer::Response::html(const QByteArray &body, int status)
{
    Response r;
    r.status = status;
    r.body = body;
    return r;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::text(const QByteArray &body, const QByteArray &type, int status)
{
    Response r;
    r.status = status;
    r.body = body;
    r.contentType = type;
    return r;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::neverAnswer()
{
    Response r;
    r.mode = Mode::NeverAnswer;
    return r;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::reset()
{
    Response r;
    r.mode = Mode::Reset;
    return r;
}

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Aborts sockets held open on purpose, so they do not outlive the server.
    closeHangingConnections();
}

bool LoopbackHttpServer::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 LoopbackHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl LoopbackHttpServer::url(const QString &path, const QString &host) const
{
    return QUrl(QStringLiteral("http://%1:%2%3").arg(host).arg(port()).arg(path));
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requestsTo(const QString &pathPrefix) const
{
    QList<Request> result;
    // Plain prefix test on the decoded path, so "/collect" also selects "/collectX".
    for (const Request &r : m_requests) {
        if (r.path.startsWith(pathPrefix))
            result.append(r);
    }
    return result;
}

void LoopbackHttpServer::closeHangingConnections()
{
    for (QTcpSocket *s : qAsConst(m_hanging)) {
        if (s) {
            s->abort();
            s->deleteLater();
        }
    }
    m_hanging.clear();
}

void LoopbackHttpServer::onNewConnection()
{
    // Drains every pending connection, since one signal may stand for several.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The only place that drops a socket's buffer and hanging entry when the client goes
            // away first.
            m_buffers.remove(socket);
            m_hanging.removeAll(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket *socket)
{
    // operator[] creates an empty buffer on a socket's first data.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    Request request;
    // Splitting on "\n" and then trimming each line also strips the "\r" of every CRLF.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        // Lines without a name before the colon are skipped; a repeated header name keeps its last
        // value.
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // A missing or unparsable length counts as 0. With the header ending at 100 and a length of
    // 20, at least 124 bytes must have arrived.
    const int length = request.headers.value("content-length").toInt();
    if (buffer.size() < headerEnd + 4 + length)
        return;  // wait for the rest of the body
    request.body = buffer.mid(headerEnd + 4, length);
    // Bytes beyond the body are dropped together with the buffer.
    m_buffers.remove(socket);
    // The query is cut off before decoding, so "/a%20b?x=1" gives "/a b".
    request.path = QUrl::fromPercentEncoding(request.target.split('?').value(0));
    request.receivedAtMs = QDateTime::currentMSecsSinceEpoch();
    m_requests.append(request);
    emit requestReceived(request);
    answer(socket, request);
}

LoopbackHttpServer::Response LoopbackHttpServer::fileResponse(const QString &path) const
{
    if (m_root.isEmpty())
        return Response::text("not found", "text/plain", 404);
    QString relative = path;
    // A directory request such as "/" is served as "/index.html".
    if (relative.endsWith(QLatin1Char('/')))
        relative += QStringLiteral("index.html");
    const QString root = QDir(m_root).canonicalPath();
    const QString file = QFileInfo(root + relative).canonicalFilePath();
    // Canonical paths resolve ".." and links and are empty for missing files. The file must exist
    // and resolve to somewhere under the root, otherwise the answer is 404.
    if (file.isEmpty() || !file.startsWith(root + QLatin1Char('/')))
        return Response::text("not found", "text/plain", 404);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return Response::text("not found", "text/plain", 404);
    Response r;
    r.body = f.readAll();
    // The MIME database picks the content type from the file name and contents.
    r.contentType = QMimeDatabase().mimeTypeForFile(file).name().toUtf8();
    return r;
}

void LoopbackHttpServer::answer(QTcpSocket *socket, const Request &request)
{
    const Response response = m_handler ? m_handler(request) : fileResponse(request.path);
    if (response.mode == Response::Mode::NeverAnswer) {
        // Stays open until the client disconnects, closeHangingConnections() runs, or the server
        // is destroyed.
        m_hanging.append(socket);
        return;
    }
    if (response.mode == Response::Mode::Reset) {
        socket->abort();
        return;
    }
    if (response.delayMs > 0) {
        QPointer<QTcpSocket> guard(socket);
        // The socket may be disconnected and deleted during the delay; the guard then skips the
        // write. The response is captured by value.
        QTimer::singleShot(response.delayMs, this, [this, guard, response] {
            if (guard)
                write(guard, response);
        });
        return;
    }
    write(socket, response);
}

void LoopbackHttpServer::write(QTcpSocket *socket, const Response &response)
{
    // An explicit reason phrase wins over the one derived from the status.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + (response.reason.isEmpty() ? reasonFor(response.status) : response.reason) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto &h : response.headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "\r\n";
    if (response.mode == Response::Mode::ResetMidAnswer) {
        // The head announces the full Content-Length but only half the body is sent before the
        // abort, so the client sees a cut answer.
        socket->write(head + response.body.left(response.body.size() / 2));
        socket->flush();
        socket->abort();
        return;
    }
    socket->write(head + response.body);
    // Every answer closes its connection, matching the "Connection: close" header.
    socket->disconnectFromHost();
}
