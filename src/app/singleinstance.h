#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

// One launcher per player and game: the first start listens on a local socket named from the
// organisation, the game and the user; a later start finds it, asks it to come to the front and
// ends before it writes or sends anything.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // A name without blanks or path characters; on Unix inside XDG_RUNTIME_DIR when that is set.
    static QString serverName(const QString &organization, const QString &application, const QString &user);
    static QString currentUserName();
    // Shows the window in front, leaving it maximized or full screen when it was.
    static void bringToFront(QWidget *window);

    explicit SingleInstance(const QString &serverName, QObject *parent = nullptr);

    // Works without an application object. True when a running launcher took the request.
    bool notifyRunningInstance(int timeoutMs = 2000);
    // Needs the application object. A name left behind by a launcher that crashed is removed.
    bool listen();

signals:
    void activationRequested();

private:
    void handleNewConnection();

    QString m_serverName;
    QLocalServer *m_server = nullptr;
};
