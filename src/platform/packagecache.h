#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QProcess;
class QTimer;

// What apt's package cache knows of one package.
struct PackageVersions
{
    bool readable = false;  // apt-cache answered
    QString installed;      // empty: not installed
    QString candidate;      // the version apt would install; empty: none
    QString problem;        // why the cache could not be read
};

// The versions in `apt-cache policy <package>` output (C locale); nothing for an unknown package.
PackageVersions parseAptCachePolicy(const QByteArray &output);
// Debian's order of versions (epoch, upstream version, revision; "~" before everything, even the
// end): negative, 0 or positive as a is older than, the same as or newer than b.
int compareDebianVersions(const QString &a, const QString &b);
// The build's name for the launcher's package: the game name in lower case, every run of other
// characters than letters and digits one dash.
QString debianPackageName(const QString &gameName);

// Asks apt-cache about one package without blocking the caller: finished() comes once, also when
// apt-cache is missing, fails or has not answered within the time-out (it is then killed). Reads
// only; apt-cache needs no rights for that and changes nothing.
class PackageCacheQuery : public QObject
{
    Q_OBJECT
public:
    explicit PackageCacheQuery(QObject *parent = nullptr);
    ~PackageCacheQuery() override;

    // program: empty means apt-cache from PATH.
    void start(const QString &package, int timeoutMs, const QString &program = QString());

signals:
    void finished(const PackageVersions &versions);

private:
    void finish(const PackageVersions &versions);
    void processFinished();

    QProcess *m_process = nullptr;
    QTimer *m_timer = nullptr;
    bool m_done = false;
};
