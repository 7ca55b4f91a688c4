/*
 * Checks how VXRequestInterceptor sorts addresses into external ones and those that stay in the
 * launcher. Each test function that needs an interceptor installs one under a fresh owner QObject,
 * and finds it again with findChild. cleanup deletes that owner after every test function, so no
 * test inherits an interceptor. The data-driven test requires three results to agree for each
 * address: the index of the first matching pattern, matches(), and the static isExternalUrl(). The
 * static check is false while no instance exists, both before any install and after the instance
 * is destroyed.
 */
#include "siterules/urlinterceptor.h"
#include "webenginetestmain.h"

#include <QPointer>
#include <QtTest>

using URLInterceptor::VXRequestInterceptor;

class TestUrlInterceptor : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void notExternalBeforeInstall();
    void patternTable_data();
    void patternTable();
    void fiftyEightPatterns();
    void falseAfterDestruction();

private:
    void install();
    VXRequestInterceptor *installed() const;
    // Parent of the installed interceptor; deleting it destroys the interceptor with it. Null
    // whenever no interceptor should exist.
    QObject *m_owner = nullptr;
};

// Qt Test calls this slot after every test function, including failed ones; delete on a null owner
// does nothing.
void TestUrlInterceptor::cleanup()
{
    // Every test function starts without an interceptor.
    delete m_owner;
    m_owner = nullptr;
}

void TestUrlInterceptor::install()
{
    // Parented to the test object, so an owner that cleanup never reaches is still freed with the
    // test object.
    m_owner = new QObject(this);
    VXRequestInterceptor::install(m_owner);
}

void TestUrlInterceptor::notExternalBeforeInstall()
{
    // The same shop address counts as external in falseAfterDestruction while an interceptor
    // exists. Here none is installed, so the static check answers false.
    QVERIFY(!VXRequestInterceptor::isExternalUrl(QUrl(QStringLiteral("https://shop.veltrix.com/"))));
}

VXRequestInterceptor *TestUrlInterceptor::installed() const
{
    // findChild searches recursively, so the interceptor may sit anywhere under the owner. The
    // result is null when nothing was installed or install() created no child.
    return m_owner ? m_owner->findChild<VXRequestInterceptor *>() : nullptr;
}

