#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QTcpSocket;
class QWebSocket;

// One relayed socket: a page's WebSocket and the TCP connection to the game server it asked
// for, bytes passed both ways as they are, binary frames in and out, until either side closes.
// Both sockets belong to it. It holds at most the buffer cap per direction: it stops reading the
// server while the page has not taken what it got, and ends the connection when the server stops
// taking what the page sends (a WebSocket cannot be told to wait).
class RelayConnection : public QObject
{
    Q_OBJECT
public:
    RelayConnection(QWebSocket *page, QTcpSocket *server, qint64 bufferCap, const QString &destination,
                    QObject *parent = nullptr);
    ~RelayConnection() override;

    // Called with the bytes waiting for the page after each send (a benchmark and test figure).
    void setBufferReport(std::function<void(qint64)> report) { m_report = std::move(report); }
    // Ends both sides; the connection deletes itself once they have closed.
    void close();

signals:
    // Both sides are closing; emitted once.
    void finished();

private:
    void passToPage();
    void passToServer(const QByteArray &bytes);
    void finish(const QString &why);

    QWebSocket *m_page;
    QTcpSocket *m_server;
    qint64 m_bufferCap;
    QString m_destination;
    std::function<void(qint64)> m_report;
    bool m_finished = false;
};
