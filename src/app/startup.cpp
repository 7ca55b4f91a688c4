#include "app/startup.h"

#include "config/screenresolution.h"
#include "config/settingskeys.h"
#include "platform/privatepaths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QWidget>

bool protectSettingsFile()
{
#ifdef Q_OS_WIN
    // A registry key under HKEY_CURRENT_USER: the player's alone already.
    return true;
#else
    const QFileInfo file(QSettings().fileName());
    const QString folder = file.absolutePath();
    const QString organization = QCoreApplication::organizationName();
    // Without an organisation name (or on macOS) the file sits directly in a folder shared with
    // other programs, which stays as it is.
    const bool ownFolder = !organization.isEmpty() && QFileInfo(folder).fileName() == organization;
    const bool folderPrivate = ownFolder ? makePrivateFolder(folder) : QDir().mkpath(folder);
    const bool filePrivate = ensurePrivateFile(file.absoluteFilePath());
    if (folderPrivate && filePrivate)
        return true;
    qWarning().noquote() << "The settings file" << file.absoluteFilePath() << "may be readable by other users";
    return false;
#endif
}

void writeExecutionTimestamp(QSettings &settings)
{
    settings.setValue(SettingsKeys::ExecutionTimestamp, QDateTime::currentMSecsSinceEpoch());
}

InstallerIdentity identityFromInstallerPath(const QString &installerFilePath)
{
    InstallerIdentity identity;
    const QStringList parts = installerFilePath.split(QLatin1Char('.'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() < 3)
        return identity;
    identity.userId = parts.at(parts.size() - 2);
    identity.instance = parts.at(parts.size() - 3);
    // A browser's "(1)" suffix of a second download: "Setup.12.345678 (1).exe".
    if (identity.userId.contains(QLatin1Char(' ')))
        identity.userId = identity.userId.split(QLatin1Char(' '), Qt::KeepEmptyParts).first();
    // A dot in a folder name, not an installer file name with identifiers.
    if (identity.userId.contains(QLatin1Char('/')))
        identity = InstallerIdentity();
    return identity;
}

void writeUserIdentity(QSettings &settings)
{
    InstallerIdentity identity;
    if (settings.contains(SettingsKeys::InstallerFilePath))
        identity = identityFromInstallerPath(settings.value(SettingsKeys::InstallerFilePath).toString());
    settings.setValue(SettingsKeys::UserId, identity.userId);
    settings.setValue(SettingsKeys::Instance, identity.instance);
}

bool markCredentialReset(QSettings &settings)
{
    if (settings.contains(SettingsKeys::ResetPasswordManagerMark))
        return false;
    settings.setValue(SettingsKeys::ResetPasswordManagerMark, QDateTime::currentMSecsSinceEpoch());
    return true;
}

void applyScreenResolution(QWidget *window, const ScreenResolution &resolution)
{
    if (resolution.width() > 0 && resolution.height() > 0)
        window->resize(resolution.width(), resolution.height());
}
