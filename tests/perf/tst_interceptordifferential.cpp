#include "siterules/externalurlmatcher.h"
#include "siterules/urlinterceptor.h"
#include "urlcorpus.h"
#include "webenginetestmain.h"

#include <QtTest>

using URLInterceptor::VXRequestInterceptor;

class TestInterceptorDifferential : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void corpusShape();
    void sameAnswers_data();
    void sameAnswers();
    void everyPatternHit();
    void requiredLiterals_data();
    void requiredLiterals();
    void matcherAgreesWithLoop_data();
    void matcherAgreesWithLoop();

private:
    QObject *m_owner = nullptr;
    VXRequestInterceptor *m_interceptor = nullptr;
    UrlCorpus m_corpus;
};

void TestInterceptorDifferential::initTestCase()
{
    m_corpus = interceptorCorpus();
    m_owner = new QObject;
    VXRequestInterceptor::install(m_owner);
    m_interceptor = m_owner->findChild<VXRequestInterceptor *>();
    QVERIFY(m_interceptor);
}

void TestInterceptorDifferential::cleanupTestCase()
{
    delete m_owner;
}

void TestInterceptorDifferential::corpusShape()
{
    QVERIFY(m_corpus.all().size() >= 10000);
    QVERIFY(m_corpus.gameSite.size() > m_corpus.external.size() * 4);
    // The same corpus on every run: the benchmark and this test see the same addresses.
    QCOMPARE(interceptorCorpus().all(), m_corpus.all());
}

void TestInterceptorDifferential::sameAnswers_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::newRow("game site") << m_corpus.gameSite;
    QTest::newRow("external and near misses") << m_corpus.external;
}

void TestInterceptorDifferential::sameAnswers()
{
    QFETCH(QStringList, urls);
    QStringList differing;
    int externalCount = 0;
    for (const QString &text : urls) {
        const QUrl url(text, QUrl::TolerantMode);
        const bool fast = m_interceptor->matches(url);
        externalCount += fast ? 1 : 0;
        if (fast != m_interceptor->matchesPlain(url)
            || fast != (m_interceptor->externalPatternIndex(url) >= 0)
            || fast != VXRequestInterceptor::isExternalUrl(url))
            differing.append(text);
    }
    QCOMPARE(differing, QStringList());
    // Both kinds of answer occur in the external part; the game site stays inside.
    if (QTest::currentDataTag() == QLatin1String("game site"))
        QCOMPARE(externalCount, 0);
    else
        QVERIFY(externalCount > 0 && externalCount < urls.size());
}

void TestInterceptorDifferential::everyPatternHit()
{
    QVector<int> hits(m_interceptor->externalPatternCount());
    for (const QString &text : m_corpus.external) {
        const int index = m_interceptor->externalPatternIndex(QUrl(text, QUrl::TolerantMode));
        if (index >= 0)
            ++hits[index];
    }
    QList<int> missed;
    for (int i = 0; i < hits.size(); ++i) {
        if (hits.at(i) == 0)
            missed.append(i + 1);
    }
    // Rows 24-28 are shadowed by the forum rows 18-22 of the same game, which come first.
    QCOMPARE(missed, (QList<int>{24, 25, 26, 27, 28}));
}

void TestInterceptorDifferential::requiredLiterals_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("host") << ".*://www\\.veltrix\\.com.*" << QStringList{"://www.veltrix.com"};
    QTest::newRow("several words") << ".*:.*board-.*\\.corsairgale\\..*vx-game-login.*"
                                   << QStringList{":", "board-", ".corsairgale.", "vx-game-login"};
    QTest::newRow("escaped question mark") << "https://developers\\.facebook\\.com/\\?ref=pf"
                                           << QStringList{"https://developers.facebook.com/?ref=pf"};
    QTest::newRow("lower-cased") << ".*\\.redirectToBoard" << QStringList{".redirecttoboard"};
    QTest::newRow("optional letter") << "colou?r" << QStringList{"colo", "r"};
    QTest::newRow("repeated letter") << "ab+c{2}d" << QStringList{"a", "d"};
    QTest::newRow("class escape") << "id\\d+x" << QStringList{"id", "x"};
    QTest::newRow("alternatives") << "shop|board" << QStringList();
    QTest::newRow("group") << "(shop)?board" << QStringList();
    QTest::newRow("character class") << "[sb]hop" << QStringList();
    QTest::newRow("anchors") << "^https://a\\.b/$" << QStringList{"https://a.b/"};
}

void TestInterceptorDifferential::requiredLiterals()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, words);
    QStringList found;
    for (const QByteArray &word : ExternalUrlMatcher::requiredLiterals(pattern))
        found.append(QString::fromLatin1(word));
    QCOMPARE(found, words);
}

void TestInterceptorDifferential::matcherAgreesWithLoop_data()
{
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<QStringList>("urls");
    const QStringList urls{
        "https://www.example.com/Shop/x", "https://shop.example.com/", "https://board.example.com/colour",
        "https://a.example/color?id42x", "https://a.example/COLOR", "http://x/?u=SHOP", "about:blank",
        QString::fromUtf8("https://x/\xe2\x84\xaa" "ey"), QString::fromUtf8("https://x/\xc5\xbfhop"), "https://x/key",
    };
    QTest::newRow("ignoring case") << QStringList{"colou?r", ".*shop\\..*", "id\\d+x", "(shop|board)\\.", "key"}
                                   << true << urls;
    QTest::newRow("with case") << QStringList{"COLOR", ".*Shop/.*", "[sb]hop", "key"} << false << urls;
}

void TestInterceptorDifferential::matcherAgreesWithLoop()
{
    QFETCH(QStringList, patterns);
    QFETCH(bool, caseInsensitive);
    QFETCH(QStringList, urls);
    QList<QRegularExpression> compiled;
    for (const QString &pattern : patterns)
        compiled.append(QRegularExpression(pattern, caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                                    : QRegularExpression::NoPatternOption));
    const ExternalUrlMatcher matcher(compiled);
    for (const QString &url : urls) {
        int expected = -1;
        for (int i = 0; i < compiled.size() && expected < 0; ++i) {
            if (compiled.at(i).match(url).hasMatch())
                expected = i;
        }
        QCOMPARE(matcher.firstMatch(url), expected);
    }
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestInterceptorDifferential)
#include "tst_interceptordifferential.moc"
