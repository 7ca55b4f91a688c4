// PLACEHOLDER: only here so that the core library links while this file is being written.
// Replace this whole file with the real implementation.
#include "integration/gamesite.h"
#include <QUrl>
bool isGameSiteUrl(const QUrl &) { return false; }
