/*
 * Tests the launcher's handling of an unreachable game site from start to finish. ErrorPage's HTML
 * is first checked as a plain string for escaping and translation. Then a real LauncherWindow
 * loads a game address on a loopback port where nothing listens, and the tests watch
 * OfflineRecovery's retries, countdown, stall watch and NetworkWatch through its signals, its
 * accessors and the page's DOM. initTestCase picks that port once and writes the game address into
 * LauncherConfig, so every window test starts against a dead site. Each test opens its own window
 * through openWindow and brings up a LoopbackHttpServer on the same port only when it needs the
 * site.
 */
#include "browser/errorpage.h"
#include "browser/networkwatch.h"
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

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTranslator>
#include <algorithm>
#include <memory>

// The game site cannot be reached: the launcher's own page explains it, and the game loads by
// itself once its server answers. Real engine, real window, a real loopback server started late.
class TestOfflinePage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void pageEscapesWhatGoesIn_data();
    void pageEscapesWhatGoesIn();
    void pageIsTranslated();
    void errorPageWhileSiteDownThenGameLoadsByItself();
    void pageCountsDownToTheNextTry();
    void triesAreAtMostThirtySecondsApart();
    void newNetworkAddressBringsTheTryForward();
    void silentSiteIsLoadedAgainThenExplained();
    void slowPageIsNotStalled();
    void networkWatchTellsOnlyOfNewAddresses_data();
    void networkWatchTellsOnlyOfNewAddresses();

private:
    // Shows a launcher window; m_view is its tab and m_recovery the tab's watch.
    bool openWindow();
    // The seconds the page's countdown shows; -1 when it shows something else.
    static int countdownSeconds(QWebEnginePage *page);

    // Created in initTestCase and kept for the whole run, across every test function.
    std::unique_ptr<TestSettings> m_settings;
    // Owns the window of the current test only; cleanup resets it after every test function.
    std::unique_ptr<LauncherWindow> m_window;
    // m_view and m_recovery point into m_window, so cleanup clears them before the window goes.
    WebView *m_view = nullptr;
    OfflineRecovery *m_recovery = nullptr;
    // Given as owner to VXRequestInterceptor::install; as a plain member it lives as long as the
    // test object.
    QObject m_interceptorOwner;
    // Chosen once in initTestCase; the game address points here, and every LoopbackHttpServer in
    // these tests listens on it.
    quint16 m_port = 0;
};

// Holds markup, an ampersand and quotes, so the heading check can see the name reach the page as
// text: no i element appears, yet the heading still contains these raw characters.
static const char GameName[] = "Corsair <i>gale</i> & \"Co\"";

