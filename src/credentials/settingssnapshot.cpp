/*
 * Records every value of the saved-login groups before a key move, and puts them back in the
 * QSettings object when the later sync fails, so that this process keeps reading what the file
 * still holds.
 */
#include "credentials/settingssnapshot.h"

#include "config/settingskeys.h"

#include <QSettings>
#include <QStringList>

using namespace CredentialSettings;

namespace {

QStringList movedGroups()
{
    return {CredentialsGroup, VerifierGroup, PrimaryPasswordGroup, WrappedDataKeyGroup, PlainDataKeyGroup,
            DataKeyLocationGroup, EarlierLauncherNoteGroup};
}

} // namespace

SettingsSnapshot::SettingsSnapshot(QSettings &settings)
{
    // Each key is stored under its full path, the group, a slash and the key, so that commit can
    // set it back without opening groups.
    for (const QString &group : movedGroups()) {
        settings.beginGroup(group);
        for (const QString &key : settings.allKeys())
            m_values.insert(group + QLatin1Char('/') + key, settings.value(key));
        settings.endGroup();
    }
}

bool SettingsSnapshot::commit(QSettings &settings) const
{
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    // Removing each whole group first also drops keys written after the snapshot, which setting
    // the old values alone would leave.
    for (const QString &group : movedGroups())
        settings.remove(group);
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    qWarning("Saved logins: the settings could not be written; they are left as they were.");
    return false;
}

void SettingsSnapshot::writeValue(QSettings &settings, const QString &group, const QString &key, const QVariant &value)
{
    settings.beginGroup(group);
    settings.setValue(key, value);
    settings.endGroup();
}
