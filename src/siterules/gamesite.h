#pragma once

class QUrl;

// Whether an address belongs to the game's own site, the only pages that may use the credential
// and identity functions of the page bridge:
// - https (plain http only on the player's own machine, a loopback host) on exactly the host and
//   port of GameURL, read as the main window reads it, or on the registrable domain of that host
//   or one of its subdomains (never a public suffix such as co.uk or github.io), same port;
// - or exactly the scheme, host and port of an entry of BetaUrls or AdminUrls.
bool isGameSiteUrl(const QUrl &url);
