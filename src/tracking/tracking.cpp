// PLACEHOLDER: only here so that the core library links while this file is being written.
// Replace this whole file with the real implementation.
#include "tracking/tracking.h"
Tracking::Tracking() {}
Tracking::~Tracking() = default;
Tracking *Tracking::instance() { static Tracking t; return &t; }
void Tracking::addFunnelEvent(const QString &) {}
void Tracking::addDeviceEvent() {}
void Tracking::shutdown() {}
void Tracking::onStart() {}
void Tracking::onAddEvent(const QJsonObject &) {}
void Tracking::doTrack(const QString &) {}
void Tracking::onTrack() {}
void Tracking::onRequestDone() {}
void Tracking::onRequestFailed(QNetworkReply::NetworkError) {}
void Tracking::onRequestTimeout() {}
