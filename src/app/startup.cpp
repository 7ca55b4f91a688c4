#include "app/startup.h"

#include "config/screenresolution.h"

#include <QDateTime>
#include <QDebug>
#include <QSettings>
#include <QStringList>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWidget>

namespace {
const QString kExecutionTimestampKey = QStringLiteral("ExecutionTimestamp");
const QString kInstallerFilePathKey = QStringLiteral("installerFilePath");
const QString kUserIdKey = QStringLiteral("userId");
const QString kInstanceKey = QStringLiteral("instance");
const QString kResetPasswordManagerKey = QStringLiteral("resetpasswordmanagerinfo");
}

void writeExecutionTimestamp(QSettings &settings)
{
    settings.setValue(kExecutionTimestampKey, QDateTime::currentMSecsSinceEpoch());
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
    if (settings.contains(kInstallerFilePathKey))
        identity = identityFromInstallerPath(settings.value(kInstallerFilePathKey).toString());
    settings.setValue(kUserIdKey, identity.userId);
    settings.setValue(kInstanceKey, identity.instance);
}

bool markCredentialReset(QSettings &settings)
{
    if (settings.contains(kResetPasswordManagerKey))
        return false;
    settings.setValue(kResetPasswordManagerKey, QDateTime::currentMSecsSinceEpoch());
    return true;
}

void applyWebEngineDefaults()
{
    QWebEngineSettings *settings = QWebEngineSettings::defaultSettings();
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, true);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, true);

    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    profile->cookieStore()->deleteSessionCookies();
    qDebug() << "HTTP cache path: " << profile->cachePath();
}

void applyScreenResolution(QWidget *window, const ScreenResolution &resolution)
{
    if (resolution.width() > 0 && resolution.height() > 0)
        window->resize(resolution.width(), resolution.height());
}
