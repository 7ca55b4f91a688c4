/*
 * Compares the installed Debian package with the newest version in the system's package cache and
 * tells the player at most once per candidate version. startPackageUpdateCheck makes a check owned
 * by the window, routes its newVersionAvailable signal to a note in that window and starts the
 * PackageCacheQuery. The query's answer reaches handleAnswer, which logs the outcome and, for a
 * newer candidate not yet stored under AnnouncedVersion, records it, adds a funnel event and emits
 * the note text.
 */
#include "app/packageupdatecheck.h"

#include "config/launcherconfig.h"
#include "config/settingskeys.h"
#include "platform/packagecache.h"
#include "texts/interfacetext.h"
#include "tracking/funnelsteps.h"
#include "tracking/tracking.h"
#include "window/launcherwindow.h"

#include <QSettings>

namespace {

// The newest version the player has been told of.

} // namespace

PackageUpdateCheck::PackageUpdateCheck(QSettings &settings, const Options &options, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_options(options)
    , m_query(new PackageCacheQuery(this))
{
    // An empty name falls back to the one derived from the configured game name.
    if (m_options.packageName.isEmpty())
        m_options.packageName = debianPackageName(LauncherConfig::instance()->gameConfig.gameName());
    connect(m_query, &PackageCacheQuery::finished, this, &PackageUpdateCheck::handleAnswer);
}

void PackageUpdateCheck::start()
{
    m_query->start(m_options.packageName, m_options.timeoutMs, m_options.aptCacheProgram);
}

void PackageUpdateCheck::handleAnswer(const PackageVersions &versions)
{
    const QString package = m_options.packageName;
    // The branches are tried in order: unreadable cache, package not installed, no newer
    // candidate, candidate already announced; only the last branch announces.
    if (!versions.readable) {
        qInfo().noquote() << QStringLiteral("Update check: the package cache could not be read (%1)").arg(versions.problem);
    } else if (versions.installed.isEmpty()) {
        qInfo().noquote() << QStringLiteral("Update check: %1 is not installed as a package").arg(package);
    } else if (versions.candidate.isEmpty()
               || compareDebianVersions(versions.candidate, versions.installed) <= 0) {
        qInfo().noquote() << QStringLiteral("Update check: %1 %2 is the newest version the package cache knows")
                                 .arg(package, versions.installed);
    } else if (m_settings.value(SettingsKeys::AnnouncedVersion).toString() == versions.candidate) {
        // The candidate equals the stored one, so it is only logged and never shown twice.
        qInfo().noquote() << QStringLiteral("Update check: %1 %2 is available (installed %3); the player has been told")
                                 .arg(package, versions.candidate, versions.installed);
    } else {
        qInfo().noquote() << QStringLiteral("Update check: %1 %2 is available (installed %3)")
                                 .arg(package, versions.candidate, versions.installed);
        Tracking *tracking = m_options.tracking ? m_options.tracking : Tracking::instance();
        tracking->addFunnelEvent(FunnelStep::UpdateChecked);
        // Stored before emitting, so a later answer for the same candidate takes the
        // already-announced branch.
        m_settings.setValue(SettingsKeys::AnnouncedVersion, versions.candidate);
        emit newVersionAvailable(versions.candidate,
                                 interfaceText(TextId::PackageUpdateAvailable).arg(versions.candidate));
    }
    // Emitted after every branch, whether or not anything was announced.
    emit finished();
}

PackageUpdateCheck *startPackageUpdateCheck(QSettings &settings, LauncherWindow *window,
                                            const PackageUpdateCheck::Options &options)
{
    auto *check = new PackageUpdateCheck(settings, options, window);
    QObject::connect(check, &PackageUpdateCheck::newVersionAvailable, window,
                     [window](const QString &, const QString &text) {
                         window->showNote(text, PackageUpdateCheck::NoteVisibleMs);
                     });
    check->start();
    return check;
}
