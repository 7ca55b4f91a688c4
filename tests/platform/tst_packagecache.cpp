/*
 * Checks the package-cache helpers against real behaviour: Debian version order is held to the
 * system's own dpkg, apt-cache policy text is parsed into installed and candidate versions, and
 * game names are turned into package names. PackageCacheQuery is run against small shell scripts
 * written into a temporary directory and started in place of apt-cache. Each test slot takes its
 * rows from the matching _data slot through QFETCH. The query test checks three things: start
 * returns at once, finished is emitted exactly once, and the PackageVersions it carries describes
 * either the answer or what went wrong.
 */
#include "platform/packagecache.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Lets PackageVersions travel inside a QVariant, which QSignalSpy needs to record the argument of
// finished and which value<PackageVersions>() needs to read it back.
Q_DECLARE_METATYPE(PackageVersions)

class PackageCacheTest : public QObject
{
    Q_OBJECT

private slots:
    void versionOrderIsDpkgs_data();
    void versionOrderIsDpkgs();
    void policyOutputParsed_data();
    void policyOutputParsed();
    void packageNameFollowsTheBuild_data();
    void packageNameFollowsTheBuild();
    void queryAnswersOnce_data();
    void queryAnswersOnce();

private:
    QString writeProgram(const QString &script);
    // Holds every script writeProgram writes; it lives as long as the test object, so the scripts
    // of all rows share one directory and go away together.
    QTemporaryDir m_dir;
};

void PackageCacheTest::versionOrderIsDpkgs_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // Each pair is compared in both orders by versionOrderIsDpkgs, so listing a pair once also
    // covers its reverse; the pairs cover tildes, epochs, revisions, letters against punctuation,
    // trailing dots and leading zeros.
    const QList<QPair<QString, QString>> pairs = {
        {"1.6.9", "1.7.0"}, {"1.7.0", "1.6.9"}, {"1.7.0", "1.7.0"}, {"1.7", "1.7.0"}, {"1.10", "1.9"},
        {"1.7.0~rc1", "1.7.0"}, {"1.7.0~rc1", "1.7.0~rc2"}, {"1.7.0~", "1.7.0~~"}, {"1.7.0+1", "1.7.0"},
        {"1.7.0a", "1.7.0"}, {"1.7.0a", "1.7.0+"}, {"1.7.0-1", "1.7.0-2"}, {"1.7.0-1", "1.7.0"},
        {"1.7.0-0", "1.7.0"}, {"1:1.0", "2.0"}, {"0:2.0", "2.0"}, {"2:1.0", "10:0.1"}, {"1.007", "1.7"},
        {"1.0-1ubuntu1", "1.0-1"}, {"1.0.", "1.0"}, {"1.0-1.1", "1.0-1+b1"}, {"a", "b"}, {"Z", "a"},
        {"1.6.9", "1.6.9.0"}, {"01.2", "1.02"}, {"1.2~", "1.2"}, {"1.2.3-a-b", "1.2.3-a"},
    };
    // Row names are built from the pair itself, e.g. "1.7.0~rc1 vs 1.7.0", so a failing row shows
    // which versions it compared.
    for (const auto &pair : pairs)
        QTest::addRow("%s vs %s", qPrintable(pair.first), qPrintable(pair.second)) << pair.first << pair.second;
}

