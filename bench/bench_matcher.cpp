// The interceptor's answer for a corpus of addresses, the shipped test against the plain loop
// over all patterns, timed in alternation (A B A B ...) so that machine load hits both alike.
//
//   bench_matcher [pairs]      prints one line per pair and the medians and their ratio
#include "siterules/urlinterceptor.h"
#include "urlcorpus.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QUrl>

#include <algorithm>

using URLInterceptor::VXRequestInterceptor;

namespace {

// Sorts a copy. An even number of samples averages the two middle ones.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// Nanoseconds per address for one pass over the corpus.
template <typename Test>
double timePass(const QList<QUrl> &urls, Test test, int &externalCount)
{
    // Only the loop is timed. The number of addresses that matched goes out through externalCount,
    // so each pass reports the answer it timed. The result is nanoseconds per address: 2,000,000
    // ns over 500 addresses gives 4000.
    QElapsedTimer timer;
    timer.start();
    int count = 0;
    for (const QUrl &url : urls)
        count += test(url) ? 1 : 0;
    const qint64 elapsed = timer.nsecsElapsed();
    externalCount = count;
    return double(elapsed) / urls.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // qMax keeps at least one pair even for an argument of 0, a negative number or text that is
    // not a number, so each median has a sample.
    const int pairs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 15;
    QTextStream out(stdout);

    QObject owner;
    // The interceptor is looked up as a child of owner once installed. Without it the run exits
    // with status 1.
    VXRequestInterceptor::install(&owner);
    auto *interceptor = owner.findChild<VXRequestInterceptor *>();
    if (!interceptor)
        return 1;

    const UrlCorpus corpus = interceptorCorpus();
    struct Part
    {
        const char *name;
        QList<QUrl> urls;
    };
    QList<Part> parts;
    // The three parts are built in this fixed order, and the names set below rely on it: index 0
    // is the whole corpus, 1 the game-site addresses, 2 the external ones. TolerantMode keeps
    // rough addresses parseable.
    for (const QStringList &texts : {corpus.all(), corpus.gameSite, corpus.external}) {
        QList<QUrl> urls;
        for (const QString &text : texts)
            urls.append(QUrl(text, QUrl::TolerantMode));
        parts.append(Part{nullptr, urls});
    }
    parts[0].name = "whole corpus";
    parts[1].name = "game-site addresses";
    parts[2].name = "external and near misses";

    auto fast = [interceptor](const QUrl &url) { return interceptor->matches(url); };
    auto plain = [interceptor](const QUrl &url) { return interceptor->matchesPlain(url); };

    out << "corpus: " << corpus.gameSite.size() << " game-site + " << corpus.external.size()
        << " external/near-miss addresses; " << pairs << " pairs, A = matches (shipped), B = matchesPlain\n";
    for (const Part &part : parts) {
        QVector<double> a, b;
        int externalA = 0, externalB = 0;
        // One untimed pass of each test runs first, and its results are thrown away.
        timePass(part.urls, fast, externalA);  // warm-up: caches, JIT
        timePass(part.urls, plain, externalB);
        for (int i = 0; i < pairs; ++i) {
            a.append(timePass(part.urls, fast, externalA));
            b.append(timePass(part.urls, plain, externalB));
        }
        // Only the last pass's counts are compared. A difference means the two tests disagree on
        // this part, and the run ends with status 1.
        if (externalA != externalB) {
            out << "answers differ: " << externalA << " vs " << externalB << '\n';
            return 1;
        }
        const double ma = median(a), mb = median(b);
        // B/A above 1 means the plain loop is slower. For example, 900 ns against 150 ns prints
        // 6.0x.
        out << QString::asprintf("%-26s n=%5d external=%5d  A median %8.1f ns/address  B median %8.1f ns/address  B/A %.1fx\n",
                                 part.name, int(part.urls.size()), externalA, ma, mb, mb / ma);
    }
    return 0;
}
