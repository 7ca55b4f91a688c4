#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

// One launcher per player and game: the first start listens on a local socket named from the
// organisation, the game and the user; a later start finds it, asks it to come to the front and
// ends before it writes or sends anything. Both ends talk only to a process of the same user, so
// nobody else can make the player's launcher end or come to the front.
// A launcher that is closing stops answering at once but lives on for a moment (it hands its last
// events to the network, the engine shuts down); each launcher also holds a lock file for its whole
// life, so that a start in that moment waits for the closing one to end and then starts normally.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // A name without blanks; on Unix a path inside socketFolder(). Empty when there is no private
    // folder for it: the launcher then runs without the single-instance check.
    static QString serverName(const QString &organization, const QString &application, const QString &user);
    // A folder that only the player can enter, so that nobody else can take the socket's name
    // first: runtimeDir when it is a folder of the player with mode 0700, otherwise
    // <fallbackParent>/veltrix-launcher-<uid>, created 0700 and used only when it then is such a
    // folder (not a link, not another user's, not looser). Empty, with one log line, when neither is.
    static QString socketFolder(const QString &runtimeDir, const QString &fallbackParent);
    static QString currentUserName();
    // Shows the window in front, leaving it maximized or full screen when it was.
    static void bringToFront(QWidget *window);

    explicit SingleInstance(const QString &serverName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // How long a start waits for a closing launcher to end.
    static constexpr int ClosingWaitMs = 10000;

    // The user whose launchers this one answers and obeys; the player (this process's user) by default.
    void setTrustedUserId(qint64 userId);

    // Works without an application object. True when a running launcher took the request.
    bool notifyRunningInstance(int timeoutMs = 2000);
    // After notifyRunningInstance() found nobody: takes the lock that a launcher holds for its
    // whole life, waiting up to waitMs while a closing one still holds it. False when a launcher
    // that answers turned up meanwhile (it took the request: end now); true otherwise, also when
    // the wait ran out (one log line) or no lock can be made (no private folder).
    bool claim(int waitMs = ClosingWaitMs);
    // Needs the application object. A name left behind by a launcher that crashed is removed.
    bool listen();
    // Quitting has begun: later starts no longer reach this launcher (they wait for its end).
    void stopListening();

signals:
    void activationRequested();

private:
    void handleNewConnection();

    QString lockFilePath() const;

    QString m_serverName;
    qint64 m_trustedUserId;
    QLocalServer *m_server = nullptr;
    std::unique_ptr<QLockFile> m_lock;
};
