#pragma once

#include "loopbackhttpserver.h"

#include <QList>
#include <QStringList>

class QSignalSpy;

// The clientFunnelStep of every event, in order; an event without one (a device event) gives "".
// From a spy on Tracking::sigAdd:
QStringList funnelSteps(const QSignalSpy &sigAddSpy);
// From the bodies that reached a collect server, in the order they arrived:
QStringList funnelSteps(const QList<LoopbackHttpServer::Request> &requests);
