#include "config/launcherconfig.h"
#include "siterules/gamesite.h"

#include <QtTest>

class TestGameSite : public QObject
{
    Q_OBJECT
private slots:
    void gameSiteUrl_data();
    void gameSiteUrl();
    void internalGamePage_data();
    void internalGamePage();
    void runningGamePage_data();
    void runningGamePage();
    void webOrigin_data();
    void webOrigin();
};

void TestGameSite::gameSiteUrl_data()
{
    QTest::addColumn<QString>("gameUrl");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("expected");

    const QString www = QStringLiteral("https://www.corsairgale.com/");
    QTest::newRow("game host") << www << "https://www.corsairgale.com/login" << true;
    QTest::newRow("game host, explicit default port") << www << "https://www.corsairgale.com:443/" << true;
    QTest::newRow("game host over http") << www << "http://www.corsairgale.com/?action=internalStart" << false;
    QTest::newRow("game host other port") << www << "https://www.corsairgale.com:8443/" << false;
    QTest::newRow("host letter case") << www << "https://WWW.CorsairGale.com/" << true;
    QTest::newRow("trailing dot") << www << "https://www.corsairgale.com./" << false;
    QTest::newRow("user info") << www << "https://player:secret@www.corsairgale.com/" << true;
    QTest::newRow("user info naming the game host") << www << "https://www.corsairgale.com@evil.net/" << false;
    QTest::newRow("bare domain") << www << "https://corsairgale.com/" << true;
    QTest::newRow("subdomain") << www << "https://play.corsairgale.com/game" << true;
    QTest::newRow("deeper subdomain") << www << "https://eu.play.corsairgale.com/" << true;
    QTest::newRow("subdomain over http") << www << "http://play.corsairgale.com/game" << false;
    QTest::newRow("subdomain other port") << www << "https://play.corsairgale.com:8443/" << false;
    QTest::newRow("beta entry") << www << "https://dev.corsairgale.veltrix-internal.net/x" << true;
    QTest::newRow("beta entry over http") << www << "http://dev.corsairgale.veltrix-internal.net/x" << false;
    QTest::newRow("beta host's subdomain") << www << "https://x.dev.corsairgale.veltrix-internal.net/" << false;
    QTest::newRow("http beta entry") << www << "http://beta.corsairgale.com/" << false;
    QTest::newRow("http beta entry, path") << www << "http://beta.corsairgale.com/?action=internalStart" << false;
    QTest::newRow("http beta entry over https") << www << "https://beta.corsairgale.com/" << true;
    QTest::newRow("http beta entry other port") << www << "http://beta.corsairgale.com:8080/" << false;
    QTest::newRow("http admin entry") << www << "http://tools.veltrix-internal.net/" << false;
    QTest::newRow("http admin entry over https") << www << "https://tools.veltrix-internal.net/" << false;
    QTest::newRow("http loopback beta entry") << www << "http://127.0.0.1:9100/beta" << true;
    QTest::newRow("http loopback beta entry other port") << www << "http://127.0.0.1:9101/" << false;
    QTest::newRow("admin entry with its port") << www << "https://admin.veltrix-internal.net:8080/x" << true;
    QTest::newRow("admin host without its port") << www << "https://admin.veltrix-internal.net/" << false;
    QTest::newRow("other internal host") << www << "https://ops.veltrix-internal.net/" << false;
    QTest::newRow("name as prefix") << www << "https://evilcorsairgale.com/" << false;
    QTest::newRow("name as subdomain elsewhere") << www << "https://corsairgale.com.evil.net/" << false;
    QTest::newRow("ftp") << www << "ftp://www.corsairgale.com/" << false;
    QTest::newRow("file") << www << "file:///home/player/corsairgale.com" << false;
    QTest::newRow("javascript") << www << "javascript:alert(1)" << false;
    QTest::newRow("no host") << www << "https:///path" << false;
    QTest::newRow("other site") << www << "https://www.novadrift.com/" << false;
    QTest::newRow("empty") << www << "" << false;

    // The same rule for a start address without a scheme, read the way the main window loads it.
    const QString schemeless = QStringLiteral("www.corsairgale.com");
    QTest::newRow("schemeless: game host over http") << schemeless << "http://www.corsairgale.com/" << false;
    QTest::newRow("schemeless: game host over https") << schemeless << "https://www.corsairgale.com/" << true;
    QTest::newRow("schemeless: subdomain over https") << schemeless << "https://play.corsairgale.com/" << true;
    QTest::newRow("schemeless: other port") << schemeless << "https://www.corsairgale.com:8443/" << false;
    const QString schemelessHttps = QStringLiteral("https://www.corsairgale.com");
    QTest::newRow("no trailing slash") << schemelessHttps << "https://www.corsairgale.com/x" << true;

    // Public suffixes: the parent of the game host is trusted only when someone can own it.
    const QString couk = QStringLiteral("https://www.corsairgale.co.uk/");
    QTest::newRow("co.uk: game host") << couk << "https://www.corsairgale.co.uk/" << true;
    QTest::newRow("co.uk: registrable domain") << couk << "https://corsairgale.co.uk/" << true;
    QTest::newRow("co.uk: subdomain") << couk << "https://eu.corsairgale.co.uk/" << true;
    QTest::newRow("co.uk: other site on the suffix") << couk << "https://attacker.co.uk/" << false;
    QTest::newRow("co.uk: the suffix itself") << couk << "https://co.uk/" << false;
    const QString bare = QStringLiteral("https://corsairgale.co.uk/");
    QTest::newRow("bare co.uk: itself") << bare << "https://corsairgale.co.uk/" << true;
    QTest::newRow("bare co.uk: other site") << bare << "https://attacker.co.uk/" << false;
    const QString pages = QStringLiteral("https://corsairgale.github.io/");
    QTest::newRow("github.io: itself") << pages << "https://corsairgale.github.io/play" << true;
    QTest::newRow("github.io: its subdomain") << pages << "https://www.corsairgale.github.io/" << true;
    QTest::newRow("github.io: other project") << pages << "https://attacker.github.io/" << false;
    QTest::newRow("github.io: the suffix itself") << pages << "https://github.io/" << false;
    // Wildcard and exception rules ("*.ck", "!www.ck"), names in Unicode and in punycode, and a
    // top-level domain the list does not know (the default rule: one label).
    const QString wildcard = QStringLiteral("https://www.corsairgale.example.ck/");
    QTest::newRow("*.ck: subdomain") << wildcard << "https://play.corsairgale.example.ck/" << true;
    QTest::newRow("*.ck: other site under the wildcard") << wildcard << "https://attacker.example.ck/" << false;
    QTest::newRow("*.ck: the wildcard's suffix") << wildcard << "https://example.ck/" << false;
    QTest::newRow("!www.ck: registrable by exception") << QStringLiteral("https://play.www.ck/") << "https://www.ck/" << true;
    const QString unicode = QStringLiteral("https://www.b\u00fccher.de/");
    QTest::newRow("idn: registrable domain") << unicode << "https://b\u00fccher.de/" << true;
    QTest::newRow("idn: punycode subdomain") << unicode << "https://shop.xn--bcher-kva.de/" << true;
    QTest::newRow("idn: other site") << unicode << "https://b\u00fccherei.de/" << false;
    const QString idnSuffix = QStringLiteral("https://www.corsairgale.\u516c\u53f8.cn/");
    QTest::newRow("idn suffix: subdomain") << idnSuffix << "https://play.corsairgale.xn--55qx5d.cn/" << true;
    QTest::newRow("idn suffix: other site on it") << idnSuffix << "https://attacker.\u516c\u53f8.cn/" << false;
    QTest::newRow("idn suffix: the suffix itself") << idnSuffix << "https://xn--55qx5d.cn/" << false;
    const QString unknownTld = QStringLiteral("https://www.corsairgale.zzunlisted/");
    QTest::newRow("unlisted tld: subdomain") << unknownTld << "https://play.corsairgale.zzunlisted/" << true;
    QTest::newRow("unlisted tld: other site") << unknownTld << "https://attacker.zzunlisted/" << false;

    const QString loopback = QStringLiteral("http://127.0.0.1:18765/");
    QTest::newRow("ip itself") << loopback << "http://127.0.0.1:18765/start.html?action=internalStart" << true;
    QTest::newRow("ip over https") << loopback << "https://127.0.0.1:18765/" << true;
    QTest::newRow("ip other port") << loopback << "http://127.0.0.1:9/" << false;
    QTest::newRow("ip: localhost is another host") << loopback << "http://localhost:18765/" << false;
    QTest::newRow("ip: no subdomains") << loopback << "http://1.127.0.0.1:18765/" << false;
    QTest::newRow("ip: other loopback address") << loopback << "http://127.0.0.2:18765/" << false;

    const QString localhost = QStringLiteral("http://localhost:18765/");
    QTest::newRow("localhost itself") << localhost << "http://localhost:18765/" << true;
    QTest::newRow("localhost: no subdomains") << localhost << "http://evil.localhost:18765/" << false;
    QTest::newRow("localhost: ip is another host") << localhost << "http://127.0.0.1:18765/" << false;

    const QString ipv6 = QStringLiteral("http://[::1]:18765/");
    QTest::newRow("ipv6 loopback itself") << ipv6 << "http://[::1]:18765/" << true;
    QTest::newRow("ipv6 loopback other port") << ipv6 << "http://[::1]:18766/" << false;

    const QString lan = QStringLiteral("http://192.168.1.20:8080/");
    QTest::newRow("plain http on a network address") << lan << "http://192.168.1.20:8080/" << false;
    QTest::newRow("https on a network address") << QStringLiteral("https://192.168.1.20/") << "https://192.168.1.20/" << true;
    QTest::newRow("network address: no neighbours") << QStringLiteral("https://192.168.1.20/") << "https://192.168.1.21/" << false;

    QTest::newRow("no game url") << QString() << "https://www.corsairgale.com/" << false;
}

