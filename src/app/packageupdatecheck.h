#pragma once

#include <QObject>
#include <QString>

class LauncherWindow;
class PackageCacheQuery;
class QSettings;
class Tracking;
struct PackageVersions;

// Where the launcher is installed as a Debian package: whether the system's package cache knows a
// newer version of it (from the maker's repository, which the package adds). The player is told
// once per version, in the window; the system's own software updates install it. Asks after the
// start, never waits for the answer, and installs nothing.
class PackageUpdateCheck : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString packageName;    // empty: the package of the compiled-in game
        int timeoutMs = 15000;
        QString aptCacheProgram;  // empty: apt-cache from PATH
        Tracking *tracking = nullptr;  // null: Tracking::instance()
    };

    // How long the note stays over the page.
    static constexpr int NoteVisibleMs = 12000;

    // settings must outlive the check.
    PackageUpdateCheck(QSettings &settings, const Options &options, QObject *parent = nullptr);

    void start();

signals:
    // A version the player has not been told of yet; text is the translated note.
    void newVersionAvailable(const QString &version, const QString &text);
    // The check is over, whatever its answer.
    void finished();

private:
    void handleAnswer(const PackageVersions &versions);

    QSettings &m_settings;
    Options m_options;
    PackageCacheQuery *m_query;
};

// The check for a window: the note goes over its page. The check belongs to the window (it ends
// with it) and has started when this returns.
PackageUpdateCheck *startPackageUpdateCheck(QSettings &settings, LauncherWindow *window,
                                            const PackageUpdateCheck::Options &options = PackageUpdateCheck::Options());