void TestOfflinePage::initTestCase()
{
    // These names decide where QSettings keeps its data; the bridge check reads QSettings() under
    // them.
    QCoreApplication::setOrganizationName(QStringLiteral("VeltrixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("OfflinePageTest"));
    m_settings = std::make_unique<TestSettings>();
    // Registered so QSignalSpy can store errorPageShown's Reason argument, which the tests read
    // back with value<ErrorPage::Reason>().
    qRegisterMetaType<ErrorPage::Reason>();
    // A port that nobody listens on until the test starts the site there.
    QTcpServer probe;
    // listen with no port lets the system choose a free one; closing the probe frees it again, so
    // connections to it are refused until a test listens there.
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

void TestOfflinePage::cleanup()
{
    // The raw pointers are dropped before the window is destroyed, so nothing holds an address
    // into a deleted window; openWindow fills them again.
    m_recovery = nullptr;
    m_view = nullptr;
    m_window.reset();
}

bool TestOfflinePage::openWindow()
{
    m_window = std::make_unique<LauncherWindow>();
    // On false the test fails early, and m_view and m_recovery stay null as cleanup left them.
    if (!showExposed(m_window.get(), QSize(900, 600)))
        return false;
    m_view = m_window->currentTab();
    // The watch is looked up as a child object of the tab's view; with no current tab both stay
    // null.
    m_recovery = m_view ? m_view->findChild<OfflineRecovery *>() : nullptr;
    // The pointer turns into the result: true only when a watch was found.
    return m_recovery;
}

// Three ways for input to break out of the page: HTML in the name, the page's own placeholder
// syntax in the name, and a quote plus script in the retry address.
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
    // Built purely as a string, with no engine or window involved.
    const QString html = ErrorPage::html(gameName, ErrorPage::Reason::HostNotFound, QUrl(retryUrl));
    QVERIFY(!html.isEmpty());
    // Every placeholder of the page is filled; one inside the name stays text.
    QVERIFY(!QString(html).remove(gameName.toHtmlEscaped()).contains(QLatin1String("{{")));
    QVERIFY(html.contains(gameName.toHtmlEscaped()));
    // The first and third rows each carry a script tag, so a count of zero holds only if both were
    // escaped; the page's own markup may not contain one either.
    QCOMPARE(html.count(QLatin1String("<script")), 0);
    QVERIFY(html.contains(ErrorPage::reasonText(ErrorPage::Reason::HostNotFound).toHtmlEscaped()));
    // Exactly one retry link, whose href is the address percent-encoded by QUrl and then
    // HTML-escaped, so nothing left in the third row's address can close the attribute.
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
    // English is the default: the Retry label is untranslated and the html element says lang en.
    QVERIFY(englishPage.contains(QLatin1String(">Retry<")));
    QVERIFY(englishPage.contains(QLatin1String("<html lang=\"en\">")));

    for (const QString &language : {QStringLiteral("de"), QStringLiteral("fr")}) {
        // For each language, launcher_de or launcher_fr is loaded from src/languages under the
        // test binary's folder and installed, and setInterfaceLanguage switches the launcher, all
        // before any text or page is built.
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral("launcher_") + language,
                                QCoreApplication::applicationDirPath() + QStringLiteral("/src/languages")));
        QCoreApplication::installTranslator(&translator);
        setInterfaceLanguage(language);
        QStringList translated;
        for (ErrorPage::Reason reason : reasons)
            translated << ErrorPage::reasonText(reason);
        const QString page = ErrorPage::html(QStringLiteral("Corsairgale"), reasons.first(), retryUrl);
        // Both are reset before any check runs, because a failing QVERIFY returns at once and
        // would otherwise leave later tests in the wrong language.
        QCoreApplication::removeTranslator(&translator);
        setInterfaceLanguage(QString());
        QVERIFY2(page.contains(QStringLiteral("<html lang=\"%1\">").arg(language)), qPrintable(language));
        for (int i = 0; i < reasons.size(); ++i)
            QVERIFY2(!translated.at(i).isEmpty() && translated.at(i) != english.at(i), qPrintable(language + QLatin1Char(' ') + english.at(i)));
        // The Retry label has changed, and the page built with the first reason shows that
        // reason's translated, escaped text.
        QVERIFY2(!page.contains(QLatin1String(">Retry<")), qPrintable(language));
        QVERIFY(page.contains(translated.first().toHtmlEscaped()));
    }
}