void TestGameSite::gameSiteUrl()
{
    QFETCH(QString, gameUrl);
    QFETCH(QString, url);
    QFETCH(bool, expected);

    GameConfig &config = LauncherConfig::instance()->gameConfig;
    config.setGameUrl(gameUrl);
    config.setBetaUrls({QStringLiteral("https://dev.corsairgale.veltrix-internal.net/"),
                        QStringLiteral("http://beta.corsairgale.com/"),
                        QStringLiteral("http://127.0.0.1:9100/")});
    config.setAdminUrls({QStringLiteral("https://admin.veltrix-internal.net:8080/tools"),
                         QStringLiteral("http://tools.veltrix-internal.net/")});
    QCOMPARE(isGameSiteUrl(QUrl(url)), expected);
}

void TestGameSite::internalGamePage_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("expected");

    QTest::newRow("internal page") << "https://www.corsairgale.com/?action=internalStart" << true;
    QTest::newRow("internal page on a subdomain") << "https://play.corsairgale.com/internalHome" << true;
    QTest::newRow("login page") << "https://www.corsairgale.com/?action=login" << false;
    // The launcher's own page for an unreachable site names the failed address in its text.
    QTest::newRow("error page naming an internal address")
        << "data:text/html;charset=UTF-8,<a href='https://www.corsairgale.com/?action=internalStart'>Retry</a>" << false;
    QTest::newRow("foreign internal page") << "https://evil.example/?action=internalStart" << false;
    QTest::newRow("internal over plain http") << "http://www.corsairgale.com/?action=internalStart" << false;
}