// The row numbers are the table positions that patternTable compares against
// externalPatternIndex() + 1. An index of -1 (no match) therefore becomes 0.
void TestUrlInterceptor::patternTable_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("row");  // 1-based row of the first matching pattern, 0 for none

    // One address per row of the table, in table order.
    QTest::newRow("01 corporate site") << "https://www.veltrix.com/en/company" << 1;
    // The query string does not stop the shop pattern from matching.
    QTest::newRow("02 payment shop") << "https://shop.veltrix.com/corsairgale?item=7" << 2;
    QTest::newRow("03 discord") << "https://discord.gg/corsairgale" << 3;
    QTest::newRow("04 discord subdomain") << "https://www.discord.com/invite/x" << 4;
    QTest::newRow("05 twitter") << "https://twitter.com/corsairgale" << 5;
    QTest::newRow("06 twitter subdomain") << "https://mobile.twitter.com/corsairgale" << 6;
    QTest::newRow("07 youtube") << "https://youtube.com/watch?v=1" << 7;
    QTest::newRow("08 youtube subdomain") << "https://www.youtube.com/embed/abc" << 8;
    QTest::newRow("09 pinterest") << "https://pinterest.com/veltrix" << 9;
    QTest::newRow("10 pinterest subdomain") << "https://de.pinterest.com/veltrix" << 10;
    QTest::newRow("11 portal") << "https://playportal.com/games/corsairgale" << 11;
    QTest::newRow("12 portal subdomain") << "http://www.playportal.de/" << 12;
    QTest::newRow("13 facebook corsairgale") << "https://www.facebook.com/corsairgale" << 13;
    QTest::newRow("14 facebook novadrift") << "https://www.facebook.com/novadrift/posts" << 14;
    QTest::newRow("15 facebook tidewars") << "https://de-de.facebook.com/tidewars" << 15;
    QTest::newRow("16 facebook emberfall") << "https://m.facebook.com/emberfall" << 16;
    QTest::newRow("17 facebook skyreach") << "https://www.facebook.com/skyreach.official" << 17;
    QTest::newRow("18 forum corsairgale") << "https://board-corsairgale.corsairgale.com/" << 18;
    QTest::newRow("19 forum novadrift") << "https://board-en.novadrift.com/forum" << 19;
    QTest::newRow("20 forum tidewars") << "https://board-tidewars.tidewars.net/" << 20;
    QTest::newRow("21 forum emberfall") << "https://board-de.emberfall.com/" << 21;
    QTest::newRow("22 forum skyreach") << "https://board-skyreach.skyreach.com/" << 22;
    QTest::newRow("23 forum login maker") << "https://accounts.veltrix.com/board/vx-game-login?game=7" << 23;
    // Every address of rows 24-28 also fits the forum row of the same game, which comes first.
    QTest::newRow("24 forum login corsairgale") << "https://board-corsairgale.corsairgale.com/x/vx-game-login" << 18;
    QTest::newRow("25 forum login novadrift") << "https://board-en.novadrift.com/vx-game-login" << 19;
    QTest::newRow("26 forum login tidewars") << "https://board-tw.tidewars.net/vx-game-login" << 20;
    QTest::newRow("27 forum login emberfall") << "https://board-de.emberfall.com/vx-game-login" << 21;
    QTest::newRow("28 forum login skyreach") << "https://board-sr.skyreach.com/vx-game-login" << 22;
    // Rows 29-33 need ".redirectToBoard" with its dot. The near-miss rows below show that the same
    // word without the dot, or inside a host name, gives 0.
    QTest::newRow("29 redirect corsairgale") << "https://www.corsairgale.com/forum/index.redirectToBoard" << 29;
    QTest::newRow("30 redirect novadrift") << "https://www.novadrift.com/x.redirectToBoard" << 30;
    QTest::newRow("31 redirect tidewars") << "https://play.tidewars.net/a/b.redirectToBoard" << 31;
    QTest::newRow("32 redirect emberfall") << "http://www.emberfall.com/.redirectToBoard" << 32;
    QTest::newRow("33 redirect skyreach") << "https://www.skyreach.com/news/1.redirectToBoard" << 33;
    QTest::newRow("34 legal pages") << "https://legal.veltrix.com/privacy" << 34;
    QTest::newRow("35 facebook sign-up") << "https://www.facebook.com/r.php" << 35;
    QTest::newRow("36 messenger") << "https://www.messenger.com/" << 36;
    QTest::newRow("37 facebook lite") << "https://www.facebook.com/lite/" << 37;
    QTest::newRow("38 facebook watch") << "https://www.facebook.com/watch/" << 38;
    QTest::newRow("39 facebook directory") << "https://www.facebook.com/directory/people" << 39;
    QTest::newRow("40 facebook pages") << "https://www.facebook.com/pages/category" << 40;
    QTest::newRow("41 facebook places") << "https://www.facebook.com/places/" << 41;
    QTest::newRow("42 facebook games") << "https://www.facebook.com/games/" << 42;
    QTest::newRow("43 facebook marketplace") << "https://www.facebook.com/marketplace/" << 43;
    QTest::newRow("44 facebook pay") << "https://pay.facebook.com/" << 44;
    QTest::newRow("45 oculus") << "https://www.oculus.com/" << 45;
    QTest::newRow("46 facebook portal") << "https://portal.facebook.com/" << 46;
    QTest::newRow("47 instagram") << "https://www.instagram.com/" << 47;
    QTest::newRow("48 facebook local") << "https://www.facebook.com/local/lists" << 48;
    QTest::newRow("49 facebook fundraisers") << "https://www.facebook.com/fundraisers/" << 49;
    QTest::newRow("50 facebook biz") << "https://www.facebook.com/biz/directory" << 50;
    QTest::newRow("51 facebook facebook") << "https://www.facebook.com/facebook" << 51;
    QTest::newRow("52 facebook ad campaign") << "https://www.facebook.com/ad_campaign/landing" << 52;
    QTest::newRow("53 facebook developers") << "https://developers.facebook.com/?ref=pf" << 53;
    QTest::newRow("54 facebook careers") << "https://www.facebook.com/careers/jobs" << 54;
    QTest::newRow("55 facebook privacy") << "https://www.facebook.com/privacy/explanation" << 55;
    QTest::newRow("56 facebook policies") << "https://www.facebook.com/policies/cookies" << 56;
    QTest::newRow("57 facebook help") << "https://www.facebook.com/help/123" << 57;
    QTest::newRow("58 facebook legal") << "https://www.facebook.com/legal/terms" << 58;

    // Letter case, unanchored search, the board redirect.
    QTest::newRow("upper-case facebook page") << "HTTPS://WWW.FACEBOOK.COM/CORSAIRGALE" << 13;
    QTest::newRow("upper-case shop") << "HTTPS://SHOP.VELTRIX.COM/" << 2;
    // The sign-up address appears only inside the query, yet it matches row 35, so the search
    // covers the whole address and not just host and path.
    QTest::newRow("sign-up inside a query") << "https://www.corsairgale.com/login?next=https://www.facebook.com/r.php" << 35;
    QTest::newRow("shop inside a query") << "https://www.corsairgale.com/?back=https://shop.veltrix.com/x" << 2;
    QTest::newRow("redirect with a query after it") << "https://www.corsairgale.com/b.redirectToBoard?x=1" << 29;
    // The word alone, without the leading dot, matches no pattern.
    QTest::newRow("redirectToBoard without its dot") << "https://www.corsairgale.com/redirectToBoard" << 0;
    QTest::newRow("redirect not after a slash") << "https://x.redirectToBoard.corsairgale.com" << 0;

    // The game's own site, the loopback demo site and near misses stay in the launcher.
    QTest::newRow("game site") << "https://www.corsairgale.com/" << 0;
    QTest::newRow("game internal start") << "https://www.corsairgale.com/?action=internalStart" << 0;
    QTest::newRow("game internal game") << "http://www.corsairgale.com/game.php?action=internalGame" << 0;
    QTest::newRow("beta host") << "https://dev.corsairgale.veltrix-internal.net/" << 0;
    QTest::newRow("loopback ip") << "http://127.0.0.1:18765/" << 0;
    QTest::newRow("loopback internal start") << "http://127.0.0.1:18765/start.html?action=internalStart" << 0;
    QTest::newRow("loopback jquery") << "http://127.0.0.1:18765/javascript/jquery/jquery.min.js" << 0;
    QTest::newRow("localhost game") << "http://localhost:18765/game.html?action=internalGame" << 0;
    QTest::newRow("localhost bare") << "http://localhost/" << 0;
    // Only the listed Facebook pages and paths count; the bare home page stays in the launcher.
    QTest::newRow("facebook home") << "https://www.facebook.com/" << 0;
    QTest::newRow("discord word without dot") << "https://discordia.example/" << 0;
    // The same host as row 2 over plain http matches nothing, while upper case over https does, so
    // the shop pattern depends on the scheme but not on letter case.
    QTest::newRow("shop over http") << "http://shop.veltrix.com/" << 0;
    // An empty address matches no pattern.
    QTest::newRow("empty") << "" << 0;
}

