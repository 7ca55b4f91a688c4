#include "browser/webview.h"
#include "config/launcherconfig.h"
#include "siterules/urlinterceptor.h"
#include "platform/systembrowser.h"
#include "tracking/tracking.h"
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
#include <QWebEngineDownloadItem>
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

private:
    QStringList filesNamed(const QString &name) const;

    StandInDesktop m_desktop;
    std::unique_ptr<TestSettings> m_settings;
    LoopbackHttpServer m_server;
    QObject m_interceptorOwner;
};

static const char SentinelUrl[] = "https://www.veltrix.com/sentinel";

void TestDownloads::initTestCase()
{
    QVERIFY(m_desktop.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("VeltrixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("DownloadsTest"));
    m_settings = std::make_unique<TestSettings>();
    QVERIFY(m_server.listen());
    m_server.setHandler([](const LoopbackHttpServer::Request &request) {
        if (request.path == QLatin1String("/patch-notes.zip")) {
            LoopbackHttpServer::Response response =
                LoopbackHttpServer::Response::text("PK-not-really-a-zip", "application/zip");
            response.headers << qMakePair(QByteArray("Content-Disposition"),
                                          QByteArray("attachment; filename=\"patch-notes.zip\""));
            return response;
        }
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
                                QWebEngineProfile::defaultProfile()->downloadPath()}) {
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
    m_desktop.clear();

    QList<QPointer<QWebEngineDownloadItem>> downloads;
    QObject context;
    connect(QWebEngineProfile::defaultProfile(), &QWebEngineProfile::downloadRequested, &context,
            [&downloads](QWebEngineDownloadItem *item) { downloads << item; });
    PageInput::click(view, PageInput::elementCenter(view->page(), link));
    QTRY_COMPARE_WITH_TIMEOUT(downloads.size(), 1, 10000);
    QVERIFY(downloads.first());
    QTRY_COMPARE(downloads.first()->state(), QWebEngineDownloadItem::DownloadCancelled);

    // A known address after the download: whatever the download handed over has arrived by then.
    SystemBrowser::open(QUrl(QString::fromLatin1(SentinelUrl)));
    QVERIFY(m_desktop.waitForOpened(handedOver ? 2 : 1));
    QTest::qWait(200);
    QStringList opened = m_desktop.opened();
    QVERIFY(opened.removeOne(QString::fromLatin1(SentinelUrl)));
    const QStringList expected = handedOver
        ? QStringList{QString::fromUtf8(m_server.url(QStringLiteral("/") + fileName).toEncoded())}
        : QStringList();
    QCOMPARE(opened, expected);
    QCOMPARE(filesNamed(fileName), QStringList());
    // The page stays where it was.
    QCOMPARE(view->url().path(), QStringLiteral("/page"));
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
