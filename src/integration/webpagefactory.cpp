// PLACEHOLDER: only here so that the core library links while this file is being written.
// Replace this whole file with the real implementation.
#include "integration/webpagefactory.h"
#include "browser/webpage.h"
#include <QWebEngineProfile>
WebPage *createWebPage(QWidget *parent) { return new WebPage(QWebEngineProfile::defaultProfile(), parent); }
void insertProfileScript(QWebEngineProfile *, const QString &, const QString &, int) {}
QString loadWebChannelScript(const QString &) { return QString(); }