void TestUrlInterceptor::patternTable()
{
    QFETCH(QString, url);
    QFETCH(int, row);
    install();
    QVERIFY(installed());
    const QUrl address(url);
    // A first-match index: addresses of rows 24-28 also fit later login patterns, yet they report
    // the earlier forum row.
    QCOMPARE(installed()->externalPatternIndex(address) + 1, row);
    QCOMPARE(installed()->matches(address), row != 0);
    // The static check gives the same answer as the installed instance for every row.
    QCOMPARE(VXRequestInterceptor::isExternalUrl(address), row != 0);
}

void TestUrlInterceptor::fiftyEightPatterns()
{
    install();
    QVERIFY(installed());
    // The count must equal the 58 numbered rows in patternTable_data; adding a pattern means
    // adding a row there as well.
    QCOMPARE(installed()->externalPatternCount(), 58);
}

void TestUrlInterceptor::falseAfterDestruction()
{
    install();
    QVERIFY(installed());
    const QUrl shop(QStringLiteral("https://shop.veltrix.com/"));
    QVERIFY(VXRequestInterceptor::isExternalUrl(shop));
    // A QPointer turns null when its object is destroyed, which proves the interceptor died with
    // its owner.
    QPointer<VXRequestInterceptor> interceptor = installed();
    // The destructor is expected to emit this debug line. Qt Test fails the function if an ignored
    // message never arrives, so this also checks that the destructor ran.
    QTest::ignoreMessage(QtDebugMsg, "~VXRequestInterceptor\n");
    delete m_owner;
    // Reset so that cleanup does not delete the owner a second time.
    m_owner = nullptr;
    QVERIFY(interceptor.isNull());
    // With the instance gone, the address that was external a moment ago is no longer reported as
    // such.
    QVERIFY(!VXRequestInterceptor::isExternalUrl(shop));
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestUrlInterceptor)
#include "tst_urlinterceptor.moc"
