#include "app/updatecheck.h"

#include "app/maintenancetool.h"
#include "browser/dialogs.h"
#include "config/settingskeys.h"
#include "tracking/funnelsteps.h"
#include "tracking/tracking.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>

namespace {

// Whether the tool ran to its end and announced an update.
bool updateAvailable(QProcess *process, const QString &program, int timeoutMs)
{
    if (program.isEmpty())
        return false;
    // Program and argument apart: an installation path with blanks stays one program path.
    process->start(program, {QStringLiteral("--checkupdates")}, QIODevice::ReadWrite);
    process->waitForFinished(timeoutMs);
    if (process->error() != QProcess::UnknownError)
        return false;
    const QByteArray output = process->readAllStandardOutput();
    // The text ends at the first NUL byte.
    return QString::fromUtf8(output.constData()).contains(QLatin1String("<updates>"));
}

} // namespace

bool runUpdateCheck(QSettings &settings, QProcess *&process, const UpdateCheckOptions &options)
{
    Tracking *tracking = options.tracking ? options.tracking : Tracking::instance();
    const QString program = options.toolPath.isEmpty() ? maintenanceToolProgram() : options.toolPath;

    process = new QProcess;
    if (updateAvailable(process, program, options.timeoutMs)) {
        tracking->addFunnelEvent(FunnelStep::UpdateChecked);
        settings.setValue(SettingsKeys::Updating, 1);

        QMessageBox box;
        box.setText(QObject::tr("An update is available. Please update the application before proceeding."));
        // Shown before the launcher has a window: a dialog of its own, named after the game.
        prepareDialog(&box, QGuiApplication::applicationDisplayName());
        box.exec();

        QProcess::startDetached(program, {QStringLiteral("--updater")});
        tracking->shutdown();
        QApplication::closeAllWindows();
        return true;
    }

    if (settings.contains(SettingsKeys::Updating)) {
        tracking->addFunnelEvent(FunnelStep::UpdateCompleted);
        settings.remove(SettingsKeys::Updating);
    }
    return false;
}