void TestOfflinePage::errorPageWhileSiteDownThenGameLoadsByItself()
{
    // Collects the log lines written while this test runs.
    LogCapture log;
    QVERIFY(openWindow());
    QSignalSpy shown(m_recovery, &OfflineRecovery::errorPageShown);

    m_window->loadHomePage();
    // Nothing listens on m_port, so the connection is refused, and that must be reported as
    // NotAnswering.
    QVERIFY(shown.wait(20000));
    QCOMPARE(shown.first().first().value<ErrorPage::Reason>(), ErrorPage::Reason::NotAnswering);
    // The signal can come before the page's DOM exists; the retry link appearing shows the error
    // page has loaded.
    QTRY_COMPARE(PageInput::evaluate(m_view->page(), QStringLiteral("String(!!document.getElementById('retry'))")).toString(),
                 QStringLiteral("true"));
    QCOMPARE(PageInput::evaluate(m_view->page(), QStringLiteral("document.getElementById('reason').textContent")).toString(),
             ErrorPage::reasonText(ErrorPage::Reason::NotAnswering));
    QVERIFY(PageInput::evaluate(m_view->page(), QStringLiteral("document.getElementById('heading').textContent"))
                .toString()
                .contains(QString::fromUtf8(GameName)));
    // No i element: the markup inside the game name stayed text.
    QCOMPARE(PageInput::evaluate(m_view->page(), QStringLiteral("document.getElementsByTagName('i').length")).toInt(), 0);
    // The engine's resolved href equals the configured address, which already ends in a slash.
    QCOMPARE(PageInput::evaluate(m_view->page(), QStringLiteral("document.getElementById('retry').href")).toString(),
             LauncherConfig::instance()->gameConfig.gameUrl());
    // The log names the address that failed, not the page's own data: address.
    QTRY_COMPARE(log.count(QStringLiteral("URL changed to: the launcher's page for the unreachable ")
                           + QUrl(LauncherConfig::instance()->gameConfig.gameUrl()).toDisplayString()),
                 1);
    // No log line mentions a data: URL, so the page's content never reaches the log; only the
    // first 200 characters of an offending line are printed.
    for (const QString &line : log.texts())
        QVERIFY2(!line.contains(QLatin1String("data:")), qPrintable(line.left(200)));

    // The page is not the game's site, so the bridge does nothing for it.
    QVERIFY(!isGameSiteUrl(m_view->url()));
    // The bridge may not appear on this page at all; if it does within 3 s, a saveUserID call is
    // made and flushed, and the check below still requires that the setting does not hold 4242.
    if (PageInput::waitForBridge(m_view->page(), 3000)) {
        PageInput::evaluate(m_view->page(), QStringLiteral("jshelper.saveUserID('4242', '77'); true"));
        QVERIFY(PageInput::flushBridgeCalls(m_view->page()));
    }
    QVERIFY(QSettings().value(QStringLiteral("userId")).toString() != QLatin1String("4242"));

    // The site comes up later; nobody touches the window. It is tried again no later than the
    // page said.
    LoopbackHttpServer site;
    site.setHandler([](const LoopbackHttpServer::Request &) {
        return LoopbackHttpServer::Response::html("<html><head><title>game lobby</title></head><body>lobby</body></html>");
    });
    // At least a second before the try, so that it cannot run between the reading and the start.
    QTRY_VERIFY_WITH_TIMEOUT(m_recovery->secondsToNextTry() >= 2, 20000);
    // The promise in whole seconds at this moment; the site must be asked within that plus one
    // second of listening, e.g. 4 s allows at most 5000 ms.
    const int promisedSeconds = m_recovery->secondsToNextTry();
    QElapsedTimer sinceUp;
    sinceUp.start();
    QVERIFY(site.listen(m_port));
    // 35 s leaves room beyond the thirty-second bound that triesAreAtMostThirtySecondsApart checks
    // for one wait.
    QTRY_VERIFY_WITH_TIMEOUT(!site.requests().isEmpty(), 35000);
    QVERIFY2(sinceUp.elapsed() <= promisedSeconds * 1000 + 1000,
             qPrintable(QStringLiteral("%1 ms, %2 s promised").arg(sinceUp.elapsed()).arg(promisedSeconds)));
    // After the try, the lobby's title and the game address replace the error page, and the watch
    // reports that it no longer shows it.
    QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), QStringLiteral("game lobby"), 20000);
    QCOMPARE(m_view->url(), QUrl(LauncherConfig::instance()->gameConfig.gameUrl()));
    QVERIFY(!m_recovery->isShowingErrorPage());
}

