/*
 * Tests DownloadHandoff through a real LauncherWindow. A download a page starts is cancelled in
 * the engine, only a web address is passed to the desktop, and no file with its name appears in
 * the home directory, the downloads folder or the profile's download path. The loopback server
 * serves several pages: one with a web link and a data: link, a zip reply marked as an attachment,
 * and a page whose hidden frames start twenty downloads at load or after one click. Each test
 * makes its own window, clears m_desktop after loading, and collects downloadRequested items
 * through QPointer, so an item the engine deletes reads as null.
 */
#include "browser/webpage.h"
#include "browser/webview.h"
#include "config/launcherconfig.h"
#include "integration/downloadhandoff.h"
#include "siterules/urlinterceptor.h"
#include "tracking/tracking.h"
#include "webengine/launcherprofile.h"
#include "window/launcherwindow.h"

#include "loopbackhttpserver.h"
#include "pageinput.h"
#include "standindesktop.h"
#include "testsettings.h"
#include "toplevelwidgets.h"
#include "webenginetestmain.h"

#include <QDirIterator>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <memory>

// A download a page starts leaves through the door to the desktop, and the launcher itself writes
// nothing: with the real engine, the real window and a stand-in xdg-open.
class TestDownloads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void downloadGoesToTheDoor_data();
    void downloadGoesToTheDoor();
    void downloadsWithoutThePlayerRefused_data();
    void downloadsWithoutThePlayerRefused();
    void fewDownloadsAMinute();

private:
    // Searches all three roots recursively, hidden files included, for names that start with name,
    // which also catches forms such as "patch-notes.zip.part".
    QStringList filesNamed(const QString &name) const;

    StandInDesktop m_desktop;
    std::unique_ptr<TestSettings> m_settings;
    LoopbackHttpServer m_server;
    QObject m_interceptorOwner;
};

