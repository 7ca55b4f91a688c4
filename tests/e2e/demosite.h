#pragma once

#include "loopbackhttpserver.h"

#include <QPoint>
#include <QString>
#include <QVariant>

class QWebEnginePage;
class QWebEngineView;

// The bundled demo game site (demo/site) on a loopback server, with jQuery from the system's
// libjs-jquery under /javascript/ as demo/server.py serves it, and this folder's test pages
// under /fixtures/.
class DemoSite : public LoopbackHttpServer
{
    Q_OBJECT
public:
    explicit DemoSite(QObject *parent = nullptr);

    // Runs a script in the page's main world and waits for its result (invalid on timeout).
    static QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs = 10000);
    // Waits until the page's channel callback has set window.jshelper.
    static bool waitForBridge(QWebEnginePage *page, int timeoutMs = 15000);
    // Waits until every bridge call that the page made before has been handled: the channel
    // answers every call that carries a callback, in order, after the ones before it.
    static bool flushBridgeCalls(QWebEnginePage *page);
    // Centre of the element's box in view coordinates (CSS pixels at zoom 1).
    static QPoint elementCenter(QWebEnginePage *page, const QString &selector);
    // A real mouse click into the view's render widget.
    static void click(QWebEngineView *view, const QPoint &pos);
};
