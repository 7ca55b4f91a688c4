/*
 * Drives a QWebEnginePage from tests by running JavaScript and spinning the event loop until the
 * asynchronous answer arrives or a timeout passes. The other helpers build on this to find element
 * centres and to wait for the bridge object, for painted frames and for loads. Mouse input goes as
 * real events to the view's render widget, after waiting for the page to paint.
 */
#include "pageinput.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace PageInput {

static bool runScript(QWebEnginePage *page, const QString &script, int timeoutMs, QVariant *result)
{
    // An answer that comes after the wait gave up must not write into the caller's stack.
    const auto answer = std::make_shared<QPair<bool, QVariant>>(false, QVariant());
    page->runJavaScript(script, [answer](const QVariant &value) {
        answer->second = value;
        answer->first = true;
    });
    // qWaitFor keeps processing events while it waits. On timeout, *result is left untouched and
    // false is returned.
    if (!QTest::qWaitFor([&] { return answer->first; }, timeoutMs))
        return false;
    *result = answer->second;
    return true;
}

QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs)
{
    QVariant result;
    // A timeout yields an empty QVariant.
    return runScript(page, script, timeoutMs, &result) ? result : QVariant();
}

QVariant answerOf(QWebEnginePage *page, const QString &script, int timeoutMs)
{
    QVariant result;
    // A timeout yields the string "<no answer>" instead of evaluate's empty QVariant.
    return runScript(page, script, timeoutMs, &result) ? result : QVariant(QStringLiteral("<no answer>"));
}

QPoint elementCenter(QWebEnginePage *page, const QString &selector)
{
    // The selector goes into a single-quoted JavaScript string, so it must not contain a single
    // quote. A box at left 10, width 100, top 20, height 40 gives the centre (60, 40) in viewport
    // coordinates.
    const QVariantList box = evaluate(page, QStringLiteral("(function() {"
                                                           "  var e = document.querySelector('%1');"
                                                           "  if (!e) return [];"
                                                           "  var r = e.getBoundingClientRect();"
                                                           "  return [r.left + r.width / 2, r.top + r.height / 2];"
                                                           "})()").arg(selector)).toList();
    if (box.size() != 2)
        return QPoint(-1, -1);
    return QPoint(qRound(box.at(0).toDouble()), qRound(box.at(1).toDouble()));
}

static QWidget *renderWidget(QWebEngineView *view)
{
    // The focus proxy is the widget that receives the view's input; without one, the view itself
    // gets the events.
    return view->focusProxy() ? view->focusProxy() : view;
}

void click(QWebEngineView *view, const QPoint &pos)
{
    // A page that has not drawn yet, or a pointer that never entered it, may drop the click
    // (Qt 6's engine does).
    waitForPaint(view->page(), 5000);
    QTest::mouseMove(renderWidget(view), pos);
    // The page takes the press only once it has seen the pointer arrive.
    waitForPaint(view->page(), 5000);
    QTest::mouseClick(renderWidget(view), Qt::LeftButton, Qt::NoModifier, pos);
}

void moveMouse(QWebEngineView *view, const QPoint &pos)
{
    QTest::mouseMove(renderWidget(view), pos);
}

bool waitForBridge(QWebEnginePage *page, int timeoutMs)
{
    // Runs a check script again on each poll until the bridge object exists or the time is up.
    return QTest::qWaitFor(
        [&] { return evaluate(page, QStringLiteral("typeof window.jshelper === 'object'")).toBool(); }, timeoutMs);
}

bool flushBridgeCalls(QWebEnginePage *page)
{
    // Waits for the callback of one real bridge call; the limit is fixed at 10 seconds.
    evaluate(page, QStringLiteral("window.__flushed = false;"
                                  "jshelper.saveSuccessfulLogin(function() { window.__flushed = true; });"));
    return QTest::qWaitFor([&] { return evaluate(page, QStringLiteral("window.__flushed")).toBool(); }, 10000);
}

bool load(QWebEnginePage *page, const QUrl &url, int timeoutMs)
{
    // The spy exists before load() is called, so a quick loadFinished is not missed. Success needs
    // the last emission to carry true.
    QSignalSpy finished(page, &QWebEnginePage::loadFinished);
    page->load(url);
    return finished.wait(timeoutMs) && finished.constLast().at(0).toBool();
}

bool waitForPaint(QWebEnginePage *page, int timeoutMs)
{
    // The second animation frame comes once the first has been drawn.
    evaluate(page, QStringLiteral("window.__painted = false;"
                                  "requestAnimationFrame(function() {"
                                  "  requestAnimationFrame(function() { window.__painted = true; }); });"
                                  "true"));
    // The flag was reset just before, so a true left over from an earlier wait does not count.
    return QTest::qWaitFor([&] { return evaluate(page, QStringLiteral("window.__painted")).toBool(); }, timeoutMs);
}

} // namespace PageInput
