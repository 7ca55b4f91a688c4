/*
 * Implements the single-instance check from SingleInstance: a socket name is derived from a hash
 * of organisation, game and user, a new start first tries that name, then claims a lock file held
 * for the launcher's whole life, and only then listens and answers later starts. The calls go in
 * that order: notifyRunningInstance(), claim() when nobody answered, listen() once the application
 * object exists, and stopListening() when quitting. Every exchange checks that the other end runs
 * as m_trustedUserId before anything is sent or obeyed.
 */
#include "app/singleinstance.h"

#include "platform/localpeer.h"
#include "platform/privatepaths.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QWidget>

namespace {
// The server side looks for this word without its newline anywhere in what it reads.
const QByteArray kActivateMessage = QByteArrayLiteral("activate\n");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");
const QString kNamePrefix = QStringLiteral("veltrix-launcher-");
} // namespace

QString SingleInstance::serverName(const QString &organization, const QString &application, const QString &user)
{
    // The newlines keep the parts apart, so "ab"+"c" and "a"+"bc" give different keys.
    const QByteArray key = organization.toUtf8() + '\n' + application.toUtf8() + '\n' + user.toUtf8();
    // The first 24 hex digits of the SHA-256 keep the name short and free of blanks, and no part
    // of the user name appears in it.
    const QString name = kNamePrefix
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
#ifdef Q_OS_UNIX
    // On Unix the socket is a file, so it must sit where no other user can create that name first.
    const QString folder = socketFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath());
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(name);
#else
    return name;
#endif
}

QString SingleInstance::socketFolder(const QString &runtimeDir, const QString &fallbackParent)
{
    if (!runtimeDir.isEmpty() && isPrivateDirectory(runtimeDir))
        return runtimeDir;
    // For user id 1000 and a parent of /tmp this is /tmp/veltrix-launcher-1000.
    const QString fallback = QDir(fallbackParent).filePath(kNamePrefix + QString::number(currentUserId()));
    const bool fallbackUsable = ensurePrivateDirectory(fallback);
    if (!fallbackUsable) {
        qWarning().noquote() << "No private folder for the single-instance socket:" << fallback
                             << "is not a folder of mode 0700 owned by this user; starting without the"
                                " single-instance check";
        return QString();
    }
    // Logged only when a runtime folder was given but refused; an unset one falls back silently.
    if (!runtimeDir.isEmpty()) {
        qInfo().noquote() << "XDG_RUNTIME_DIR" << runtimeDir
                          << "is not a private folder of this user; the single-instance socket goes to" << fallback;
    }
    return fallback;
}

QString SingleInstance::currentUserName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return user;
}

void SingleInstance::bringToFront(QWidget *window)
{
    qInfo("Another start of the launcher brings this window to the front");
    // Clears only the minimized bit, so a maximized or full-screen window keeps that state.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

SingleInstance::SingleInstance(const QString &serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(serverName)
    , m_trustedUserId(currentUserId())
{
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::setTrustedUserId(qint64 userId)
{
    m_trustedUserId = userId;
}

bool SingleInstance::notifyRunningInstance(int timeoutMs)
{
    // No private folder: report nobody running, so this start goes on as the running launcher.
    if (m_serverName.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Checked before anything is written, so a socket planted by another user never receives a
    // request.
    if (!localPeerRunsAs(socket.socketDescriptor(), m_trustedUserId)) {
        qWarning().noquote() << "The single-instance socket" << m_serverName
                             << "is held by another user's process; starting anyway";
        socket.abort();
        return false;
    }
    socket.write(kActivateMessage);
    // Results are not checked: once connected to the player's own launcher the request counts as
    // delivered.
    socket.waitForBytesWritten(timeoutMs);
    // The answer only says that the request arrived; a busy launcher still counts as running.
    socket.waitForReadyRead(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

QString SingleInstance::lockFilePath() const
{
#ifdef Q_OS_UNIX
    // Beside the socket, in the player's private folder.
    return m_serverName + QStringLiteral(".lock");
#else
    // On Windows the name is not a path, so the lock goes to the temporary folder.
    return QDir::temp().filePath(m_serverName + QStringLiteral(".lock"));
#endif
}

bool SingleInstance::claim(int waitMs)
{
    if (m_serverName.isEmpty())
        return true;
    // A fresh lock object on every call; the one kept in m_lock is what holds the lock until
    // destruction.
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // Held for the launcher's whole life: only a holder that no longer runs makes it stale.
    m_lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(waitMs);
    bool waited = false;
    for (;;) {
        // A zero wait lets each round alternate between the lock and a knock on the socket.
        if (m_lock->tryLock(0)) {
            if (waited)
                qInfo("The launcher that was closing has ended; starting");
            return true;
        }
        // Any failure other than "held by someone" means no lock can be made at all.
        if (m_lock->error() != QLockFile::LockFailedError) {
            qWarning().noquote() << "Cannot make the single-instance lock" << lockFilePath() << "; starting without it";
            return true;
        }
        // A launcher that is starting holds the lock before it answers.
        if (notifyRunningInstance(500))
            return false;
        // Each round costs up to about 550 ms (a 500 ms connect wait and a 50 ms pause), so the
        // default 10000 ms allows roughly 18 or more rounds.
        if (deadline.hasExpired()) {
            qWarning("Another launcher has been closing for %d ms and still runs; starting anyway", waitMs);
            return true;
        }
        if (!waited) {
            qInfo("Waiting for the launcher that is closing to end");
            waited = true;
        }
        QThread::msleep(50);
    }
}

void SingleInstance::stopListening()
{
    // Nothing to close when listen() never ran or failed.
    if (!m_server || !m_server->isListening())
        return;
    // Removes the name too: a start from now on finds nobody and waits for the lock.
    m_server->close();
    qInfo("Quitting: no longer answering as the running launcher");
}

bool SingleInstance::listen()
{
    if (m_serverName.isEmpty())
        return false;
    if (!m_server) {
        m_server = new QLocalServer(this);
        // Limits access to the socket to the user, on top of the peer check on each connection.
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::handleNewConnection);
    }
    if (m_server->listen(m_serverName))
        return true;
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Nobody answered on this name a moment ago: it is left over from a crash.
        QLocalServer::removeServer(m_serverName);
        // Only one retry, so a name that cannot be freed ends in the warning below.
        if (m_server->listen(m_serverName))
            return true;
    }
    qWarning().noquote() << "Single-instance socket not available:" << m_server->errorString();
    return false;
}

void SingleInstance::handleNewConnection()
{
    // Takes every pending connection, since several may arrive before this slot runs.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!localPeerRunsAs(socket->socketDescriptor(), m_trustedUserId)) {
            qWarning("Ignoring a single-instance request from another user's process");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            // The answer is written before the signal, so the waiting start can end while this
            // window comes to the front.
            if (!socket->readAll().contains(kActivateMessage.trimmed()))
                return;
            socket->write(kAnswer);
            socket->flush();
            emit activationRequested();
        });
    }
}
