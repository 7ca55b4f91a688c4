#include "tracking/tracking.h"

#include "config/launcherconfig.h"
#include "config/settingskeys.h"
#include "tracking/trackingevents.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSettings>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

namespace {

QString chooseCollectUrl()
{
    const GameConfig config = LauncherConfig::instance()->gameConfig;
    const int instanceId = QSettings().value(SettingsKeys::Instance).toInt();
    const QString key = config.testInstanceIds().contains(instanceId) ? config.ddnaEnvKeyTest()
                                                                      : config.ddnaEnvKeyLive();
    return config.ddnaUrl() + QStringLiteral("/collect/api/") + key;
}

// The "userID" and "projectID" of the stored player; false, with the log line, while no user is
// known (the event is then dropped).
bool storedPlayer(QString &userId, int &projectId)
{
    QSettings settings;
    const QVariant user = settings.value(SettingsKeys::UserId);
    if (user.toString().isEmpty()) {
        qDebug() << "User is not set";
        return false;
    }
    const QVariant instanceValue = settings.value(SettingsKeys::Instance);
    userId = TrackingEvents::userId(LauncherConfig::instance()->gameConfig.gameName(), user, instanceValue);
    projectId = TrackingEvents::projectId(instanceValue);
    return true;
}

} // namespace

Tracking *Tracking::instance()
{
    static Tracking tracking;
    static const bool stopsWithApplication = [] {
        // An exit that never reaches shutdown() must not leave the thread running into static
        // destruction, where the network classes it still uses are already gone.
        qAddPostRoutine([] { Tracking::instance()->stopThread(); });
        return true;
    }();
    Q_UNUSED(stopsWithApplication)
    return &tracking;
}

Tracking::Tracking()
    : QObject(nullptr)
{
    qRegisterMetaType<QNetworkReply::NetworkError>("QNetworkReply::NetworkError");

    collectUrl = chooseCollectUrl();
    enabled.storeRelease(QSettings().value(SettingsKeys::UsageStatistics, SettingsKeys::UsageStatisticsDefault).toBool() ? 1 : 0);
    if (!isEnabled())
        qInfo("Usage statistics are off: no events are sent");

    connect(this, &Tracking::sigStart, this, &Tracking::onStart, Qt::QueuedConnection);
    connect(this, &Tracking::sigAdd, this, &Tracking::onAddEvent, Qt::QueuedConnection);
    connect(this, &Tracking::sigTrack, this, &Tracking::onTrack, Qt::QueuedConnection);
    connect(this, &Tracking::sigDiscard, this, &Tracking::onDiscard, Qt::QueuedConnection);
    // The network objects belong to the worker thread and are deleted there, while its event
    // dispatcher still exists, however the thread is ended.
    connect(&thread, &QThread::finished, this, &Tracking::releaseNetwork, Qt::DirectConnection);

    thread.setObjectName(QStringLiteral("Tracking thread"));
    thread.start();
    moveToThread(&thread);
    emit sigStart();
}

Tracking::~Tracking()
{
    stopThread();
}

void Tracking::setEnabled(bool on)
{
    QSettings().setValue(SettingsKeys::UsageStatistics, on);
    if (enabled.fetchAndStoreOrdered(on ? 1 : 0) == (on ? 1 : 0))
        return;
    qInfo(on ? "Usage statistics turned on" : "Usage statistics turned off: no events are sent");
    if (!on)
        emit sigDiscard();
    emit enabledChanged(on);
}

void Tracking::addFunnelEvent(const QString &step)
{
    if (!isEnabled())
        return;
    QString userId;
    int projectId = 0;
    if (!storedPlayer(userId, projectId))
        return;
    emit sigAdd(TrackingEvents::funnelEvent(userId, projectId, LauncherConfig::instance()->gameConfig.version(), step));
    qDebug().noquote() << QStringLiteral("added funneltracking: ") + step;
}

void Tracking::addDeviceEvent()
{
    if (!isEnabled())
        return;
    qDebug().noquote() << "cpuArchitecture" << QSysInfo::currentCpuArchitecture();
    qDebug().noquote() << "productType" << QSysInfo::productType().toUpper();
    qDebug().noquote() << "productVersion" << QSysInfo::productVersion();
    qDebug().noquote() << "prettyProductName" << QSysInfo::prettyProductName();

    QString userId;
    int projectId = 0;
    if (!storedPlayer(userId, projectId))
        return;
    emit sigAdd(TrackingEvents::deviceEvent(userId, projectId, LauncherConfig::instance()->gameConfig.version(),
                                            TrackingEvents::currentDevice()));
}

