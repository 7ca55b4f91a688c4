/*
 * Assembles a plain-text support report in English. Each section comes from its own private method
 * and returns lines that end in a newline. text() joins them in a fixed order: versions, platform,
 * screens, folders, saved logins, usage statistics, then the tail of the log. Afterwards it
 * replaces every occurrence of the home folder path with "~". The password manager and tracking
 * object are only read. Either may be null, which gives a "not in use" or "off" line instead of
 * details.
 */
#include "window/diagnosticsreport.h"

#include "config/launcherconfig.h"
#include "login/passwordmanager.h"
#include "platform/launcherlog.h"
#include "texts/interfacetext.h"
#include "tracking/tracking.h"
#include "webengine/drawingpath.h"
#include "webengine/launcherprofile.h"
#include "window/softwareversions.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QSysInfo>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWidget>  // passwordmanager.h holds a QPointer<QWidget>

namespace {

// An empty version string becomes "none", so a line never stops right after its colon.
QString orNone(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("none") : value;
}

// Wording for where the data key of the saved logins lives. Location::None leaves the switch and
// falls through to "none yet". The switch has no default, so the compiler can warn when a location
// is added without wording.
QString keyPlace(DataKeyVault::Location location)
{
    switch (location) {
    case DataKeyVault::Location::Primary:
        return QStringLiteral("settings file, wrapped by the primary password");
    case DataKeyVault::Location::Keyring:
        return QStringLiteral("system credential store");
    case DataKeyVault::Location::Settings:
        return QStringLiteral("settings file, unprotected (no system credential store)");
    case DataKeyVault::Location::None:
        break;
    }
    return QStringLiteral("none yet");
}

} // namespace

DiagnosticsReport::DiagnosticsReport(PasswordManager *passwordManager, const Tracking *tracking)
    : m_passwordManager(passwordManager)
    , m_tracking(tracking)
{
}

QString DiagnosticsReport::text() const
{
    const GameConfig &config = LauncherConfig::instance()->gameConfig;
    QString report = QStringLiteral("%1 launcher diagnostics\n").arg(config.gameName());
    report += versionLines() + platformLines() + screenLines() + folderLines() + savedLoginLines()
              + usageStatisticsLine() + logLines();
    // The account name is no business of a support request.
    const QString home = QDir::homePath();
    // A home path of one character, such as "/", is left alone. Replacing it would turn every
    // slash of the report into "~".
    if (home.size() > 1)
        report.replace(home, QStringLiteral("~"));
    return report;
}

QString DiagnosticsReport::versionLines() const
{
    QString lines;
    lines += QStringLiteral("Launcher: %1\n").arg(SoftwareVersions::launcher());
    // Both the Qt the launcher runs on and the Qt it was compiled against are shown. They differ
    // when newer Qt libraries are installed.
    lines += QStringLiteral("Qt: %1 (built with %2)\n").arg(SoftwareVersions::qt(), QStringLiteral(QT_VERSION_STR));
    lines += QStringLiteral("Qt WebEngine: %1\n").arg(SoftwareVersions::webEngine());
    // Chromium and the Flash player may report an empty version; orNone turns it into "none".
    lines += QStringLiteral("Chromium: %1\n").arg(orNone(SoftwareVersions::chromium()));
    lines += QStringLiteral("Flash player: %1\n").arg(orNone(SoftwareVersions::flashPlayer()));
    return lines;
}

QString DiagnosticsReport::platformLines() const
{
    QString lines;
    lines += QStringLiteral("Operating system: %1 (%2 %3)\n")
                 .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
    lines += QStringLiteral("CPU: %1, launcher built for %2\n")
                 .arg(QSysInfo::currentCpuArchitecture(), QSysInfo::buildCpuArchitecture());
    lines += QStringLiteral("Window system: %1\n").arg(QGuiApplication::platformName());
    lines += QStringLiteral("Drawing path: %1\n").arg(DrawingPath::applied().description());
    lines += QStringLiteral("Interface language: %1\n").arg(interfaceLanguage());
    return lines;
}

