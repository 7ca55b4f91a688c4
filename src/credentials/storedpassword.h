#pragma once

#include "credentials/credentialerror.h"

#include <QString>

class CredentialKeyManager;
class DataKey;

// Reads a stored password of any version: tells the version from the value and hands it to that
// version's reader (CredentialSealV4 for version 4, the 64-bit CredentialCipher for version 3).
// Every reader of stored values goes through here, so a new version is added in one place.
class StoredPassword
{
public:
    enum class Version { Version3, Version4 };

    static Version versionOf(const QString &value);
    // The password, or an empty string and the reader's error. Version 4 needs the data key and
    // the login the value belongs to; version 3 the key that version3Keys holds.
    static QString open(const QString &value, const DataKey &dataKey, CredentialKeyManager &version3Keys,
                        const QString &gameName, const QString &userName, CredentialError::Code *error);
};
