#pragma once

#include <QString>
#include <QStringList>

class QUrl;
class QWebEnginePage;

// What isGameSiteUrl checks, as data: handed to code that must apply the same rule elsewhere
// (inside a page, before its own scripts run). Host names in ASCII (punycode), lower case.
struct GameSiteScope
{
    QStringList exactOrigins; // BetaUrls and AdminUrls entries that may hold game pages, as web origins
    QString host;             // GameURL's host; empty: no game site
    QString domain;           // its registrable domain; empty: the host stands only for itself
    int port = -1;            // GameURL's port, -1: the page's own scheme's default port
};
GameSiteScope gameSiteScope();

// Whether an address belongs to the game's own site, the only pages that may use the credential
// and identity functions of the page bridge:
// - https (plain http only on the player's own machine, a loopback host) on exactly the host and
//   port of GameURL, read as the main window reads it, or on the registrable domain of that host
//   or one of its subdomains (never a public suffix such as co.uk or github.io), same port;
// - or exactly the scheme, host and port of an entry of BetaUrls or AdminUrls, under the same
//   https-or-loopback rule: a plain http entry loads, but its pages are not the game site.
bool isGameSiteUrl(const QUrl &url);
// The same rule against a scope taken before (code off the GUI thread keeps its own copy).
bool isGameSiteUrl(const QUrl &url, const GameSiteScope &scope);
// The host part of the rule alone: GameURL's host, its registrable domain or a subdomain of it
// (ASCII or Unicode, any case). Beta and admin entries do not count: they name origins, not hosts.
bool isGameSiteHost(const QString &host, const GameSiteScope &scope);

// The address's web origin as a page's location.origin writes it: scheme, host and the port only
// where it is not the scheme's default ("https://www.corsairgale.com", "http://127.0.0.1:18765").
QString webOrigin(const QUrl &url);

// The address that decides what a page may do. A page's address changes as soon as the launcher
// asks it to load another one, while the document on screen stays until the new one commits (and
// a history step shows the target in the history before it commits): of the page's address and
// its history's current entry, the one that is not the game's site, or the address when both are.
// A page that has committed nothing yet has no address that counts.
QUrl pageTrustAddress(const QWebEnginePage *page);
bool isGameSitePage(const QWebEnginePage *page);

// One of the site's internal pages, where it goes after a login it accepted: only a page of the
// game's own site counts (the launcher's own error page names the failed address in its text).
bool isInternalGamePage(const QUrl &url);

// One of the pages where the game itself runs, its map or its game page: a reload there would
// throw the player out of the running game, so F5 does nothing there and quitting asks first.
bool isRunningGamePage(const QUrl &url);
// What in an address makes it such a page.
QStringList runningGamePageMarkers();
