#include "credentials/storedpassword.h"

#include "credentials/credentialkeymanager.h"
#include "credentials/credentialsealv4.h"

StoredPassword::Version StoredPassword::versionOf(const QString &value)
{
    // Version 3 has no marker that a version-4 value could share: a value that is not version 4
    // is read as version 3, whose reader refuses what it cannot read.
    return CredentialSealV4::isVersion4(value) ? Version::Version4 : Version::Version3;
}

QString StoredPassword::open(const QString &value, const DataKey &dataKey, CredentialKeyManager &version3Keys,
                             const QString &gameName, const QString &userName, CredentialError::Code *error)
{
    switch (versionOf(value)) {
    case Version::Version4:
        return CredentialSealV4::open(dataKey, value, gameName, userName, error);
    case Version::Version3:
        break;
    }
    const QString password = version3Keys.decrypt(value);
    if (error)
        *error = CredentialError::Code(version3Keys.lastError());
    return password;
}
