#pragma once

#include <QAtomicInt>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QThread>

class QNetworkAccessManager;
class QTimer;

// Posts usage events to the analytics collect service from its own "Tracking thread".
class Tracking : public QObject
{
    Q_OBJECT
public:
    // The launcher's one service, created on first use.
    static Tracking *instance();
    // A service of its own (tests): the collect URL is chosen here, from the configuration and
    // the settings value "instance", and stays for the life of the object; so is the player's
    // choice whether usage statistics are sent (settings value "usageStatistics", on when absent).
    Tracking();
    ~Tracking() override;

    // Build an event on the calling thread and queue it to the worker (no user id, or usage
    // statistics off: dropped).
    void addFunnelEvent(const QString &step);
    void addDeviceEvent();
    // GUI thread: posts what is queued, waits about one second at most, stops the thread.
    void shutdown();

    // Whether usage statistics are sent. Turning them off drops at once what is queued and cuts
    // the requests still running; the choice is kept in the settings for later starts.
    bool isEnabled() const { return enabled.loadAcquire() != 0; }
    void setEnabled(bool on);

    // Requests still running plus flushes asked for and not yet done.
    int outstandingWork() const { return pendingRequests.loadAcquire(); }

signals:
    void sigStart();
    void sigAdd(QJsonObject json);
    void sigTrack();
    void sigDiscard();
    // GUI thread, from setEnabled.
    void enabledChanged(bool on);

private slots:
    void onStart();
    void onAddEvent(const QJsonObject &json);
    void doTrack(const QString &json);
    void onTrack();
    void onRequestDone();
    void onRequestFailed(QNetworkReply::NetworkError error);
    void onRequestTimeout();
    void onDiscard();

private:
    void stopThread();
    void releaseNetwork();

    QList<QJsonObject> events;
    QString collectUrl;
    QThread thread;
    QNetworkAccessManager *networkManager = nullptr;
    QTimer *batchTimer = nullptr;
    QAtomicInt pendingRequests;
    QAtomicInt enabled;
};
