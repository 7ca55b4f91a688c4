/*
 * Decides each page permission request at once from its origin and feature, and connects those
 * answers to a page's request signals.
 */
#include "browser/pagepermissions.h"

#include "siterules/gamesite.h"

#include <QUrl>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>

namespace PagePermissions {

QWebEnginePage::PermissionPolicy decide(const QUrl &securityOrigin, QWebEnginePage::Feature feature)
{
    // Only pointer lock from a game-site origin is granted. Any other feature, or any origin
    // outside the game site, falls to the denial below.
    if (feature == QWebEnginePage::MouseLock && isGameSiteUrl(securityOrigin))
        return QWebEnginePage::PermissionGrantedByUser;
    return QWebEnginePage::PermissionDeniedByUser;
}

void install(QWebEnginePage *page)
{
    QObject::connect(page, &QWebEnginePage::featurePermissionRequested, page,
                     [page](const QUrl &securityOrigin, QWebEnginePage::Feature feature) {
                         page->setFeaturePermission(securityOrigin, feature, decide(securityOrigin, feature));
                     });
    // Storage quota and protocol-handler requests are rejected for every page, whatever its
    // origin.
    QObject::connect(page, &QWebEnginePage::quotaRequested, page,
                     [](QWebEngineQuotaRequest request) { request.reject(); });
    QObject::connect(page, &QWebEnginePage::registerProtocolHandlerRequested, page,
                     [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
}

} // namespace PagePermissions