void TestOfflinePage::silentSiteIsLoadedAgainThenExplained()
{
    // The site takes the connection and never answers: without a watch the window stays blank
    // for good.
    LoopbackHttpServer site;
    site.setHandler([](const LoopbackHttpServer::Request &) { return LoopbackHttpServer::Response::neverAnswer(); });
    QVERIFY(site.listen(m_port));
    LogCapture log;
    QVERIFY(openWindow());
    // The default is the class's StallMs; it is lowered to 1.5 s so the test runs fast, which is
    // why the log texts below say 1.5 s.
    QCOMPARE(m_recovery->stallTimeout(), OfflineRecovery::StallMs);
    m_recovery->setStallTimeout(1500);
    QSignalSpy shown(m_recovery, &OfflineRecovery::errorPageShown);
    const QString address = QUrl(LauncherConfig::instance()->gameConfig.gameUrl()).toDisplayString();

    // Only requests for the document itself at / are counted, so anything else the engine fetches
    // cannot change the count.
    const auto documentRequests = [&site] {
        const QList<LoopbackHttpServer::Request> requests = site.requests();
        return std::count_if(requests.cbegin(), requests.cend(),
                             [](const LoopbackHttpServer::Request &request) { return request.path == QLatin1String("/"); });
    };

    m_window->loadHomePage();
    // Made again once, ...
    QTRY_COMPARE_WITH_TIMEOUT(documentRequests(), 2, 10000);
    // Exactly one log line says the first stall led to loading the page again.
    QCOMPARE(log.count(QStringLiteral("Page load stalled: no answer from %1 in 1.5 s; loading it again").arg(address)), 1);
    // ... then explained, with the retries of an unreachable site.
    QVERIFY(shown.wait(10000));
    QCOMPARE(shown.first().first().value<ErrorPage::Reason>(), ErrorPage::Reason::TimedOut);
    QCOMPARE(log.count(QStringLiteral("Page load stalled: no answer from %1 in 1.5 s; showing the error page").arg(address)), 1);
    QTRY_COMPARE(PageInput::evaluate(m_view->page(), QStringLiteral("String(!!document.getElementById('retry'))")).toString(),
                 QStringLiteral("true"));
    QVERIFY(m_recovery->isShowingErrorPage());
    // Still two at this point: showing the error page made no further request to the silent site.
    QCOMPARE(documentRequests(), 2);
}

void TestOfflinePage::slowPageIsNotStalled()
{
    // The document comes at once, one of its pictures never: the page is slow, not stalled.
    LoopbackHttpServer site;
    site.setHandler([](const LoopbackHttpServer::Request &request) {
        if (request.path == QLatin1String("/never.png"))
            return LoopbackHttpServer::Response::neverAnswer();
        return LoopbackHttpServer::Response::html("<html><head><title>lobby</title></head><body><img src='/never.png'></body></html>");
    });
    QVERIFY(site.listen(m_port));
    LogCapture log;
    QVERIFY(openWindow());
    // One second, so the waits below stay short.
    m_recovery->setStallTimeout(1000);
    QSignalSpy shown(m_recovery, &OfflineRecovery::errorPageShown);

    m_window->loadHomePage();
    // The title proves the document arrived, and the request for the picture is seen before the
    // wait starts, so the watch has had an answer before the picture hangs.
    QTRY_COMPARE(m_view->title(), QStringLiteral("lobby"));
    QTRY_VERIFY(!site.requestsTo(QStringLiteral("/never.png")).isEmpty());
    // Three stall timeouts, 3000 ms here, give the watch three chances to fire if it counted the
    // hanging picture.
    QTest::qWait(3 * m_recovery->stallTimeout());
    // The picture was asked for only once, so the page was never loaded again.
    QCOMPARE(site.requestsTo(QStringLiteral("/never.png")).size(), 1);
    QCOMPARE(log.countStartingWith(QStringLiteral("Page load stalled")), 0);
    QCOMPARE(shown.size(), 0);
    QCOMPARE(m_view->title(), QStringLiteral("lobby"));
}

