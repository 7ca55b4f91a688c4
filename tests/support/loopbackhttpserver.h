#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on the loopback interface for tests: real sockets, real requests,
// no mock network layer. Each connection carries one request and is closed after the answer.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray target;                 // path plus query, as sent
        QString path;                      // decoded path without query
        QHash<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
        qint64 receivedAtMs = 0;           // QDateTime::currentMSecsSinceEpoch()
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    };

    struct Response
    {
        enum class Mode { Answer, NeverAnswer, Reset, ResetMidAnswer };
        int status = 200;
        QByteArray reason;                 // derived from status when empty
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray contentType = "text/html; charset=utf-8";
        Mode mode = Mode::Answer;
        int delayMs = 0;                   // answer after this long

        static Response html(const QByteArray &body, int status = 200);
        static Response text(const QByteArray &body, const QByteArray &type = "text/plain", int status = 200);
        static Response neverAnswer();
        static Response reset();
    };

    using Handler = std::function<Response(const Request &)>;

    explicit LoopbackHttpServer(QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    // Listens on 127.0.0.1 (port 0 = any free port). Returns false when it cannot.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // http://127.0.0.1:<port> (or another host name for the same address) followed by path.
    QUrl url(const QString &path = QStringLiteral("/"), const QString &host = QStringLiteral("127.0.0.1")) const;

    // The handler for every request; without one, files under the served directory are answered
    // and everything else is 404.
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void serveDirectory(const QString &dir) { m_root = dir; }
    Response fileResponse(const QString &path) const;

    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsTo(const QString &pathPrefix) const;
    void clearRequests() { m_requests.clear(); }
    // Open connections left unanswered on purpose (NeverAnswer).
    int hangingConnections() const { return m_hanging.size(); }
    void closeHangingConnections();

signals:
    void requestReceived(const LoopbackHttpServer::Request &request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);
    void write(QTcpSocket *socket, const Response &response);

    QTcpServer *m_server;
    Handler m_handler;
    QString m_root;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QTcpSocket *> m_hanging;
};
