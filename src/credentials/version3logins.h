#pragma once

#include "credentials/credentialkeymanager.h"
#include "credentials/datakey.h"

#include <QString>

class SealedLoginTable;

// Logins that earlier launchers saved (version 3), enciphered with the built-in key or with a key
// derived from the primary password (CredentialKeyManager): telling them apart without deciphering
// anything, checking a primary password against their verifier, and moving them to version 4
// under a new data key, with their verifier removed in the same settings write.
class Version3Logins
{
public:
    explicit Version3Logins(SealedLoginTable &table);

    // Whether any stored value is still version 3.
    static bool present();
    // The key that version-3 values are read with.
    CredentialKeyManager &keys() { return m_keys; }

    // Whether password is the primary password of the version-3 logins: 0, IntegrityFailed for
    // another one, UnknownVersion for a verifier that is missing or unreadable (never taken for a
    // right password).
    int checkPrimaryPassword(const QString &password) const;
    // Reads every login with the primary password's own key and rewrites them as version 4 under
    // key, which wrappedKey (WrappedDataKey's text) holds wrapped by that password. On failure the
    // key in use stays as it was: UnknownVersion when the logins could not be read.
    int moveUnderPrimaryPassword(const QString &password, const DataKey &key, const QString &wrappedKey);
    // Rewrites the logins just read as version 4 under a new data key kept without a primary
    // password. SystemStoreUnavailable: the system's credential store did not answer; nothing
    // was written.
    int moveWithoutPrimaryPassword();

    // Whether the player still has to be told that copies of the settings file written by earlier
    // launchers reveal the primary password (due once logins under it were moved).
    static bool earlierLauncherNoteDue();
    static void setEarlierLauncherNoteShown();

private:
    int moveToVersion4(const DataKey &key, const QString *wrappedKey);

    SealedLoginTable &m_table;
    CredentialKeyManager m_keys;
};
