#include "browser/errorpage.h"
#include "browser/offlinerecovery.h"
#include "browser/webview.h"
#include "config/launcherconfig.h"
#include "siterules/gamesite.h"
#include "siterules/urlinterceptor.h"
#include "texts/interfacetext.h"
#include "tracking/tracking.h"
#include "window/launcherwindow.h"

#include "logcapture.h"
#include "loopbackhttpserver.h"
#include "pageinput.h"
#include "testsettings.h"
#include "toplevelwidgets.h"
#include "webenginetestmain.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTranslator>
#include <memory>

// The game site cannot be reached: the launcher's own page explains it, and the game loads by
// itself once its server answers. Real engine, real window, a real loopback server started late.
class TestOfflinePage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void pageEscapesWhatGoesIn_data();
    void pageEscapesWhatGoesIn();
    void pageIsTranslated();
    void errorPageWhileSiteDownThenGameLoadsByItself();

private:
    std::unique_ptr<TestSettings> m_settings;
    QObject m_interceptorOwner;
    quint16 m_port = 0;
};

static const char GameName[] = "Corsair <i>gale</i> & \"Co\"";

void TestOfflinePage::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("VeltrixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("OfflinePageTest"));
    m_settings = std::make_unique<TestSettings>();
    qRegisterMetaType<ErrorPage::Reason>();
    // A port that nobody listens on until the test starts the site there.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    m_port = probe.serverPort();
    probe.close();
    LauncherConfig::instance()->gameConfig.setGameUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
    LauncherConfig::instance()->gameConfig.setGameName(QString::fromUtf8(GameName));
    LauncherConfig::instance()->gameConfig.setDdnaUrl(QString());
    URLInterceptor::VXRequestInterceptor::install(&m_interceptorOwner);
}

void TestOfflinePage::cleanupTestCase()
{
    Tracking::instance()->shutdown();
}

void TestOfflinePage::pageEscapesWhatGoesIn_data()
{
    QTest::addColumn<QString>("gameName");
    QTest::addColumn<QString>("retryUrl");
    QTest::newRow("markup in the name") << "<script>alert(1)</script>" << "https://game.example/";
    QTest::newRow("placeholder in the name") << "{{RETRY_URL}} {{REASON}}" << "https://game.example/";
    QTest::newRow("quote in the address") << "Corsairgale" << "https://game.example/?a=\"><script>x()</script>";
}

void TestOfflinePage::pageEscapesWhatGoesIn()
{
    QFETCH(QString, gameName);
    QFETCH(QString, retryUrl);
    const QString html = ErrorPage::html(gameName, ErrorPage::Reason::HostNotFound, QUrl(retryUrl));
    QVERIFY(!html.isEmpty());
    // Every placeholder of the page is filled; one inside the name stays text.
    QVERIFY(!QString(html).remove(gameName.toHtmlEscaped()).contains(QLatin1String("{{")));
    QVERIFY(html.contains(gameName.toHtmlEscaped()));
    QCOMPARE(html.count(QLatin1String("<script")), 0);
    QVERIFY(html.contains(ErrorPage::reasonText(ErrorPage::Reason::HostNotFound).toHtmlEscaped()));
    QCOMPARE(html.count(QStringLiteral("href=\"") + QUrl(retryUrl).toString(QUrl::FullyEncoded).toHtmlEscaped() + QLatin1Char('"')), 1);
}

