#pragma once

#include <QVariantMap>

class QSettings;
class QString;
class QVariant;

// The groups of the saved logins and their key as they are before a move of the key, so that a
// write that could not be saved is taken back and what this process reads stays what the file holds.
class SettingsSnapshot
{
public:
    explicit SettingsSnapshot(QSettings &settings);

    // Saves settings; when that fails, puts the snapshot back and returns false.
    bool commit(QSettings &settings) const;

    // One value in a group of the saved logins' settings.
    static void writeValue(QSettings &settings, const QString &group, const QString &key, const QVariant &value);

private:
    QVariantMap m_values;
};
