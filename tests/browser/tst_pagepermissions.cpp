/*
 * Checks how pages in a LauncherWindow get their permission requests answered. One loopback server
 * serves a canvas page whose click handler runs whatever script the test stored in window.ask; the
 * page records the result in window.outcome. Each row loads that page under one of two host names,
 * clicks the canvas, and waits for the outcome. It then checks that exactly one request, for the
 * row's feature, reached the page. The game address is set to the server's root in initTestCase.
 */
#include "browser/webview.h"
#include "config/launcherconfig.h"
#include "siterules/urlinterceptor.h"
#include "tracking/tracking.h"
#include "window/launcherwindow.h"

#include "loopbackhttpserver.h"
#include "pageinput.h"
#include "testsettings.h"
#include "toplevelwidgets.h"
#include "webenginetestmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <memory>

// What pages get when they ask for a permission: an answer at once, and a yes only for the game
// site's pointer lock.
class TestPagePermissions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void requestsAnsweredAtOnce_data();
    void requestsAnsweredAtOnce();

private:
    std::unique_ptr<TestSettings> m_settings;
    // Serves the same page for every path and host; listening starts in initTestCase.
    LoopbackHttpServer m_server;
    QObject m_interceptorOwner;
};

void TestPagePermissions::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("VeltrixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("PagePermissionsTest"));
    m_settings = std::make_unique<TestSettings>();
    // The spy records the feature only when its type is known before the first request.
    qRegisterMetaType<QWebEnginePage::Feature>();
    // Must listen before its url can be used for the game address below.
    QVERIFY(m_server.listen());
    m_server.setHandler([](const LoopbackHttpServer::Request &) {
        // A click anywhere runs the script the test put into window.ask.
        return LoopbackHttpServer::Response::html(
            "<html><head><title>page</title><style>body{margin:0} canvas{display:block;width:100vw;height:100vh}</style>"
            "</head><body><canvas id='area'></canvas><script>"
            "document.addEventListener('pointerlockchange', function() {"
            "  window.outcome = document.pointerLockElement ? 'locked' : 'unlocked'; });"
            "document.addEventListener('pointerlockerror', function() { window.outcome = 'lock refused'; });"
            "document.getElementById('area').onclick = function() { eval(window.ask); };"
            "</script></body></html>");
    });
    LauncherConfig::instance()->gameConfig.setGameUrl(m_server.url(QStringLiteral("/")).toString());
    LauncherConfig::instance()->gameConfig.setDdnaUrl(QString());
    URLInterceptor::VXRequestInterceptor::install(&m_interceptorOwner);
}

void TestPagePermissions::cleanupTestCase()
{
    Tracking::instance()->shutdown();
}

void TestPagePermissions::requestsAnsweredAtOnce_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("ask");
    QTest::addColumn<int>("feature");
    QTest::addColumn<QString>("expected");

    const QString gameSite = QStringLiteral("127.0.0.1");
    const QString foreign = QStringLiteral("localhost");
    const QString pointerLock = QStringLiteral("document.getElementById('area').requestPointerLock()");
    const QString notification =
        QStringLiteral("Notification.requestPermission().then(function(r) { window.outcome = r; })");
    const QString geolocation = QStringLiteral(
        "navigator.geolocation.getCurrentPosition(function() { window.outcome = 'position'; },"
        " function(e) { window.outcome = e.code === e.PERMISSION_DENIED ? 'denied' : 'error ' + e.code; })");

    // Only pointer lock on the game site is granted. Notifications are denied on both hosts, and
    // location on the game site too. Each refusal must reach the page's own deny path, because a
    // request left unanswered would run into the 10 s wait.
    QTest::newRow("pointer lock, game site") << gameSite << pointerLock << int(QWebEnginePage::MouseLock) << "locked";
    QTest::newRow("pointer lock, other page") << foreign << pointerLock << int(QWebEnginePage::MouseLock) << "lock refused";
    QTest::newRow("notifications, game site") << gameSite << notification << int(QWebEnginePage::Notifications) << "denied";
    QTest::newRow("notifications, other page") << foreign << notification << int(QWebEnginePage::Notifications) << "denied";
    QTest::newRow("location, game site") << gameSite << geolocation << int(QWebEnginePage::Geolocation) << "denied";
}

void TestPagePermissions::requestsAnsweredAtOnce()
{
    QFETCH(QString, host);
    QFETCH(QString, ask);
    QFETCH(int, feature);
    QFETCH(QString, expected);

    LauncherWindow window;
    QVERIFY(showExposed(&window, QSize(800, 600)));
    // Pointer lock needs the focus, which a window without a window manager gets only when asked.
    window.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    WebView *view = window.currentTab();
    // The page is loaded under the row's host, with the same server behind both names.
    QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/page"), host)));
    // Made after the load, so only requests caused by the click are recorded.
    QSignalSpy asked(view->page(), &QWebEnginePage::featurePermissionRequested);

    // The script is wrapped as a JSON array of one string and read back with [0], so quotes and
    // other characters in it arrive intact as a JavaScript string.
    PageInput::evaluate(view->page(), QStringLiteral("window.ask = %1; true").arg(
                                          QString::fromUtf8(QJsonDocument(QJsonArray{ask}).toJson(QJsonDocument::Compact))
                                          + QStringLiteral("[0]")));
    // A real click provides the user gesture that pointer lock requires.
    PageInput::click(view, PageInput::elementCenter(view->page(), QStringLiteral("#area")));

    QTRY_COMPARE_WITH_TIMEOUT(PageInput::evaluate(view->page(), QStringLiteral("String(window.outcome)")).toString(),
                              expected, 10000);
    QList<int> features;
    // The feature is the second argument of featurePermissionRequested; each one is turned into an
    // int to compare with the row's value.
    for (const QList<QVariant> &arguments : qAsConst(asked))
        features << int(arguments.at(1).value<QWebEnginePage::Feature>());
    // Exactly one request, and for the row's feature.
    QCOMPARE(features, QList<int>{feature});
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestPagePermissions)
#include "tst_pagepermissions.moc"
