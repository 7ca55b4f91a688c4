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
    // the settings value "instance", and stays for the life of the object.
    Tracking();
    ~Tracking() override;

    // Build an event on the calling thread and queue it to the worker (no user id: dropped).
    void addFunnelEvent(const QString &step);
    void addDeviceEvent();
    // GUI thread: posts what is queued, waits about one second at most, stops the thread.
    void shutdown();

    // Requests still running plus flushes asked for and not yet done.
    int outstandingWork() const { return pendingRequests.loadAcquire(); }

signals:
    void sigStart();
    void sigAdd(QJsonObject json);
    void sigTrack();

private slots:
    void onStart();
    void onAddEvent(const QJsonObject &json);
    void doTrack(const QString &json);
    void onTrack();
    void onRequestDone();
    void onRequestFailed(QNetworkReply::NetworkError error);
    void onRequestTimeout();

private:
    void stopThread();
    void releaseNetwork();

    QList<QJsonObject> events;
    QString collectUrl;
    QThread thread;
    QNetworkAccessManager *networkManager = nullptr;
    QTimer *batchTimer = nullptr;
    QAtomicInt pendingRequests;
};
