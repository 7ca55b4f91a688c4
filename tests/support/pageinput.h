#pragma once

#include <QPoint>
#include <QString>
#include <QVariant>

class QWebEnginePage;
class QWebEngineView;

// What a player and a page do to a view in tests: scripts whose results are awaited, and real
// mouse input into the view's render widget, which the engine counts as a user gesture.
namespace PageInput {

// Runs a script in the page's main world and waits for its result (invalid on timeout).
QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs = 10000);
// The same, but a page that does not answer in time gives the text "<no answer>": an invalid
// value would read as false, 0 or "" and so pass a check that expects one of those.
QVariant answerOf(QWebEnginePage *page, const QString &script, int timeoutMs = 10000);
// Centre of the first element that the selector matches, in view coordinates; (-1, -1) if none.
QPoint elementCenter(QWebEnginePage *page, const QString &selector);
void click(QWebEngineView *view, const QPoint &pos);
void moveMouse(QWebEngineView *view, const QPoint &pos);
// Waits until the launcher's channel script has set window.jshelper in the page.
bool waitForBridge(QWebEnginePage *page, int timeoutMs = 15000);
// Waits until every bridge call that the page made before has been handled: the channel answers
// every call that carries a callback, in order, after the ones before it.
bool flushBridgeCalls(QWebEnginePage *page);
// Loads the address and waits for a successful load.
bool load(QWebEnginePage *page, const QUrl &url, int timeoutMs = 15000);
// Waits until the page draws frames: the engine drops input that comes before a page's first
// paint, which on a busy machine can be well after the load.
bool waitForPaint(QWebEnginePage *page, int timeoutMs = 10000);

} // namespace PageInput
