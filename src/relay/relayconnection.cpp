#include "relay/relayconnection.h"

#include <QDebug>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

namespace {
// What is read from the server at once; also the server socket's read buffer, so that Qt stops
// reading from the kernel (and the server's sending backs up to it) while the page is behind.
constexpr qint64 kChunk = 16 * 1024;
}

RelayConnection::RelayConnection(QWebSocket *page, QTcpSocket *server, qint64 bufferCap, const QString &destination,
                                 QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_server(server)
    , m_bufferCap(qMax(bufferCap, 2 * kChunk))
    , m_destination(destination)
{
    m_page->setParent(this);
    m_server->setParent(this);
    m_server->setReadBufferSize(kChunk);
    // One message of the page never exceeds what the relay may hold for the server.
    m_page->setMaxAllowedIncomingMessageSize(quint64(m_bufferCap));
    m_page->setMaxAllowedIncomingFrameSize(quint64(m_bufferCap));

    connect(m_server, &QTcpSocket::readyRead, this, &RelayConnection::passToPage);
    connect(m_page, &QWebSocket::bytesWritten, this, &RelayConnection::passToPage);
    connect(m_page, &QWebSocket::binaryMessageReceived, this, &RelayConnection::passToServer);
    connect(m_page, &QWebSocket::textMessageReceived, this,
            [this](const QString &text) { passToServer(text.toUtf8()); });
    connect(m_server, &QTcpSocket::disconnected, this, [this] {
        passToPage();
        // What the server sent last still reaches the page before the close.
        if (m_server->bytesAvailable() == 0)
            finish(QString());
    });
    connect(m_page, &QWebSocket::disconnected, this, [this] { finish(QString()); });
    // The server socket may already hold an answer that came with the connection.
    passToPage();
}

RelayConnection::~RelayConnection()
{
    m_server->abort();
}

void RelayConnection::passToPage()
{
    if (m_finished)
        return;
    while (m_server->bytesAvailable() > 0 && m_page->bytesToWrite() + kChunk <= m_bufferCap) {
        const QByteArray bytes = m_server->read(kChunk);
        if (bytes.isEmpty())
            break;
        m_page->sendBinaryMessage(bytes);
        // Out at once rather than on the next turn of the event loop: a game waits for answers.
        m_page->flush();
        if (m_report)
            m_report(m_page->bytesToWrite());
    }
    if (m_server->state() != QAbstractSocket::ConnectedState && m_server->bytesAvailable() == 0)
        finish(QString());
}

void RelayConnection::passToServer(const QByteArray &bytes)
{
    if (m_finished)
        return;
    m_server->write(bytes);
    // Into the kernel's buffer at once, so that what stays here is only what the server has not
    // taken yet.
    m_server->flush();
    if (m_server->bytesToWrite() > m_bufferCap)
        finish(QStringLiteral("the server does not take what the game sends"));
}

void RelayConnection::close()
{
    finish(QString());
}

void RelayConnection::finish(const QString &why)
{
    if (m_finished)
        return;
    m_finished = true;
    if (!why.isEmpty())
        qWarning().noquote() << "Socket relay: closing the connection to" << m_destination << "-" << why;
    disconnect(m_server, nullptr, this, nullptr);
    disconnect(m_page, nullptr, this, nullptr);
    // What the page sent last still reaches the server: disconnectFromHost writes it first.
    m_server->disconnectFromHost();
    m_page->close(why.isEmpty() ? QWebSocketProtocol::CloseCodeNormal : QWebSocketProtocol::CloseCodeTooMuchData);
    emit finished();
    // Gone once both sides have closed, or after a grace period for a side that does not answer.
    const auto closed = [this] {
        if (m_server->state() == QAbstractSocket::UnconnectedState && m_page->state() == QAbstractSocket::UnconnectedState)
            deleteLater();
    };
    connect(m_server, &QTcpSocket::stateChanged, this, closed);
    connect(m_page, &QWebSocket::stateChanged, this, closed);
    QTimer::singleShot(2000, this, &QObject::deleteLater);
    closed();
}
