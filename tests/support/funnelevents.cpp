/*
 * Pulls the clientFunnelStep out of tracking events, keeping their order. The events come either
 * from the first argument of each signal a QSignalSpy recorded, or from the JSON body of each
 * request a loopback server received. Both overloads share one extraction helper.
 */
#include "funnelevents.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace {
QString stepOf(const QJsonObject &event)
{
    // A missing eventParams object or step key yields an empty string, not an error.
    return event.value(QStringLiteral("eventParams")).toObject().value(QStringLiteral("clientFunnelStep")).toString();
}
} // namespace

QStringList funnelSteps(const QSignalSpy &sigAddSpy)
{
    QStringList steps;
    for (const QList<QVariant> &arguments : sigAddSpy)
        steps.append(stepOf(arguments.at(0).toJsonObject()));
    return steps;
}

QStringList funnelSteps(const QList<LoopbackHttpServer::Request> &requests)
{
    QStringList steps;
    for (const LoopbackHttpServer::Request &request : requests)
        steps.append(stepOf(QJsonDocument::fromJson(request.body).object()));
    return steps;
}