void TestGameSite::internalGamePage()
{
    QFETCH(QString, url);
    QFETCH(bool, expected);

    GameConfig &config = LauncherConfig::instance()->gameConfig;
    config.setGameUrl(QStringLiteral("https://www.corsairgale.com/"));
    config.setBetaUrls({});
    config.setAdminUrls({});
    QCOMPARE(isInternalGamePage(QUrl(url)), expected);
}

void TestGameSite::runningGamePage_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("expected");

    QTest::newRow("game page") << "https://www.corsairgale.com/game.php?action=internalGame&server=3" << true;
    QTest::newRow("map page") << "https://www.corsairgale.com/index.php?action=internalMap" << true;
    QTest::newRow("start page") << "https://www.corsairgale.com/?action=internalStart" << false;
    QTest::newRow("login page") << "https://www.corsairgale.com/?action=login" << false;
    QTest::newRow("home page") << "https://www.corsairgale.com/" << false;
    QTest::newRow("demo game page") << "http://127.0.0.1:18765/game.html?action=internalGame" << true;
    // The address alone decides, whatever site it is on: a wrong "yes" only asks once more.
    QTest::newRow("game page of another site") << "https://evil.example/?action=internalGame" << true;
    QTest::newRow("empty") << "" << false;
}

void TestGameSite::runningGamePage()
{
    QFETCH(QString, url);
    QFETCH(bool, expected);
    QCOMPARE(isRunningGamePage(QUrl(url)), expected);
}

void TestGameSite::webOrigin_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("origin");

    QTest::newRow("https") << "https://www.corsairgale.com/login?x=1#f" << "https://www.corsairgale.com";
    QTest::newRow("https, its default port written") << "https://www.corsairgale.com:443/" << "https://www.corsairgale.com";
    QTest::newRow("http, its default port written") << "http://127.0.0.1:80/" << "http://127.0.0.1";
    QTest::newRow("another port") << "http://127.0.0.1:18765/start" << "http://127.0.0.1:18765";
    QTest::newRow("user info") << "https://player:secret@www.corsairgale.com/" << "https://www.corsairgale.com";
    QTest::newRow("host letter case") << "https://WWW.CorsairGale.com/" << "https://www.corsairgale.com";
}

void TestGameSite::webOrigin()
{
    QFETCH(QString, url);
    QFETCH(QString, origin);
    QCOMPARE(::webOrigin(QUrl(url)), origin);
}

QTEST_GUILESS_MAIN(TestGameSite)
#include "tst_gamesite.moc"