// Reads the countdown element's text and matches it against the RetryCountdown interface text in
// the current language, split at its %1. The parts before and after must match literally, and the
// digits between them become the result. E.g. a text 'Next try in %1 s' and a page showing 'Next
// try in 7 s' give 7. A text without exactly one %1, or a page showing other words, gives -1.
int TestOfflinePage::countdownSeconds(QWebEnginePage *page)
{
    const QString text =
        PageInput::evaluate(page, QStringLiteral("document.getElementById('countdown').textContent")).toString();
    const QStringList around = interfaceText(TextId::RetryCountdown).split(QStringLiteral("%1"));
    if (around.size() != 2)
        return -1;
    // Both parts are escaped, so punctuation in a translation matches as itself; ^ and $ require
    // the whole text to match.
    const QString pattern = QLatin1Char('^') + QRegularExpression::escape(around.at(0)) + QStringLiteral("(\\d+)")
                            + QRegularExpression::escape(around.at(1)) + QLatin1Char('$');
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

void TestOfflinePage::pageCountsDownToTheNextTry()
{
    QVERIFY(openWindow());
    QSignalSpy shown(m_recovery, &OfflineRecovery::errorPageShown);
    m_window->loadHomePage();
    QVERIFY(shown.wait(20000));
    QElapsedTimer sinceShown;
    // Timed from the signal, so the first read below can be dated against the first wait.
    sinceShown.start();
    QTRY_VERIFY(PageInput::evaluate(m_view->page(), QStringLiteral("String(!!document.getElementById('countdown'))")).toString()
                == QLatin1String("true"));

    // The first wait shows as what it is, never more (read while that wait surely still runs).
    const int shownFirst = countdownSeconds(m_view->page());
    // Checked only within the first half of FirstRetryMs after the page appeared; later, the first
    // try may already have run and a longer wait may be on show.
    if (sinceShown.elapsed() < OfflineRecovery::FirstRetryMs / 2)
        QVERIFY2(shownFirst >= 0 && shownFirst <= OfflineRecovery::FirstRetryMs / 1000, qPrintable(QString::number(shownFirst)));

    // After a failed try the page names the wait, as the launcher keeps it.
    int first = -1;
    // The last value read is kept in first; asking for at least 3 leaves room for the one-second
    // step below before the next try begins.
    QVERIFY(QTest::qWaitFor([&] { return (first = countdownSeconds(m_view->page())) >= 3; }, 20000));
    const int kept = m_recovery->secondsToNextTry();
    // One second of difference is allowed for rounding, or for a read that falls on a tick.
    QVERIFY2(qAbs(first - kept) <= 1, qPrintable(QStringLiteral("page %1 s, launcher %2 s").arg(first).arg(kept)));
    // A second later it shows less, and it never shows more than the wait before the next try.
    QTRY_VERIFY_WITH_TIMEOUT(countdownSeconds(m_view->page()) == first - 1, 2500);
    QVERIFY(countdownSeconds(m_view->page()) <= OfflineRecovery::MaxRetryMs / 1000);
    // While a try runs the page says so instead of a number; then counts down the next wait.
    QTRY_VERIFY_WITH_TIMEOUT(countdownSeconds(m_view->page()) > first, 20000);
}

void TestOfflinePage::triesAreAtMostThirtySecondsApart()
{
    // No engine is involved: nextWait is followed twenty times from FirstRetryMs. Every wait must
    // stay within 30 s and never get shorter, and the last must have reached MaxRetryMs, above the
    // first wait.
    QVERIFY(OfflineRecovery::FirstRetryMs <= 30000);
    QList<int> waits{OfflineRecovery::FirstRetryMs};
    while (waits.size() < 20)
        waits << OfflineRecovery::nextWait(waits.constLast());
    for (int i = 1; i < waits.size(); ++i) {
        QVERIFY2(waits.at(i) <= 30000, qPrintable(QString::number(waits.at(i))));
        QVERIFY2(waits.at(i) >= waits.at(i - 1), "waits never shrink on their own");
    }
    // It does back off, up to its bound.
    QCOMPARE(waits.constLast(), OfflineRecovery::MaxRetryMs);
    QVERIFY(waits.constLast() > OfflineRecovery::FirstRetryMs);
}

void TestOfflinePage::newNetworkAddressBringsTheTryForward()
{
    QVERIFY(openWindow());
    // The computer's addresses as the test says: a network change cannot be made for real.
    auto addresses = std::make_shared<QSet<QString>>();
    // The shared set outlives this scope inside the stored lambda, and inserting into it is how
    // the test changes what the watch sees.
    m_recovery->networkWatch()->setAddressSource([addresses] { return *addresses; });
    QSignalSpy shown(m_recovery, &OfflineRecovery::errorPageShown);
    m_window->loadHomePage();
    QVERIFY(shown.wait(20000));
    // While the error page shows, the network watch runs.
    QVERIFY(m_recovery->networkWatch()->isActive());

    LoopbackHttpServer site;
    site.setHandler([](const LoopbackHttpServer::Request &) {
        return LoopbackHttpServer::Response::html("<html><head><title>game lobby</title></head><body>lobby</body></html>");
    });
    // Past the first tries, so that the next one is several seconds away.
    QTRY_VERIFY_WITH_TIMEOUT(m_recovery->secondsToNextTry() >= 3, 20000);
    QVERIFY(site.listen(m_port));

    // A look that finds nothing new changes nothing.
    m_recovery->networkWatch()->poll();
    QTest::qWait(300);
    QVERIFY(site.requests().isEmpty());
    QVERIFY(m_recovery->secondsToNextTry() >= 2);

    // A first address appears, which counts as new.
    addresses->insert(QStringLiteral("192.0.2.7"));
    QElapsedTimer clock;
    clock.start();
    m_recovery->networkWatch()->poll();
    // The try comes within 1.5 s of the poll, well before the seconds that were left.
    QTRY_VERIFY_WITH_TIMEOUT(!site.requests().isEmpty(), 1500);
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), QStringLiteral("game lobby"), 20000);
    QVERIFY(!m_recovery->isShowingErrorPage());
    // Once the game is loaded, the watch stops.
    QVERIFY(!m_recovery->networkWatch()->isActive());
}

