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
    static Tracking *instance();
    ~Tracking() override;

    // Build an event on the calling thread and queue it to the worker (no user id: dropped).
    void addFunnelEvent(const QString &step);
    void addDeviceEvent();
    // GUI thread: posts what is queued, waits about one second at most, stops the thread.
    void shutdown();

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
    Tracking();

    QList<QJsonObject> events;
    QString collectUrl;
    QThread thread;
    QNetworkAccessManager *networkManager = nullptr;
    QTimer *batchTimer = nullptr;
    QAtomicInt pendingRequests;
};
