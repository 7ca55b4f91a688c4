#pragma once

#include "credentials/credentialowner.h"
#include "credentials/datakey.h"

#include <functional>

class QSettings;

// What moving the data key needs of the saved logins (PrimaryPassword, Version3Logins): every
// stored login read back under the key in use, and written again sealed under another key in the
// same settings write as the key's new place. CredentialStore, which keeps the login table, is it.
class SealedLoginTable
{
public:
    // Whose logins these are: the system credential store's entry is named after them.
    virtual CredentialOwner owner() const = 0;
    // Reads every stored login with decryption; the operations that rewrite them start with it.
    virtual int loadLogins(bool decrypt) = 0;
    // The same; on failure the table stays as it was.
    virtual int refreshFromStore() = 0;
    // Makes key the one in use when it opens every stored login; otherwise the key in use stays
    // and the result is UnknownVersion.
    virtual int openWith(const DataKey &key) = 0;
    // The key in use where it is kept without a primary password; NoKeySet when it cannot be had
    // while stored values need it.
    virtual int unprotectedKey(DataKey *key) = 0;
    // Writes every login sealed under key, with what placeKey writes (the key's new place), in one
    // settings write, then uses key. A placeKey result other than 0 stops it before anything is
    // written; a write that cannot be saved is taken back and gives NoKeySet.
    virtual int resealUnder(const DataKey &key, const std::function<int(QSettings &)> &placeKey) = 0;

protected:
    ~SealedLoginTable() = default;
};
