/*
 * Finds, checks and converts logins stored in version 3. present scans the settings directly,
 * while the checking and moving methods read and rewrite through the table. moveToVersion4
 * supplies the new key's placement, which resealUnder writes together with the resealed logins.
 */
#include "credentials/version3logins.h"

#include "config/settingskeys.h"
#include "credentials/credentialarray.h"
#include "credentials/credentialerror.h"
#include "credentials/datakeyvault.h"
#include "credentials/sealedlogintable.h"
#include "credentials/settingssnapshot.h"
#include "credentials/storedpassword.h"

#include <QSettings>

using namespace CredentialSettings;

Version3Logins::Version3Logins(SealedLoginTable &table)
    : m_table(table)
{
}

bool Version3Logins::present()
{
    QSettings settings;
    settings.beginGroup(CredentialsGroup);
    for (const QString &game : settings.childGroups()) {
        const int size = credentialArraySize(settings, game);
        settings.beginReadArray(game);
        for (int i = 0; i < size; ++i) {
            settings.setArrayIndex(i);
            // Returns at the first version-3 value in any game's array; the QSettings object is
            // local, so the open groups need no closing.
            if (StoredPassword::versionOf(settings.value(PasswordKey).toString()) == StoredPassword::Version::Version3)
                return true;
        }
        settings.endArray();
    }
    return false;
}

int Version3Logins::checkPrimaryPassword(const QString &password) const
{
    const int verified = m_keys.checkVerifier(password);
    if (verified == CredentialError::IntegrityFailed)
        return verified;
    // Every non-zero result except IntegrityFailed is folded into UnknownVersion.
    return verified == 0 ? 0 : int(CredentialError::UnknownVersion);
}

int Version3Logins::moveUnderPrimaryPassword(const QString &password, const DataKey &key, const QString &wrappedKey)
{
    const quint64 previousKey = m_keys.key();
    m_keys.usePasswordKey(password);
    int result = m_table.loadLogins(true);
    // Whatever code the load returns, it is reported as UnknownVersion, and the key saved above is
    // put back below.
    if (result != 0)
        result = CredentialError::UnknownVersion;
    else
        result = moveToVersion4(key, &wrappedKey);
    if (result != 0)
        m_keys.setKey(previousKey);
    return result;
}

int Version3Logins::moveWithoutPrimaryPassword()
{
    return moveToVersion4(DataKey::generate(), nullptr);
}

int Version3Logins::moveToVersion4(const DataKey &key, const QString *wrappedKey)
{
    if (key.isNull())
        return CredentialError::NoKeySet;
    const int result = m_table.resealUnder(key, [this, &key, wrappedKey](QSettings &settings) {
        // With a wrapped key the primary password stays: the wrapped text is placed and the note
        // marked due in the same write as the logins.
        if (wrappedKey) {
            DataKeyVault::placeWrapped(*wrappedKey, settings);
            SettingsSnapshot::writeValue(settings, EarlierLauncherNoteGroup, EarlierLauncherNoteKey, QStringLiteral("due"));
            return 0;
        }
        // Without one, the key goes wherever DataKeyVault places it unprotected; any outcome but
        // Placed returns StoreUnavailable, which stops resealUnder before anything is written.
        if (DataKeyVault::placeUnprotected(m_table.owner(), key, settings) != DataKeyVault::Placement::Placed)
            return int(CredentialError::StoreUnavailable);
        return 0;
    });
    if (result == 0)
        qInfo("Saved logins were rewritten in the version 4 format.");
    return result;
}

bool Version3Logins::earlierLauncherNoteDue()
{
    QSettings settings;
    settings.beginGroup(EarlierLauncherNoteGroup);
    // Only the exact text due counts; shown or no value means the note is not due.
    return settings.value(EarlierLauncherNoteKey).toString() == QLatin1String("due");
}

void Version3Logins::setEarlierLauncherNoteShown()
{
    QSettings settings;
    // Written straight into the settings, with no snapshot around it.
    SettingsSnapshot::writeValue(settings, EarlierLauncherNoteGroup, EarlierLauncherNoteKey, QStringLiteral("shown"));
}
