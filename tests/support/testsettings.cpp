/*
 * Redirects native and INI user-scope QSettings into the object's temporary folder and turns on
 * QStandardPaths test mode. fileName and rawContents go through a default-constructed QSettings,
 * so they follow the organization and application names set here.
 */
#include "testsettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

TestSettings::TestSettings(const QString &organization, const QString &application)
{
    QStandardPaths::setTestModeEnabled(true);
    if (!organization.isNull())
        QCoreApplication::setOrganizationName(organization);
    if (!application.isNull())
        QCoreApplication::setApplicationName(application);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

TestSettings::~TestSettings()
{
    clear();
}

QString TestSettings::dir() const
{
    return m_dir.path();
}

QString TestSettings::fileName() const
{
    return QSettings().fileName();
}

QByteArray TestSettings::rawContents() const
{
    // Writes changes that are still held in memory, so the file read below shows them.
    QSettings().sync();
    QFile file(fileName());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void TestSettings::clear()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}
