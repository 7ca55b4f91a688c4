#pragma once

#include <QUrl>

// The one door from the launcher to the desktop: every address that leaves the launcher for the
// system's browser or mail program goes through here, and nothing else in the launcher calls
// QDesktopServices::openUrl. Only web addresses with a host and mail addresses (with no other
// fields than to, cc, bcc, subject and body) pass; anything else
// (local files, shell namespaces, scripts, registered protocol handlers) could make the desktop run
// something and is refused with one short log line.
namespace SystemBrowser {

bool isOpenable(const QUrl &url);

// Opens the address in the system's browser (or mail program) and returns true, or refuses it.
bool open(const QUrl &url);

// At most this many characters of a refused or opened address reach the log.
constexpr int MaxLoggedLength = 200;
QString forLog(const QString &address);
// A page's address as the log shows it: without user info, query and fragment, cut as forLog cuts.
QString pageForLog(const QUrl &url);

} // namespace SystemBrowser
