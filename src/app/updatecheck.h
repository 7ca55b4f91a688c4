#pragma once

#include <QString>

class QProcess;
class QSettings;
class Tracking;

// Asks the installer framework's maintenance tool for updates at start. Returns true when an
// update was found and handed to the updater: the caller then ends main with exit code 0.
// process is created by the check and owned by the caller until main returns (a tool that is
// still running is killed by its destructor).
struct UpdateCheckOptions
{
    QString toolPath;          // empty: "maintenancetool" in the application directory
    int timeoutMs = 30000;
    Tracking *tracking = nullptr;  // null: Tracking::instance()
};

bool runUpdateCheck(QSettings &settings, QProcess *&process, const UpdateCheckOptions &options = UpdateCheckOptions());