void TestDownloads::initTestCase()
{
    QVERIFY(m_desktop.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("VeltrixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("DownloadsTest"));
    m_settings = std::make_unique<TestSettings>();
    QVERIFY(m_server.listen());
    m_server.setHandler([](const LoopbackHttpServer::Request &request) {
        if (request.path == QLatin1String("/hidden-downloads")) {
            // An ad that starts downloads from hidden frames, at once or on the next click.
            return LoopbackHttpServer::Response::html(
                "<html><body style='margin:0'><div id='area' style='width:100vw;height:90vh'></div><script>"
                "function start() { for (var i = 0; i < 20; ++i) {"
                " var f = document.createElement('iframe'); f.style.display = 'none';"
                " f.src = '/patch-notes.zip?n=' + i; document.body.appendChild(f); } }"
                "if (location.hash === '#now') start();"
                "else document.getElementById('area').addEventListener('click', start);"
                "</script></body></html>");
        }
        if (request.path == QLatin1String("/patch-notes.zip")) {
            LoopbackHttpServer::Response response =
                LoopbackHttpServer::Response::text("PK-not-really-a-zip", "application/zip");
            // The attachment disposition makes the engine treat the reply as a download rather
            // than a page to show.
            response.headers << qMakePair(QByteArray("Content-Disposition"),
                                          QByteArray("attachment; filename=\"patch-notes.zip\""));
            return response;
        }
        // Any other path gets two links, each 45vh tall: #web points at the zip on this server,
        // and #generated is a data: address with a download attribute, so its content is made by
        // the page itself.
        return LoopbackHttpServer::Response::html(
            "<html><head><title>page</title><style>body{margin:0} a{display:block;width:100vw;height:45vh}</style>"
            "</head><body><a id='web' href='/patch-notes.zip'>web</a>"
            "<a id='generated' download='made-here.txt' href='data:text/plain,made%20in%20the%20page'>generated</a>"
            "</body></html>");
    });
    LauncherConfig::instance()->gameConfig.setGameUrl(m_server.url(QStringLiteral("/")).toString());
    LauncherConfig::instance()->gameConfig.setDdnaUrl(QString());
    URLInterceptor::VXRequestInterceptor::install(&m_interceptorOwner);
}

void TestDownloads::cleanupTestCase()
{
    Tracking::instance()->shutdown();
}

QStringList TestDownloads::filesNamed(const QString &name) const
{
    QStringList found;
    for (const QString &root : {QDir::homePath(), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
                                LauncherProfile::profile()->downloadPath()}) {
        QDirIterator it(root, {name + QLatin1Char('*')}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
    }
    return found;
}

void TestDownloads::downloadGoesToTheDoor_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("web address") << "#web" << "patch-notes.zip" << true;
    QTest::newRow("address made by the page") << "#generated" << "made-here.txt" << false;
}

void TestDownloads::downloadGoesToTheDoor()
{
    QFETCH(QString, link);
    QFETCH(QString, fileName);
    QFETCH(bool, handedOver);

    LauncherWindow window;
    QVERIFY(showExposed(&window, QSize(800, 600)));
    WebView *view = window.currentTab();
    QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/page"))));
    // Cleared after the load, so only what the click hands over is counted.
    m_desktop.clear();

    QList<QPointer<WebEngineDownload>> downloads;
    QObject context;
    connect(LauncherProfile::profile(), &QWebEngineProfile::downloadRequested, &context,
            [&downloads](WebEngineDownload *item) { downloads << item; });
    PageInput::click(view, PageInput::elementCenter(view->page(), link));
    QTRY_COMPARE_WITH_TIMEOUT(downloads.size(), 1, 10000);
    QVERIFY(downloads.first());
    // Both rows end cancelled in the engine, including the one whose address is passed on.
    QTRY_COMPARE(downloads.first()->state(), WebEngineDownload::DownloadCancelled);

    const QStringList opened = m_desktop.openedBeforeSentinel();
    // A web download passes on the server's address for that file in encoded form; the data:
    // address is passed to nobody.
    const QStringList expected = handedOver
        ? QStringList{QString::fromUtf8(m_server.url(QStringLiteral("/") + fileName).toEncoded())}
        : QStringList();
    QCOMPARE(opened, expected);
    // Nothing with that name was written under any of the three roots.
    QCOMPARE(filesNamed(fileName), QStringList());
    // The page stays where it was.
    QCOMPARE(view->url().path(), QStringLiteral("/page"));
}

void TestDownloads::downloadsWithoutThePlayerRefused_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("handedOver");
    QTest::newRow("as the page loads") << "#now" << 0;
    // The player's one click lets one download through, not the twenty the frames start after it.
    QTest::newRow("after one click") << "" << 1;
}

void TestDownloads::downloadsWithoutThePlayerRefused()
{
    QFETCH(QString, start);
    QFETCH(int, handedOver);

    LauncherWindow window;
    QVERIFY(showExposed(&window, QSize(800, 600)));
    WebView *view = window.currentTab();
    QList<QPointer<WebEngineDownload>> downloads;
    QObject context;
    connect(LauncherProfile::profile(), &QWebEngineProfile::downloadRequested, &context,
            [&downloads](WebEngineDownload *item) { downloads << item; });
    m_desktop.clear();

    QUrl address = m_server.url(QStringLiteral("/hidden-downloads"));
    // mid(1) drops the '#': '#now' becomes the fragment 'now', which the page script sees as
    // location.hash '#now'.
    address.setFragment(start.mid(1));
    QVERIFY(PageInput::load(view->page(), address));
    if (start.isEmpty())
        PageInput::click(view, QPoint(view->width() / 2, view->height() / 3));
    // All twenty frames must have requested their downloads, within 20 s, before the count is
    // taken.
    QTRY_COMPARE_WITH_TIMEOUT(downloads.size(), 20, 20000);

    const QStringList opened = m_desktop.openedBeforeSentinel();
    QCOMPARE(opened.size(), handedOver);
    // Every address passed on must be one of the frame downloads.
    for (const QString &url : opened)
        QVERIFY2(url.contains(QLatin1String("/patch-notes.zip?n=")), qPrintable(url));
    QCOMPARE(filesNamed(QStringLiteral("patch-notes.zip")), QStringList());
}

void TestDownloads::fewDownloadsAMinute()
{
    // A profile of its own, so that no download of another test counts towards the minute.
    QWebEngineProfile profile;
    DownloadHandoff::install(&profile);
    WebView view;
    // The page, owned by view, uses this profile, so its downloads go through this profile's
    // handoff alone.
    view.setPage(new WebPage(&profile, &view));
    QVERIFY(showExposed(&view, QSize(800, 600)));
    QVERIFY(PageInput::load(view.page(), m_server.url(QStringLiteral("/page"))));
    m_desktop.clear();

    int requested = 0;
    connect(&profile, &QWebEngineProfile::downloadRequested, &view, [&requested] { ++requested; });
    // Two clicks past the per-minute limit, all inside one minute, so the last two must be held
    // back.
    const int clicks = DownloadHandoff::MaxHandedOverPerMinute + 2;
    for (int i = 0; i < clicks; ++i) {
        PageInput::click(&view, PageInput::elementCenter(view.page(), QStringLiteral("#web")));
        // Each click is awaited until its own download request arrives, so every click produces
        // exactly one request.
        QTRY_COMPARE_WITH_TIMEOUT(requested, i + 1, 10000);
    }
    const QStringList opened = m_desktop.openedBeforeSentinel();
    const QString file = QString::fromUtf8(m_server.url(QStringLiteral("/patch-notes.zip")).toEncoded());
    QStringList expected;
    for (int i = 0; i < DownloadHandoff::MaxHandedOverPerMinute; ++i)
        expected << file;
    // Exactly the limit's number of copies of the same address.
    QCOMPARE(opened, expected);
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