void PackageCacheTest::versionOrderIsDpkgs()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    // dpkg itself decides what the order is.
    const auto dpkgSays = [&](const char *relation) {
        // QProcess::execute returns dpkg's exit status, and dpkg --compare-versions exits with 0
        // only when the relation holds, so each call answers one yes-or-no question; if dpkg
        // cannot be started or crashes, execute returns a negative value, which also reads as no.
        return QProcess::execute(QStringLiteral("dpkg"), {QStringLiteral("--compare-versions"), a,
                                                          QString::fromLatin1(relation), b}) == 0;
    };
    // Turns dpkg's answers into -1, 0 or 1: for "1.7.0~rc1" against "1.7.0" dpkg says lt, so
    // expected is -1.
    const int expected = dpkgSays("lt") ? -1 : (dpkgSays("eq") ? 0 : 1);
    // Without this, a missing or failing dpkg would answer no to every relation, expected would
    // quietly become 1, and the row would test nothing; here such a row fails instead.
    QVERIFY(dpkgSays("lt") || dpkgSays("eq") || dpkgSays("gt"));
    const int got = compareDebianVersions(a, b);
    // compareDebianVersions may return any negative or positive number, so only its sign is
    // compared.
    QCOMPARE(got < 0 ? -1 : (got == 0 ? 0 : 1), expected);
    const int reverse = compareDebianVersions(b, a);
    // The reversed call must give the opposite sign, and 0 again for equal versions, which catches
    // a comparison that is not symmetric.
    QCOMPARE(reverse < 0 ? -1 : (reverse == 0 ? 0 : 1), -expected);
}

void PackageCacheTest::policyOutputParsed_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("candidate");

    // Output laid out as apt-cache policy writes it: the versions must come from the Installed and
    // Candidate lines, even though the version table below names versions too.
    QTest::newRow("newer in the repository")
        << QByteArray("corsairgale:\n  Installed: 1.6.9\n  Candidate: 1.7.0\n  Version table:\n"
                      "     1.7.0 500\n        500 https://updates.example.com/apt stable/main amd64 Packages\n"
                      " *** 1.6.9 100\n        100 /var/lib/dpkg/status\n")
        << "1.6.9" << "1.7.0";
    QTest::newRow("only installed")
        << QByteArray("corsairgale:\n  Installed: 1.6.9\n  Candidate: 1.6.9\n  Version table:\n"
                      " *** 1.6.9 100\n        100 /var/lib/dpkg/status\n")
        << "1.6.9" << "1.6.9";
    // "(none)" on the Installed line becomes an empty string, while the candidate keeps its epoch
    // and revision whole.
    QTest::newRow("not installed")
        << QByteArray("corsairgale:\n  Installed: (none)\n  Candidate: 1:1.7.0-2\n  Version table:\n"
                      "     1:1.7.0-2 500\n")
        << "" << "1:1.7.0-2";
    // Empty output is still expected to be readable, with both versions empty.
    QTest::newRow("unknown package") << QByteArray() << "" << "";
    QTest::newRow("no candidate")
        << QByteArray("corsairgale:\n  Installed: 1.6.9\n  Candidate: (none)\n  Version table:\n")
        << "1.6.9" << "";
}

void PackageCacheTest::policyOutputParsed()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, installed);
    QFETCH(QString, candidate);
    const PackageVersions versions = parseAptCachePolicy(output);
    // Every row here, empty output included, must come back readable; the rows of queryAnswersOnce
    // where apt-cache fails are the ones expected to be unreadable.
    QVERIFY(versions.readable);
    QCOMPARE(versions.installed, installed);
    QCOMPARE(versions.candidate, candidate);
}

void PackageCacheTest::packageNameFollowsTheBuild_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("package");
    QTest::newRow("one word") << "Corsairgale" << "corsairgale";
    QTest::newRow("two words") << "Corsairgale Demo" << "corsairgale-demo";
    // Leading spaces give no hyphen, and each run of spaces or punctuation gives one: "  Sea &
    // Sky: 2!" becomes "sea-sky-2".
    QTest::newRow("punctuation runs") << "  Sea & Sky: 2!" << "sea-sky-2";
    // A letter outside ASCII counts as punctuation, so "Mär Chen" becomes "m-r-chen".
    QTest::newRow("other letters") << "Mär Chen" << "m-r-chen";
}

void PackageCacheTest::packageNameFollowsTheBuild()
{
    QFETCH(QString, game);
    QFETCH(QString, package);
    QCOMPARE(debianPackageName(game), package);
}

