/*
 * Records where the data key lives as a location value in the settings, and reads the key back
 * from that place. A move writes the plain key, the wrapped key and the location into one
 * caller-supplied QSettings, so all three change together. The wrap cost and the keyring timeout
 * live in function-local statics, and their setters affect every later call.
 */
#include "credentials/datakeyvault.h"

#include "config/settingskeys.h"
#include "credentials/systemkeyring.h"

#include <QSettings>

using namespace CredentialSettings;

namespace {

// The static is initialised on first use. After that, each new wrap reads whatever setWrapCost
// last stored.
WrappedDataKey::Cost &currentWrapCost()
{
    static WrappedDataKey::Cost cost = WrappedDataKey::defaultCost();
    return cost;
}

int &keyringTimeoutMs()
{
    static int timeoutMs = SystemKeyring::DefaultTimeoutMs;
    return timeoutMs;
}

SystemKeyring keyring(const CredentialOwner &owner)
{
    return SystemKeyring(owner.organization, owner.game, keyringTimeoutMs());
}

QString readValue(const QString &group, const QString &key)
{
    QSettings settings;
    settings.beginGroup(group);
    return settings.value(key).toString();
}

void writeValue(QSettings &settings, const QString &group, const QString &key, const QString &value)
{
    settings.beginGroup(group);
    // A null value removes the whole group instead of storing an empty string. This is how the
    // forms of the key that are no longer used get cleared.
    if (value.isNull())
        settings.remove(QString());
    else
        settings.setValue(key, value);
    settings.endGroup();
}

} // namespace

DataKeyVault::Location DataKeyVault::location()
{
    const QString place = readValue(DataKeyLocationGroup, DataKeyLocationKey);
    if (place == QLatin1String("primary"))
        return Location::Primary;
    if (place == QLatin1String("keyring"))
        return Location::Keyring;
    if (place == QLatin1String("settings"))
        return Location::Settings;
    // Any other text, or no record at all, means no key has been placed.
    return Location::None;
}

DataKey DataKeyVault::loadUnprotected(const CredentialOwner &owner, CredentialError::Code *error)
{
    // The error starts as NoKeySet and is cleared only once a non-null key is in hand. Every early
    // return, including a keyring status other than Ok, therefore reports NoKeySet.
    CredentialError::set(error, CredentialError::NoKeySet);
    DataKey key;
    switch (location()) {
    case Location::Keyring:
        if (keyring(owner).load(&key) != SystemKeyring::Ok)
            return DataKey();
        break;
    case Location::Settings:
        key = DataKey::fromBase64(readValue(PlainDataKeyGroup, PlainDataKeyKey));
        break;
    default:
        return DataKey();
    }
    if (!key.isNull())
        CredentialError::set(error, CredentialError::NoError);
    return key;
}

DataKey DataKeyVault::unwrap(const QString &primaryPassword, CredentialError::Code *error)
{
    if (location() != Location::Primary) {
        CredentialError::set(error, CredentialError::NoKeySet);
        return DataKey();
    }
    return WrappedDataKey::unwrap(wrappedText(), primaryPassword, error);
}

QString DataKeyVault::wrappedText()
{
    return readValue(WrappedDataKeyGroup, WrappedDataKeyKey);
}

DataKeyVault::Placement DataKeyVault::placeUnprotected(const CredentialOwner &owner, const DataKey &key, QSettings &settings)
{
    const SystemKeyring::Status status = keyring(owner).store(key);
    // NoStore lets the key fall through to the settings. Any other failed status returns before
    // anything is written to the settings.
    if (status != SystemKeyring::Ok && status != SystemKeyring::NoStore)
        return Placement::StoreUnavailable;
    const bool inKeyring = status == SystemKeyring::Ok;
    // When the keyring took the key, any plain copy in the settings is removed; otherwise the
    // Base64 key is written there.
    writeValue(settings, PlainDataKeyGroup, PlainDataKeyKey, inKeyring ? QString() : key.toBase64());
    writeValue(settings, WrappedDataKeyGroup, WrappedDataKeyKey, QString());
    writeValue(settings, DataKeyLocationGroup, DataKeyLocationKey,
               inKeyring ? QStringLiteral("keyring") : QStringLiteral("settings"));
    return Placement::Placed;
}

void DataKeyVault::placeWrapped(const QString &wrappedKey, QSettings &settings)
{
    // Only settings values change here. The keyring entry stays until forgetKeyringEntry is
    // called.
    writeValue(settings, WrappedDataKeyGroup, WrappedDataKeyKey, wrappedKey);
    writeValue(settings, PlainDataKeyGroup, PlainDataKeyKey, QString());
    writeValue(settings, DataKeyLocationGroup, DataKeyLocationKey, QStringLiteral("primary"));
}

void DataKeyVault::forgetKeyringEntry(const CredentialOwner &owner)
{
    keyring(owner).remove();
}

WrappedDataKey::Cost DataKeyVault::wrapCost()
{
    return currentWrapCost();
}

void DataKeyVault::setWrapCost(const WrappedDataKey::Cost &cost)
{
    currentWrapCost() = cost;
}

void DataKeyVault::setKeyringTimeoutMs(int timeoutMs)
{
    keyringTimeoutMs() = timeoutMs;
}
