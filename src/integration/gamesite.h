#pragma once

class QUrl;

// Whether an address belongs to the game's own site: http or https on the host of GameURL or a
// subdomain of its domain, or on a host of BetaUrls or AdminUrls. Only such pages may use the
// credential and identity functions of the page bridge.
bool isGameSiteUrl(const QUrl &url);
