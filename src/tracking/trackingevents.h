#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The analytics events as JSON objects. Pure functions: the caller reads the settings, the
// configuration and the system, and passes the values in.
namespace TrackingEvents {

// What the device event says about the computer.
struct DeviceDescription
{
    bool underWow64 = false;
    QString cpuArchitecture;
    QString operatingSystem;         // upper case
    QString operatingSystemVersion;
};

// The player as the collect service knows him: the user id alone for "Nova Drift", otherwise
// "<instance>|<user id>".
QString userId(const QString &gameName, const QVariant &userIdValue, const QVariant &instanceValue);
// The settings value "instance" as a number; 0 when it is absent or not a number.
int projectId(const QVariant &instanceValue);

QJsonObject funnelEvent(const QString &userId, int projectId, const QString &clientVersion, const QString &step);
QJsonObject deviceEvent(const QString &userId, int projectId, const QString &clientVersion,
                        const DeviceDescription &device);

// An event as the player is told about it: its "eventName" and the names of what it carries
// ("userID", then the names in "eventParams"), read from an event built by the functions above.
struct EventOutline
{
    QString name;
    QStringList fields;
};
QList<EventOutline> eventOutlines();

// This computer, as QSysInfo and Windows describe it.
DeviceDescription currentDevice();

} // namespace TrackingEvents
