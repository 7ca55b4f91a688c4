/*
 * Parses apt-cache policy output, compares Debian versions the way dpkg does, and derives package
 * names from game names. PackageCacheQuery runs apt-cache policy asynchronously under a
 * single-shot timer. Whichever comes first of timeout, failure to start, abnormal exit or normal
 * exit calls finish. finish emits finished() once, stops the timer and kills a process that is
 * still running.
 */
#include "platform/packagecache.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The weight of one character in the non-digit parts: "~" lowest (below the end of the part),
// letters before every other character.
int weight(const QString &text, int i)
{
    // Past the end counts as 0, the same as a digit, so an ended part sorts below any letter or
    // symbol but above '~'. For example, '1.0~rc1' < '1.0' because -1 < 0. Symbols get +256 so
    // they sort after every letter: '+' weighs 299 against 97 for 'a'.
    if (i >= text.size())
        return 0;
    const QChar c = text.at(i);
    if (isAsciiDigit(c))
        return 0;
    if (isAsciiLetter(c))
        return c.unicode();
    if (c == QLatin1Char('~'))
        return -1;
    return c.unicode() + 256;
}

// dpkg's comparison of one upstream version or revision: alternating non-digit and digit parts.
int comparePart(const QString &a, const QString &b)
{
    int i = 0;
    int j = 0;
    while (i < a.size() || j < b.size()) {
        // Both indices advance together, even past the end of the shorter string, where weight()
        // reads 0.
        while ((i < a.size() && !isAsciiDigit(a.at(i))) || (j < b.size() && !isAsciiDigit(b.at(j)))) {
            const int wa = weight(a, i);
            const int wb = weight(b, j);
            if (wa != wb)
                return wa - wb;
            ++i;
            ++j;
        }
        // Leading zeros are skipped, so '007' and '7' compare equal.
        while (i < a.size() && a.at(i) == QLatin1Char('0'))
            ++i;
        while (j < b.size() && b.at(j) == QLatin1Char('0'))
            ++j;
        int firstDifference = 0;
        // Digit runs of equal length are decided by their first differing digit, and a longer run
        // is larger. Trace '1.10' against '1.9': after '1.', the digits '1' and '9' set
        // firstDifference to -8, but '10' still has a digit when '9' has ended, so the result is
        // 1.
        while (i < a.size() && j < b.size() && isAsciiDigit(a.at(i)) && isAsciiDigit(b.at(j))) {
            if (firstDifference == 0)
                firstDifference = a.at(i).unicode() - b.at(j).unicode();
            ++i;
            ++j;
        }
        if (i < a.size() && isAsciiDigit(a.at(i)))
            return 1;
        if (j < b.size() && isAsciiDigit(b.at(j)))
            return -1;
        if (firstDifference != 0)
            return firstDifference;
    }
    return 0;
}

struct SplitVersion
{
    qlonglong epoch = 0;
    QString upstream;
    QString revision;
};

// The epoch is the text before the first colon, read as a number (0 if it is not numeric). The
// revision is the text after the last dash, so '2:1.4-3-1' gives epoch 2, upstream '1.4-3' and
// revision '1'.
SplitVersion split(const QString &version)
{
    SplitVersion parts;
    QString rest = version.trimmed();
    const int colon = rest.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        parts.epoch = rest.left(colon).toLongLong();
        rest = rest.mid(colon + 1);
    }
    const int dash = rest.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0) {
        parts.revision = rest.mid(dash + 1);
        rest = rest.left(dash);
    }
    parts.upstream = rest;
    return parts;
}

QString fieldValue(const QString &line, const QString &field)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(field))
        return QString();
    const QString value = trimmed.mid(field.size()).trimmed();
    // '(none)' becomes an empty string, so an absent version reads as empty.
    return value == QLatin1String("(none)") ? QString() : value;
}

} // namespace

PackageVersions parseAptCachePolicy(const QByteArray &output)
{
    PackageVersions versions;
    // readable is set whatever the output holds, even when neither field turns up.
    versions.readable = true;
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Only the package's own two fields, before its version table.
        if (line.trimmed().startsWith(QLatin1String("Version table:")))
            break;
        if (line.trimmed().startsWith(QLatin1String("Installed:")))
            versions.installed = fieldValue(line, QStringLiteral("Installed:"));
        else if (line.trimmed().startsWith(QLatin1String("Candidate:")))
            versions.candidate = fieldValue(line, QStringLiteral("Candidate:"));
    }
    return versions;
}

