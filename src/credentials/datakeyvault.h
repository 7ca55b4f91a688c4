#pragma once

#include "credentials/credentialcipher.h"
#include "credentials/datakey.h"
#include "credentials/wrappeddatakey.h"

#include <QString>

class QSettings;

// Where the data key of the saved logins is kept, and the moves between those places. Exactly
// one place holds it: with a primary password, the settings store holds it wrapped by a key from
// that password; without one, the system's credential store holds it, or, where none answers,
// the settings store holds it as it is. The location is recorded, so that a credential store that
// does not answer on a later start is told apart from a key that never existed.
//
// The writes into the settings go into the settings object the caller hands in, so that a move
// and the values written with it reach the file together.
class DataKeyVault
{
public:
    enum class Location { None, Primary, Keyring, Settings };

    static Location location();
    // The key kept without a primary password; a null key with NoKeySet when it cannot be had.
    static DataKey loadUnprotected(CredentialCipher::CipherError *error);
    // The key wrapped by the primary password; IntegrityFailed for a wrong password.
    static DataKey unwrap(const QString &primaryPassword, CredentialCipher::CipherError *error);

    // Keeps the key without a primary password (credential store, else settings) and removes the
    // wrapped form. False when the credential store refused access.
    static bool placeUnprotected(const DataKey &key, QSettings &settings);
    // Keeps the key wrapped by the primary password and removes the unprotected forms. Run
    // forgetKeyringEntry() once the settings are written.
    static void placeWrapped(const DataKey &key, const QString &primaryPassword, QSettings &settings);
    static void forgetKeyringEntry();

    // The Argon2id cost of new wraps (tests lower it; the stored text carries its own cost).
    static WrappedDataKey::Cost wrapCost();
    static void setWrapCost(const WrappedDataKey::Cost &cost);
};
