#pragma once

#include <QString>

// What of a line a page's script writes to the console may reach the launcher's log.
namespace ConsoleMessage {

// The line with each address in it written as the launcher logs addresses: no user name or
// password, query or fragment; a data: address cut to its type, a javascript: one to its scheme;
// the socket relay's key (the first path segment of a WebSocket address on the player's machine)
// masked.
QString forLog(const QString &text);

// The Flash player saying that it draws without WebGL, which it does wherever the engine gives a
// page none: expected, not an error.
bool isRendererFallback(const QString &text);

// The renderer the Flash player says it got when it starts a movie ("New Ruffle instance created
// (... | Used renderer: webgl)"): "webgl" for WebGL, of its own or through wgpu, "canvas" for its 2D
// canvas renderer, its own word for any other; empty for any other line.
QString flashRenderer(const QString &text);

} // namespace ConsoleMessage
