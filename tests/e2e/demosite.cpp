#include "demosite.h"

#include <QFile>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

DemoSite::DemoSite(QObject *parent)
    : LoopbackHttpServer(parent)
{
    serveDirectory(QStringLiteral(LAUNCHER_SOURCE_DIR "/demo/site"));
    setHandler([this](const Request &request) {
        if (request.path.startsWith(QLatin1String("/javascript/jquery/"))) {
            QFile file(QStringLiteral("/usr/share/javascript/jquery/jquery.min.js"));
            if (!file.open(QIODevice::ReadOnly))
                return Response::text("not found", "text/plain", 404);
            return Response::text(file.readAll(), "application/javascript");
        }
        if (request.path.startsWith(QLatin1String("/fixtures/"))) {
            QFile file(QStringLiteral(LAUNCHER_TEST_SOURCE_DIR) + request.path);
            if (!file.open(QIODevice::ReadOnly))
                return Response::text("not found", "text/plain", 404);
            return Response::html(file.readAll());
        }
        return fileResponse(request.path);
    });
}

QVariant DemoSite::evaluate(QWebEnginePage *page, const QString &script, int timeoutMs)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, timeoutMs))
        return QVariant();
    return result;
}

bool DemoSite::waitForBridge(QWebEnginePage *page, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] { return evaluate(page, QStringLiteral("typeof window.jshelper === 'object'")).toBool(); }, timeoutMs);
}

bool DemoSite::flushBridgeCalls(QWebEnginePage *page)
{
    evaluate(page, QStringLiteral("window.__flushed = false;"
                                  "jshelper.saveSuccessfulLogin(function() { window.__flushed = true; });"));
    return QTest::qWaitFor([&] { return evaluate(page, QStringLiteral("window.__flushed")).toBool(); }, 10000);
}

QPoint DemoSite::elementCenter(QWebEnginePage *page, const QString &selector)
{
    const QVariantList box = evaluate(page, QStringLiteral("(function() {"
                                                           "  var r = document.querySelector('%1').getBoundingClientRect();"
                                                           "  return [r.left + r.width / 2, r.top + r.height / 2];"
                                                           "})()").arg(selector)).toList();
    if (box.size() != 2)
        return QPoint(-1, -1);
    return QPoint(qRound(box.at(0).toDouble()), qRound(box.at(1).toDouble()));
}

void DemoSite::click(QWebEngineView *view, const QPoint &pos)
{
    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, pos);
}
