#pragma once

#include "credentials/credentialerror.h"
#include "credentials/credentialowner.h"
#include "credentials/datakey.h"
#include "credentials/wrappeddatakey.h"

#include <QString>

class QSettings;

// Where the data key of the saved logins is kept, and the moves between those places. Exactly
// one place holds it: with a primary password, the settings store holds it wrapped by a key from
// that password; without one, the system's credential store holds it, or, where the system has no
// credential store at all, the settings store holds it as it is. The location is recorded, so
// that a credential store that does not answer on a later start is told apart from a key that
// never existed.
//
// The system credential store's entry is named after the owner of the logins.
//
// The writes into the settings go into the settings object the caller hands in, so that a move
// and the values written with it reach the file together.
class DataKeyVault
{
public:
    enum class Location { None, Primary, Keyring, Settings };

    static Location location();
    // The key kept without a primary password; a null key with NoKeySet when it cannot be had.
    static DataKey loadUnprotected(const CredentialOwner &owner, CredentialError::Code *error);
    // The key wrapped by the primary password; IntegrityFailed for a wrong password.
    static DataKey unwrap(const QString &primaryPassword, CredentialError::Code *error);

    enum class Placement {
        Placed,
        StoreUnavailable, // the credential store refused access, failed or did not answer
    };
    // Keeps the key without a primary password (credential store, else settings) and removes the
    // wrapped form. The key goes into the settings only where there is no credential store.
    static Placement placeUnprotected(const CredentialOwner &owner, const DataKey &key, QSettings &settings);
    // Keeps the key wrapped by the primary password (WrappedDataKey::wrap's text, made beforehand
    // because Argon2id takes its time) and removes the unprotected forms. Run forgetKeyringEntry()
    // once the settings are written.
    static void placeWrapped(const QString &wrappedKey, QSettings &settings);
    static void forgetKeyringEntry(const CredentialOwner &owner);
    // The wrapped key as stored (empty when there is none).
    static QString wrappedText();

    // The Argon2id cost of new wraps (tests lower it; the stored text carries its own cost).
    static WrappedDataKey::Cost wrapCost();
    static void setWrapCost(const WrappedDataKey::Cost &cost);
    // How long a credential store call may wait for its answer (tests shorten it).
    static void setKeyringTimeoutMs(int timeoutMs);
};
