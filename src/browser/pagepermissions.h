#pragma once

#include <QWebEnginePage>

class QUrl;

// Answers every permission a page asks for at once, so that no page waits for an answer that
// never comes: the game's own site may lock the pointer (mouse-look in the game); every other
// feature, and every feature for any other page, is denied.
namespace PagePermissions {

QWebEnginePage::PermissionPolicy decide(const QUrl &securityOrigin, QWebEnginePage::Feature feature);

// Connects the page's permission, quota and protocol-handler requests to the answers above.
void install(QWebEnginePage *page);

} // namespace PagePermissions
