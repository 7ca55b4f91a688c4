#pragma once

#include <QString>

class QSettings;
class QWidget;
class ScreenResolution;

// Per-user identity taken from the installer's file name (Setup.<instance>.<userId>.exe).
struct InstallerIdentity
{
    QString userId;
    QString instance;
};

// Closes the settings file to other local users before anything writes it: without a system
// credential store it holds the data key of the saved logins. The file (0600) and the
// organisation's folder that holds it (0700) are created when missing and tightened when an
// earlier launcher left them readable; nothing else beside them is touched. Nothing to do where
// the settings live in the registry. Logs one line and returns false when that fails.
bool protectSettingsFile();

// "ExecutionTimestamp" = now, in ms since the epoch.
void writeExecutionTimestamp(QSettings &settings);

// Splits the installer path at its dots: the second-to-last part is the user id, the one before
// it the instance. Anything that does not look like that gives two empty values.
InstallerIdentity identityFromInstallerPath(const QString &installerFilePath);

// Writes "userId" and "instance" from "installerFilePath" (empty when the key is missing), on
// every start and before the tracking service first reads them.
void writeUserIdentity(QSettings &settings);

// Writes the one-time "resetpasswordmanagerinfo" mark when it is absent. Returns true exactly
// then: the saved credentials are to be cleared once per user profile.
bool markCredentialReset(QSettings &settings);

// Gives the window the configured normal size; a missing or zero dimension keeps Qt's default.
void applyScreenResolution(QWidget *window, const ScreenResolution &resolution);
