/*
 * Times VXRequestInterceptor::matches over three fixed address lists with QtTest's QBENCHMARK.
 * initTestCase installs the interceptor under the test object and looks it up with findChild, so
 * it must run before any row of matches. Each data row pairs a list of addresses with how many of
 * them should match. matches times one pass over the list and afterwards checks that count, so a
 * row that is fast but gives wrong answers still fails.
 */
#include "siterules/urlinterceptor.h"
#include "webenginetestmain.h"

#include <QtTest>

using URLInterceptor::VXRequestInterceptor;

// The interceptor's test runs for every request of every page.
class BenchInterceptor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void matches_data();
    void matches();

private:
    // Owned as a child of the test object; it stays null until initTestCase finds it.
    VXRequestInterceptor *m_interceptor = nullptr;
};

void BenchInterceptor::initTestCase()
{
    VXRequestInterceptor::install(this);
    m_interceptor = findChild<VXRequestInterceptor *>();
    QVERIFY(m_interceptor);
}

void BenchInterceptor::matches_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<int>("external");

    // What a game page asks for: mostly its own scripts, images and XHR, now and then a
    // social-network script or a link out.
    const QList<QUrl> gameSite = {
        QUrl("https://www.corsairgale.com/"),
        QUrl("https://www.corsairgale.com/?action=internalStart"),
        QUrl("https://www.corsairgale.com/game.php?action=internalGame&server=3"),
        QUrl("https://static.corsairgale.com/js/jquery.min.js"),
        QUrl("https://static.corsairgale.com/img/ships/frigate_large.png"),
        QUrl("https://static.corsairgale.com/css/main.css?v=1.6.9"),
        QUrl("https://api.corsairgale.com/v1/fleet?session=0123456789abcdef"),
        QUrl("http://127.0.0.1:18765/start.html?action=internalStart"),
    };
    const QList<QUrl> external = {
        QUrl("https://shop.veltrix.com/corsairgale"),
        QUrl("https://www.facebook.com/corsairgale"),
        QUrl("https://board-corsairgale.corsairgale.com/"),
        QUrl("https://www.youtube.com/embed/abc"),
        QUrl("https://www.facebook.com/legal/terms"),
    };
    // An expected count of 0 means every address in this list must pass unmatched.
    QTest::newRow("game site (no match, all 58 patterns)") << gameSite << 0;
    QTest::newRow("external (first match)") << external << external.size();
    // The mixed row still expects only the external count, so none of the game-site addresses may
    // match when the two lists are joined.
    QTest::newRow("mixed 8:5") << (gameSite + external) << external.size();
}

void BenchInterceptor::matches()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(int, external);

    int found = 0;
    // found is reset inside the block because QBENCHMARK may run the body several times; only the
    // last pass's count reaches the QCOMPARE.
    QBENCHMARK {
        found = 0;
        for (const QUrl &url : urls)
            found += m_interceptor->matches(url) ? 1 : 0;
    }
    QCOMPARE(found, external);
}

LAUNCHER_WEBENGINE_TEST_MAIN(BenchInterceptor)
#include "bench_interceptor.moc"
