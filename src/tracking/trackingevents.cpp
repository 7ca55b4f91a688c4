/*
 * Builds the analytics events as JSON objects from values the caller passes in, and describes the
 * current machine for the device event. Both builders share one envelope: "eventName", "userID"
 * and an "eventParams" object that starts with a fixed "platform" and the "projectID".
 * eventOutlines builds one event of each kind and reads their key names back, so the list shown to
 * the player follows whatever keys the builders insert.
 */
#include "tracking/trackingevents.h"

#include "platform/wow64.h"

#include <QSysInfo>

namespace TrackingEvents {

// For instance 3 and user "abc", "Nova Drift" gets "abc" and any other game name gets "3|abc"; the
// comparison is exact and case-sensitive.
QString userId(const QString &gameName, const QVariant &userIdValue, const QVariant &instanceValue)
{
    if (gameName == QLatin1String("Nova Drift"))
        return userIdValue.toString();
    return instanceValue.toString() + QLatin1Char('|') + userIdValue.toString();
}

int projectId(const QVariant &instanceValue)
{
    return instanceValue.toInt();
}

QJsonObject funnelEvent(const QString &userId, int projectId, const QString &clientVersion, const QString &step)
{
    QJsonObject params;
    params.insert(QStringLiteral("platform"), QStringLiteral("DLC"));
    params.insert(QStringLiteral("projectID"), projectId);
    params.insert(QStringLiteral("clientVersion"), clientVersion);
    params.insert(QStringLiteral("clientFunnelStep"), step);

    QJsonObject event;
    event.insert(QStringLiteral("eventName"), QStringLiteral("clientFunnel"));
    event.insert(QStringLiteral("userID"), userId);
    event.insert(QStringLiteral("eventParams"), params);
    return event;
}

QJsonObject deviceEvent(const QString &userId, int projectId, const QString &clientVersion,
                        const DeviceDescription &device)
{
    QJsonObject params;
    params.insert(QStringLiteral("platform"), QStringLiteral("DLC"));
    params.insert(QStringLiteral("projectID"), projectId);
    // Both support flags come from the one underWow64 value, so they are always each other's
    // opposite.
    params.insert(QStringLiteral("supports64BitProcesses"), device.underWow64);
    params.insert(QStringLiteral("supports32BitProcesses"), !device.underWow64);
    params.insert(QStringLiteral("cpuArchitecture"), device.cpuArchitecture);
    params.insert(QStringLiteral("operatingSystem"), device.operatingSystem);
    params.insert(QStringLiteral("operatingSystemVersion"), device.operatingSystemVersion);
    // The device name is a fixed prefix plus the client version; for example, version "1.2" gives
    // "VeltrixClient 1.2".
    params.insert(QStringLiteral("deviceName"), QStringLiteral("VeltrixClient ") + clientVersion);

    QJsonObject event;
    event.insert(QStringLiteral("eventName"), QStringLiteral("clientDevice"));
    event.insert(QStringLiteral("userID"), userId);
    event.insert(QStringLiteral("eventParams"), params);
    return event;
}

QList<EventOutline> eventOutlines()
{
    QList<EventOutline> outlines;
    // Empty arguments are enough because only the key names are read, never the values.
    const QJsonObject events[] = {funnelEvent(QString(), 0, QString(), QString()),
                                  deviceEvent(QString(), 0, QString(), DeviceDescription())};
    for (const QJsonObject &event : events) {
        EventOutline outline;
        outline.name = event.value(QStringLiteral("eventName")).toString();
        // QJsonObject keeps its keys sorted, so the fields are "userID" followed by the parameter
        // names in alphabetical order, not in the order they were inserted.
        outline.fields << QStringLiteral("userID") << event.value(QStringLiteral("eventParams")).toObject().keys();
        outlines.append(outline);
    }
    return outlines;
}

DeviceDescription currentDevice()
{
    DeviceDescription device;
    device.underWow64 = isWow64Process();
    device.cpuArchitecture = QSysInfo::currentCpuArchitecture();
    // For example, a product type of "windows" is reported as "WINDOWS".
    device.operatingSystem = QSysInfo::productType().toUpper();
    device.operatingSystemVersion = QSysInfo::productVersion();
    return device;
}

} // namespace TrackingEvents