QString DiagnosticsReport::screenLines() const
{
    QString lines = QStringLiteral("Screens:\n");
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        const QRect geometry = screen->geometry();
        // Example line: "  HDMI-1: 2560x1440 at 0,0, scale factor 1.5, 96 dpi, primary". The last
        // argument is empty for every screen except the primary one. The dpi is rounded to a whole
        // number.
        lines += QStringLiteral("  %1: %2x%3 at %4,%5, scale factor %6, %7 dpi%8\n")
                     .arg(screen->name())
                     .arg(geometry.width())
                     .arg(geometry.height())
                     .arg(geometry.x())
                     .arg(geometry.y())
                     .arg(screen->devicePixelRatio())
                     .arg(qRound(screen->logicalDotsPerInch()))
                     .arg(screen == QGuiApplication::primaryScreen() ? QStringLiteral(", primary") : QString());
    }
    return lines;
}

QString DiagnosticsReport::folderLines() const
{
    const QWebEngineProfile *profile = LauncherProfile::profile();
    const LauncherLog *log = LauncherLog::current();
    QString lines;
    // A default-constructed QSettings gives the path of the settings file this application reads,
    // shown with the platform's separators.
    lines += QStringLiteral("Settings file: %1\n").arg(QDir::toNativeSeparators(QSettings().fileName()));
    lines += QStringLiteral("Profile folder: %1\n").arg(QDir::toNativeSeparators(profile->persistentStoragePath()));
    lines += QStringLiteral("Cache folder: %1\n").arg(QDir::toNativeSeparators(profile->cachePath()));
    // Without a current log, the line says "none" instead of a path.
    lines += QStringLiteral("Log file: %1\n").arg(log ? QDir::toNativeSeparators(log->filePath()) : QStringLiteral("none"));
    return lines;
}

QString DiagnosticsReport::savedLoginLines() const
{
    if (!m_passwordManager)
        return QStringLiteral("Saved logins: not in use\n");
    CredentialStore *store = m_passwordManager->store();
    // The stored format decides how the key is described. Version 3 uses the wording of earlier
    // launchers, which depends only on whether a primary password is set. Any other version asks
    // CredentialStore where its key lives. Version 0 is printed as "none".
    const int version = CredentialStore::storedFormatVersion();
    QString key;
    if (version == 3)
        key = store->primaryPassword().isSet() ? QStringLiteral("derived from the primary password (earlier format)")
                                          : QStringLiteral("built-in key of earlier launchers");
    else
        key = keyPlace(CredentialStore::keyLocation());
    // Only a count, a version, a flag and a place go into the line. No user name, password or key
    // is read here.
    return QStringLiteral("Saved logins: %1, stored format version %2, primary password %3, key: %4\n")
        .arg(store->storedLoginCount())
        .arg(version == 0 ? QStringLiteral("none") : QString::number(version))
        .arg(store->primaryPassword().isSet() ? QStringLiteral("set") : QStringLiteral("not set"), key);
}

QString DiagnosticsReport::usageStatisticsLine() const
{
    const QString service = QUrl(LauncherConfig::instance()->gameConfig.ddnaUrl()).host();
    // Off takes precedence: with tracking missing or disabled, the host is not mentioned even when
    // one is configured.
    if (!m_tracking || !m_tracking->isEnabled())
        return QStringLiteral("Usage statistics: off\n");
    return QStringLiteral("Usage statistics: on, to %1\n").arg(service.isEmpty() ? QStringLiteral("no service configured") : service);
}

QString DiagnosticsReport::logLines() const
{
    const LauncherLog *log = LauncherLog::current();
    if (!log)
        return QStringLiteral("Log: not kept\n");
    // At most LogLines (60) lines are asked for. A shorter log returns fewer, and the heading
    // counts what actually came back, e.g. "Last 12 lines of the log:".
    const QStringList lines = log->lastLines(LogLines);
    return QStringLiteral("Last %1 lines of the log:\n").arg(lines.size()) + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