// Writes the script under a "#!/bin/sh" line, makes it executable, and returns its path, or an
// empty string when the file cannot be opened.
QString PackageCacheTest::writeProgram(const QString &script)
{
    // The static counter gives every call a new name, apt-cache-1, apt-cache-2 and so on, across
    // all rows, so no row overwrites the script of another.
    static int count = 0;
    const QString path = m_dir.filePath(QStringLiteral("apt-cache-%1").arg(++count));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QStringLiteral("#!/bin/sh\n%1\n").arg(script).toUtf8());
    file.close();
    // Without the owner's execute bit the query could not start the script.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

void PackageCacheTest::queryAnswersOnce_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("problem");

    // The script exits with 9 or 8 unless it is run with the arguments policy, -- and the package
    // name, and with LC_ALL set to C, so the row passes only when the query starts apt-cache in
    // exactly that way.
    QTest::newRow("answer")
        << "[ \"$1 $2 $3\" = 'policy -- corsairgale' ] || exit 9\n"
           "[ \"$LC_ALL\" = C ] || exit 8\n"
           "printf 'corsairgale:\\n  Installed: 1.6.9\\n  Candidate: 1.7.0\\n'"
        << true << "1.7.0" << "";
    QTest::newRow("apt fails")
        << "echo 'E: Syntax error /etc/apt/apt.conf' >&2; exit 100" << false << ""
        << "apt-cache ended with exit status 100: E: Syntax error /etc/apt/apt.conf";
    // The shell sends itself SIGSEGV; only the start of the problem text is fixed, since what
    // follows the colon may vary.
    QTest::newRow("apt crashes") << "kill -SEGV $$" << false << "" << "apt-cache ended with a crash: ";
    // exec replaces the shell with sleep, so the process that runs for 60 s is the one the query
    // started and has to give up on after its 500 ms limit.
    QTest::newRow("apt hangs") << "exec sleep 60" << false << "" << "apt-cache gave no answer within 500 ms";
    // A null script means that no file is written and the query is pointed at a path that does not
    // exist.
    QTest::newRow("no apt-cache") << QString() << false << "" << "apt-cache is not installed";
}

void PackageCacheTest::queryAnswersOnce()
{
    QFETCH(QString, script);
    QFETCH(bool, readable);
    QFETCH(QString, candidate);
    QFETCH(QString, problem);
    // Registering at run time is also needed for PackageVersions to pass through queued signal
    // connections.
    qRegisterMetaType<PackageVersions>();

    const QString program = script.isNull() ? m_dir.filePath(QStringLiteral("missing")) : writeProgram(script);
    QVERIFY(!program.isEmpty());
    PackageCacheQuery query;
    QSignalSpy answers(&query, &PackageCacheQuery::finished);
    QElapsedTimer clock;
    clock.start();
    // The second argument is the time limit in milliseconds, the 500 that the hanging row's
    // message names.
    query.start(QStringLiteral("corsairgale"), 500, program);
    // Starting never waits for apt-cache.
    QVERIFY2(clock.elapsed() < 300, qPrintable(QString::number(clock.elapsed())));
    // The answer comes through the event loop that wait runs; the 5 s bound after it shows the
    // hanging script was not waited out for its full 60 s.
    QVERIFY(answers.wait(10000));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    const auto versions = answers.at(0).at(0).value<PackageVersions>();
    QCOMPARE(versions.readable, readable);
    QCOMPARE(versions.candidate, candidate);
    // Problems are compared by prefix, so each row fixes only the start of the message.
    if (problem.isEmpty())
        QVERIFY2(versions.problem.isEmpty(), qPrintable(versions.problem));
    else
        QVERIFY2(versions.problem.startsWith(problem), qPrintable(versions.problem));
    // Waits another 100 ms so that a second finished, such as a time-out firing after the process
    // had already ended, would be counted.
    QTest::qWait(100);
    QCOMPARE(answers.count(), 1);
}

QTEST_GUILESS_MAIN(PackageCacheTest)
#include "tst_packagecache.moc"