// before is what the watch sees at start, after is what it sees at the next poll, and told says
// whether addressAppeared must fire. Only an address not seen before counts: losing one, or
// keeping the same set, says nothing, while swapping one network for another counts.
void TestOfflinePage::networkWatchTellsOnlyOfNewAddresses_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("told");
    QTest::newRow("first address") << QStringList{} << QStringList{"192.168.1.20"} << true;
    QTest::newRow("another address") << QStringList{"192.168.1.20"} << QStringList{"192.168.1.20", "fe80::1"} << true;
    QTest::newRow("another network") << QStringList{"192.168.1.20"} << QStringList{"10.0.0.5"} << true;
    QTest::newRow("nothing changed") << QStringList{"192.168.1.20"} << QStringList{"192.168.1.20"} << false;
    QTest::newRow("address lost") << QStringList{"192.168.1.20", "10.0.0.5"} << QStringList{"10.0.0.5"} << false;
    QTest::newRow("offline still") << QStringList{} << QStringList{} << false;
}

void TestOfflinePage::networkWatchTellsOnlyOfNewAddresses()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(bool, told);
    QStringList current = before;
    NetworkWatch watch;
    // current is captured by reference, so assigning after changes what the next poll returns.
    watch.setAddressSource([&current] { return QSet<QString>(current.begin(), current.end()); });
    QSignalSpy appeared(&watch, &NetworkWatch::addressAppeared);
    watch.start();
    QVERIFY(watch.isActive());
    QCOMPARE(appeared.count(), 0);  // what is there at the start is no news
    current = after;
    watch.poll();
    QCOMPARE(appeared.count(), told ? 1 : 0);
    // Told once, not again on the next look.
    watch.poll();
    QCOMPARE(appeared.count(), told ? 1 : 0);
    // stop leaves the watch inactive again.
    watch.stop();
    QVERIFY(!watch.isActive());
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestOfflinePage)
#include "tst_offlinepage.moc"
