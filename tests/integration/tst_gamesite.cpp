/*
 * Checks isGameSiteUrl row by row against three configured game addresses and none, with the same
 * beta and admin addresses set for each row. The rows require http or https, compare hosts without
 * regard to letter case and ignore ports; with a named game host the bare domain and its
 * subdomains at any depth also count, as do the hosts of the beta and admin addresses. With an IP
 * address or localhost as game address only that exact host passes.
 */
#include "config/launcherconfig.h"
#include "integration/gamesite.h"

#include <QtTest>

class TestGameSite : public QObject
{
    Q_OBJECT
private slots:
    void gameSiteUrl_data();
    void gameSiteUrl();
};

void TestGameSite::gameSiteUrl_data()
{
    QTest::addColumn<QString>("gameUrl");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("expected");

    // With a www host, the bare domain and subdomains of any depth count, but only on label
    // boundaries.
    const QString www = QStringLiteral("https://www.corsairgale.com/");
    QTest::newRow("game host") << www << "https://www.corsairgale.com/login" << true;
    QTest::newRow("game host over http") << www << "http://www.corsairgale.com/?action=internalStart" << true;
    QTest::newRow("game host other port") << www << "https://www.corsairgale.com:8443/" << true;
    QTest::newRow("host letter case") << www << "https://WWW.CorsairGale.com/" << true;
    QTest::newRow("bare domain") << www << "https://corsairgale.com/" << true;
    QTest::newRow("subdomain") << www << "https://play.corsairgale.com/game" << true;
    QTest::newRow("deeper subdomain") << www << "https://eu.play.corsairgale.com/" << true;
    // Beta and admin hosts count as given, ports and paths aside: the admin address carries port
    // 8080 and a path, yet the bare host passes.
    QTest::newRow("beta host") << www << "https://dev.corsairgale.veltrix-internal.net/x" << true;
    QTest::newRow("admin host") << www << "https://admin.veltrix-internal.net/" << true;
    // Another host under the same domain as the admin and beta hosts doesn't count; only their
    // exact hosts pass.
    QTest::newRow("other internal host") << www << "https://ops.veltrix-internal.net/" << false;
    // The domain must match whole labels: as a text prefix of another name, or as labels inside
    // another domain, it fails.
    QTest::newRow("name as prefix") << www << "https://evilcorsairgale.com/" << false;
    QTest::newRow("name as subdomain elsewhere") << www << "https://corsairgale.com.evil.net/" << false;
    // Only http and https pass, even for the game host itself.
    QTest::newRow("ftp") << www << "ftp://www.corsairgale.com/" << false;
    QTest::newRow("file") << www << "file:///home/player/corsairgale.com" << false;
    QTest::newRow("javascript") << www << "javascript:alert(1)" << false;
    // A URL without a host never matches, nor does an empty one.
    QTest::newRow("no host") << www << "https:///path" << false;
    QTest::newRow("other site") << www << "https://www.novadrift.com/" << false;
    QTest::newRow("empty") << www << "" << false;

    // For an IP address the host must match exactly: no subdomain rule, and neither localhost nor
    // another loopback address counts.
    const QString loopback = QStringLiteral("http://127.0.0.1:18765/");
    QTest::newRow("ip itself") << loopback << "http://127.0.0.1:18765/start.html?action=internalStart" << true;
    QTest::newRow("ip other port") << loopback << "http://127.0.0.1:9/" << true;
    QTest::newRow("ip: localhost is another host") << loopback << "http://localhost:18765/" << false;
    QTest::newRow("ip: no subdomains") << loopback << "http://1.127.0.0.1:18765/" << false;
    QTest::newRow("ip: other loopback address") << loopback << "http://127.0.0.2:18765/" << false;

    const QString localhost = QStringLiteral("http://localhost:18765/");
    QTest::newRow("localhost itself") << localhost << "http://localhost:18765/" << true;
    QTest::newRow("localhost: no subdomains") << localhost << "http://evil.localhost:18765/" << false;
    QTest::newRow("localhost: ip is another host") << localhost << "http://127.0.0.1:18765/" << false;

    // With no game URL configured, even the usual game host is rejected.
    QTest::newRow("no game url") << QString() << "https://www.corsairgale.com/" << false;
}

void TestGameSite::gameSiteUrl()
{
    QFETCH(QString, gameUrl);
    QFETCH(QString, url);
    QFETCH(bool, expected);

    // The configuration is the shared singleton, so each row sets all three values again and no
    // row depends on the one before it.
    GameConfig &config = LauncherConfig::instance()->gameConfig;
    config.setGameUrl(gameUrl);
    config.setBetaUrls({QStringLiteral("https://dev.corsairgale.veltrix-internal.net/")});
    config.setAdminUrls({QStringLiteral("https://admin.veltrix-internal.net:8080/tools")});
    QCOMPARE(isGameSiteUrl(QUrl(url)), expected);
}

QTEST_GUILESS_MAIN(TestGameSite)
#include "tst_gamesite.moc"
