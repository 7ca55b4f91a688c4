// PLACEHOLDER: only here so that the core library links while this file is being written.
// Replace this whole file with the real implementation.
#include "integration/urlinterceptor.h"
namespace URLInterceptor {
VXRequestInterceptor *VXRequestInterceptor::instance = nullptr;
VXRequestInterceptor::VXRequestInterceptor(QObject *parent) : QWebEngineUrlRequestInterceptor(parent) {}
VXRequestInterceptor::~VXRequestInterceptor() = default;
void VXRequestInterceptor::install(QObject *) {}
bool VXRequestInterceptor::isExternalUrl(const QUrl &) { return false; }
bool VXRequestInterceptor::matches(const QUrl &) const { return false; }
void VXRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &) {}
}
