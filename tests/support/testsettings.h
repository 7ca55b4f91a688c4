#pragma once

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

// Gives a test its own settings store: every default-constructed QSettings of the process
// (native and INI format, user scope) is redirected into a fresh temporary folder that is
// removed when the object goes away. Create it before the first QSettings of the test.
class TestSettings
{
public:
    // organization/application default to whatever QCoreApplication already holds.
    explicit TestSettings(const QString &organization = QString(), const QString &application = QString());
    ~TestSettings();

    QString dir() const;
    // The file behind a default-constructed QSettings.
    QString fileName() const;
    // The raw INI text of that file (empty when nothing was written yet).
    QByteArray rawContents() const;
    // Drops every key.
    void clear();

private:
    QTemporaryDir m_dir;
};
