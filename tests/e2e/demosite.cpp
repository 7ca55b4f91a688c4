/*
 * Serves the demo site directory on a loopback server, with a handler that answers two path
 * prefixes from other places and sends every other path to the directory.
 */
#include "demosite.h"

#include <QFile>

DemoSite::DemoSite(QObject *parent)
    : LoopbackHttpServer(parent)
{
    serveDirectory(QStringLiteral(LAUNCHER_SOURCE_DIR "/demo/site"));
    setHandler([this](const Request &request) {
        // Any path under this prefix gets the system's minified jQuery file, or a 404 if that file
        // cannot be opened.
        if (request.path.startsWith(QLatin1String("/javascript/jquery/"))) {
            QFile file(QStringLiteral("/usr/share/javascript/jquery/jquery.min.js"));
            if (!file.open(QIODevice::ReadOnly))
                return Response::text("not found", "text/plain", 404);
            return Response::text(file.readAll(), "application/javascript");
        }
        // The request path is appended to the test source directory and the file is served as
        // HTML.
        if (request.path.startsWith(QLatin1String("/fixtures/"))) {
            QFile file(QStringLiteral(LAUNCHER_TEST_SOURCE_DIR) + request.path);
            if (!file.open(QIODevice::ReadOnly))
                return Response::text("not found", "text/plain", 404);
            return Response::html(file.readAll());
        }
        return fileResponse(request.path);
    });
}