void TestOfflinePage::pageIsTranslated()
{
    const QList<ErrorPage::Reason> reasons{ErrorPage::Reason::NoNetwork, ErrorPage::Reason::HostNotFound,
                                           ErrorPage::Reason::NotAnswering, ErrorPage::Reason::TimedOut};
    const QUrl retryUrl(QStringLiteral("https://game.example/"));
    QStringList english;
    for (ErrorPage::Reason reason : reasons)
        english << ErrorPage::reasonText(reason);
    const QString englishPage = ErrorPage::html(QStringLiteral("Corsairgale"), reasons.first(), retryUrl);
    QVERIFY(englishPage.contains(QLatin1String(">Retry<")));
    QVERIFY(englishPage.contains(QLatin1String("<html lang=\"en\">")));

    for (const QString &language : {QStringLiteral("de"), QStringLiteral("fr")}) {
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral("launcher_") + language,
                                QCoreApplication::applicationDirPath() + QStringLiteral("/src/languages")));
        QCoreApplication::installTranslator(&translator);
        setInterfaceLanguage(language);
        QStringList translated;
        for (ErrorPage::Reason reason : reasons)
            translated << ErrorPage::reasonText(reason);
        const QString page = ErrorPage::html(QStringLiteral("Corsairgale"), reasons.first(), retryUrl);
        QCoreApplication::removeTranslator(&translator);
        setInterfaceLanguage(QString());
        QVERIFY2(page.contains(QStringLiteral("<html lang=\"%1\">").arg(language)), qPrintable(language));
        for (int i = 0; i < reasons.size(); ++i)
            QVERIFY2(!translated.at(i).isEmpty() && translated.at(i) != english.at(i), qPrintable(language + QLatin1Char(' ') + english.at(i)));
        QVERIFY2(!page.contains(QLatin1String(">Retry<")), qPrintable(language));
        QVERIFY(page.contains(translated.first().toHtmlEscaped()));
    }
}

void TestOfflinePage::errorPageWhileSiteDownThenGameLoadsByItself()
{
    LogCapture log;
    LauncherWindow window;
    QVERIFY(showExposed(&window, QSize(900, 600)));
    WebView *view = window.currentTab();
    auto *recovery = view->findChild<OfflineRecovery *>();
    QVERIFY(recovery);
    QSignalSpy shown(recovery, &OfflineRecovery::errorPageShown);

    window.loadHomePage();
    QVERIFY(shown.wait(20000));
    QCOMPARE(shown.first().first().value<ErrorPage::Reason>(), ErrorPage::Reason::NotAnswering);
    QTRY_COMPARE(PageInput::evaluate(view->page(), QStringLiteral("String(!!document.getElementById('retry'))")).toString(),
                 QStringLiteral("true"));
    QCOMPARE(PageInput::evaluate(view->page(), QStringLiteral("document.getElementById('reason').textContent")).toString(),
             ErrorPage::reasonText(ErrorPage::Reason::NotAnswering));
    QVERIFY(PageInput::evaluate(view->page(), QStringLiteral("document.getElementById('heading').textContent"))
                .toString()
                .contains(QString::fromUtf8(GameName)));
    QCOMPARE(PageInput::evaluate(view->page(), QStringLiteral("document.getElementsByTagName('i').length")).toInt(), 0);
    QCOMPARE(PageInput::evaluate(view->page(), QStringLiteral("document.getElementById('retry').href")).toString(),
             LauncherConfig::instance()->gameConfig.gameUrl());
    // The log names the address that failed, not the page's own data: address.
    QTRY_COMPARE(log.count(QStringLiteral("URL changed to: the launcher's page for the unreachable ")
                           + QUrl(LauncherConfig::instance()->gameConfig.gameUrl()).toDisplayString()),
                 1);
    for (const QString &line : log.texts())
        QVERIFY2(!line.contains(QLatin1String("data:")), qPrintable(line.left(200)));

    // The page is not the game's site, so the bridge does nothing for it.
    QVERIFY(!isGameSiteUrl(view->url()));
    if (PageInput::waitForBridge(view->page(), 3000)) {
        PageInput::evaluate(view->page(), QStringLiteral("jshelper.saveUserID('4242', '77'); true"));
        QVERIFY(PageInput::flushBridgeCalls(view->page()));
    }
    QVERIFY(QSettings().value(QStringLiteral("userId")).toString() != QLatin1String("4242"));

    // The site comes up later; nobody touches the window.
    LoopbackHttpServer site;
    site.setHandler([](const LoopbackHttpServer::Request &) {
        return LoopbackHttpServer::Response::html("<html><head><title>game lobby</title></head><body>lobby</body></html>");
    });
    QVERIFY(site.listen(m_port));
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("game lobby"), 20000);
    QCOMPARE(view->url(), QUrl(LauncherConfig::instance()->gameConfig.gameUrl()));
    QVERIFY(!recovery->isShowingErrorPage());
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestOfflinePage)
#include "tst_offlinepage.moc"
