#pragma once

#include "loopbackhttpserver.h"

// The bundled demo game site (demo/site) on a loopback server, with jQuery from the system's
// libjs-jquery under /javascript/ as demo/server.py serves it, and this folder's test pages
// under /fixtures/.
class DemoSite : public LoopbackHttpServer
{
    Q_OBJECT
public:
    explicit DemoSite(QObject *parent = nullptr);
};