int compareDebianVersions(const QString &a, const QString &b)
{
    const SplitVersion va = split(a);
    const SplitVersion vb = split(b);
    // The epoch outranks everything else. Callers should use only the sign of the result, since
    // comparePart returns raw character differences.
    if (va.epoch != vb.epoch)
        return va.epoch < vb.epoch ? -1 : 1;
    const int upstream = comparePart(va.upstream, vb.upstream);
    if (upstream != 0)
        return upstream;
    return comparePart(va.revision, vb.revision);
}

QString debianPackageName(const QString &gameName)
{
    QString name;
    bool dash = false;
    // Each run of characters other than ASCII letters and digits becomes one dash, never leading
    // or trailing, so 'Space Game: 2' gives 'space-game-2'. A non-ASCII letter also counts as a
    // separator.
    for (const QChar c : gameName) {
        if (isAsciiDigit(c) || isAsciiLetter(c)) {
            if (dash && !name.isEmpty())
                name += QLatin1Char('-');
            dash = false;
            name += c.toLower();
        } else {
            dash = true;
        }
    }
    return name;
}

PackageCacheQuery::PackageCacheQuery(QObject *parent)
    : QObject(parent)
    , m_process(new QProcess(this))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        PackageVersions versions;
        versions.problem = QStringLiteral("apt-cache gave no answer within %1 ms").arg(m_timer->interval());
        finish(versions);
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A crash is followed by finished() and reaches processFinished; only a failed start never
        // finishes, so it is answered here.
        if (error != QProcess::FailedToStart)
            return;
        PackageVersions versions;
        versions.problem = QStringLiteral("apt-cache did not start: %1").arg(m_process->errorString());
        finish(versions);
    });
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &PackageCacheQuery::processFinished);
}

PackageCacheQuery::~PackageCacheQuery()
{
    // A query still running when its owner goes ends with it; nobody waits for its answer.
    m_process->disconnect(this);
    // The process's signals are cut first, so the finished() caused by this kill cannot reach a
    // half-destroyed query; the wait is capped at one second.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

void PackageCacheQuery::start(const QString &package, int timeoutMs, const QString &program)
{
    // The system's own apt-cache by its absolute path, never one that PATH happens to name first.
    const QString executable = program.isEmpty() ? QStringLiteral("/usr/bin/apt-cache") : program;
    if (!QFileInfo(executable).isExecutable()) {
        // After the caller has connected to finished(), like every other answer.
        QTimer::singleShot(0, this, [this] {
            PackageVersions versions;
            versions.problem = QStringLiteral("apt-cache is not installed");
            finish(versions);
        });
        return;
    }
    // Its field names are parsed: untranslated.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.remove(QStringLiteral("LANGUAGE"));
    m_process->setProcessEnvironment(environment);
    // Standard input is the null device, so apt-cache cannot sit waiting for input.
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_timer->start(timeoutMs);
    // '--' ends option parsing, so a package name that begins with '-' is read as a name.
    m_process->start(executable, {QStringLiteral("policy"), QStringLiteral("--"), package}, QIODevice::ReadOnly);
}

void PackageCacheQuery::processFinished()
{
    // A query already answered, by timeout or failed start, ignores the later end of its killed
    // process.
    if (m_done)
        return;
    if (m_process->exitStatus() != QProcess::NormalExit || m_process->exitCode() != 0) {
        PackageVersions versions;
        const QString errors = QString::fromUtf8(m_process->readAllStandardError()).trimmed();
        // Exit code 100, for example, gives 'apt-cache ended with exit status 100: ' followed by
        // the first line of its standard error.
        versions.problem = QStringLiteral("apt-cache ended with %1: %2")
                               .arg(m_process->exitStatus() == QProcess::NormalExit
                                        ? QStringLiteral("exit status %1").arg(m_process->exitCode())
                                        : QStringLiteral("a crash"),
                                    errors.section(QLatin1Char('\n'), 0, 0));
        finish(versions);
        return;
    }
    finish(parseAptCachePolicy(m_process->readAllStandardOutput()));
}

void PackageCacheQuery::finish(const PackageVersions &versions)
{
    // This is the only place finished() is emitted, so each query answers at most once; on a
    // timeout it also kills the process still running.
    if (m_done)
        return;
    m_done = true;
    m_timer->stop();
    if (m_process->state() != QProcess::NotRunning)
        m_process->kill();
    emit finished(versions);
}