void Tracking::shutdown()
{
    // A second call finds the thread stopped: nothing would ever bring the count back down.
    if (!thread.isRunning())
        return;

    pendingRequests.fetchAndAddOrdered(1);
    emit sigTrack();
    if (pendingRequests.loadAcquire() != 0)
        qDebug() << "waiting for tracking requests to finish...";
    // At most 1000 naps of 1 ms and never past one second: on a busy machine each nap overruns.
    const QDeadlineTimer deadline(1000);
    for (int i = 0; i < 1000 && !deadline.hasExpired(); ++i) {
        if (pendingRequests.loadAcquire() == 0)
            break;
        QThread::usleep(1000);
    }
    stopThread();
}

void Tracking::stopThread()
{
    if (!thread.isRunning())
        return;
    thread.quit();
    thread.wait(QDeadlineTimer(QDeadlineTimer::Forever));
}

void Tracking::releaseNetwork()
{
    // Runs on the worker thread as it ends; unfinished replies go with their manager.
    delete batchTimer;
    batchTimer = nullptr;
    delete networkManager;
    networkManager = nullptr;
}

void Tracking::onStart()
{
    networkManager = new QNetworkAccessManager(this);
    batchTimer = new QTimer(this);
    batchTimer->setSingleShot(true);
    connect(batchTimer, &QTimer::timeout, this, &Tracking::onTrack, Qt::QueuedConnection);
}

void Tracking::onAddEvent(const QJsonObject &json)
{
    // Queued before the player turned usage statistics off.
    if (!isEnabled())
        return;
    events.append(json);
    // Not restarted by later events: the batch goes one second after its first event.
    if (batchTimer && !batchTimer->isActive())
        batchTimer->start(1000);
}

void Tracking::onTrack()
{
    if (batchTimer)
        batchTimer->stop();
    for (const QJsonObject &event : qAsConst(events))
        doTrack(QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
    events.clear();
    if (sender() == this)
        pendingRequests.fetchAndAddOrdered(-1);
}

void Tracking::doTrack(const QString &json)
{
    if (LauncherConfig::instance()->gameConfig.ddnaUrl().isEmpty()) {
        qDebug() << "ddna URL is not set";
        return;
    }
    if (!networkManager || !isEnabled())
        return;

    // JSON travels as UTF-8, whatever the local code page.
    const QByteArray body = json.toUtf8();
    QNetworkRequest request(QUrl(collectUrl, QUrl::TolerantMode));
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Content-Length", QByteArray::number(body.size()));
    QNetworkReply *reply = networkManager->post(request, body);

    connect(reply, &QNetworkReply::finished, this, &Tracking::onRequestDone, Qt::QueuedConnection);
    connect(reply, &QNetworkReply::errorOccurred, this, &Tracking::onRequestFailed, Qt::QueuedConnection);
    pendingRequests.fetchAndAddOrdered(1);

    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &Tracking::onRequestTimeout, Qt::QueuedConnection);
    timer->start(1000);
}

void Tracking::onDiscard()
{
    events.clear();
    if (batchTimer)
        batchTimer->stop();
    if (!networkManager)
        return;
    // Each aborted reply ends in onRequestFailed, which brings the count down.
    const QList<QNetworkReply *> replies = networkManager->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        if (!reply->isFinished())
            reply->abort();
    }
}

void Tracking::onRequestDone()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    if (reply->error() != QNetworkReply::NoError)
        return;  // onRequestFailed accounts for it
    reply->deleteLater();
    pendingRequests.fetchAndAddOrdered(-1);
}

void Tracking::onRequestFailed(QNetworkReply::NetworkError error)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    qDebug() << "tracking request failed with error" << error;
    reply->deleteLater();
    pendingRequests.fetchAndAddOrdered(-1);
}

void Tracking::onRequestTimeout()
{
    auto *timer = qobject_cast<QTimer *>(sender());
    if (!timer)
        return;
    auto *reply = qobject_cast<QNetworkReply *>(timer->parent());
    if (!reply)
        return;
    // Ends in onRequestFailed with OperationCanceledError, which brings the count down.
    if (!reply->isFinished())
        reply->abort();
}
