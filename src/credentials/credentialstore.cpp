#include "credentials/credentialstore.h"

#include "config/launcherconfig.h"
#include "credentials/credentialarray.h"
#include "credentials/credentialsealv4.h"
#include "credentials/credentialsettingskeys.h"
#include "credentials/datakeyvault.h"

#include <QDebug>
#include <QSettings>
#include <algorithm>

using namespace CredentialSettings;

CredentialStore::CredentialStore(QObject *parent)
    : QObject(parent)
{
}

QString CredentialStore::currentGameName()
{
    return LauncherConfig::instance()->gameConfig.gameName();
}

void CredentialStore::removeObsoleteKeys()
{
    QSettings settings;
    for (const QString &key : ObsoleteKeys)
        settings.remove(key);
}

bool CredentialStore::hasVersion3Values()
{
    QSettings settings;
    settings.beginGroup(CredentialsGroup);
    for (const QString &game : settings.childGroups()) {
        const int size = credentialArraySize(settings, game);
        settings.beginReadArray(game);
        for (int i = 0; i < size; ++i) {
            settings.setArrayIndex(i);
            if (!CredentialSealV4::isVersion4(settings.value(PasswordKey).toString()))
                return true;
        }
        settings.endArray();
    }
    return false;
}

bool CredentialStore::hasStoredValues()
{
    QSettings settings;
    settings.beginGroup(CredentialsGroup);
    for (const QString &game : settings.childGroups()) {
        if (credentialArraySize(settings, game) > 0)
            return true;
    }
    return false;
}

int CredentialStore::loadCredentials(bool decrypt)
{
    m_credentials.clear();
    // The key kept without a primary password can be fetched now; a wrapped one only when the
    // primary password is entered (verifyPrimaryPassword).
    if (decrypt && m_dataKey.isNull()) {
        CredentialCipher::CipherError error = CredentialCipher::NoError;
        m_dataKey = DataKeyVault::loadUnprotected(&error);
    }
    bool readVersion3 = false;
    QSettings settings;
    settings.beginGroup(CredentialsGroup);
    const QStringList games = settings.childGroups();
    for (const QString &game : games) {
        const int size = credentialArraySize(settings, game);
        settings.beginReadArray(game);
        QList<Credential> &list = m_credentials[game];
        for (int i = 0; i < size; ++i) {
            settings.setArrayIndex(i);
            const QString userName = settings.value(UserNameKey).toString();
            QString password;
            if (decrypt) {
                const QString value = settings.value(PasswordKey).toString();
                if (CredentialSealV4::isVersion4(value)) {
                    CredentialCipher::CipherError error = CredentialCipher::NoError;
                    password = CredentialSealV4::open(m_dataKey, value, game, userName, &error);
                    if (error != CredentialCipher::NoError)
                        return error;
                } else {
                    password = m_keys.decrypt(value);
                    if (const int error = m_keys.lastError())
                        return error;
                    readVersion3 = true;
                }
            }
            list.append(Credential(userName, password));
        }
        settings.endArray();
    }
    settings.endGroup();
    // Logins under the built-in key move to version 4 as soon as they are read; those under a
    // primary password once it has been entered (verifyPrimaryPassword).
    if (readVersion3 && !hasPrimaryPassword())
        return migrateToVersion4(nullptr);
    return 0;
}

int CredentialStore::obtainDataKey(bool *generated)
{
    *generated = false;
    if (!m_dataKey.isNull())
        return 0;
    CredentialCipher::CipherError error = CredentialCipher::NoError;
    m_dataKey = DataKeyVault::loadUnprotected(&error);
    if (!m_dataKey.isNull())
        return 0;
    // A key that cannot be had now must not be replaced while values still need it.
    if (DataKeyVault::location() != DataKeyVault::Location::None && hasStoredValues() && !hasVersion3Values())
        return CredentialCipher::NoKeySet;
    m_dataKey = DataKey::generate();
    *generated = true;
    return 0;
}

void CredentialStore::writeValues(QSettings &settings, const QString &gameName)
{
    settings.beginGroup(CredentialsGroup);
    settings.remove(QString());
    settings.beginWriteArray(gameName);
    const QList<Credential> list = m_credentials.value(gameName);
    for (int i = 0; i < list.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(UserNameKey, list.at(i).first);
        settings.setValue(PasswordKey, CredentialSealV4::seal(m_dataKey, list.at(i).second, gameName, list.at(i).first));
    }
    settings.endArray();
    settings.endGroup();
    // Version 4 needs no verifier: the wrapped key proves the primary password itself.
    settings.remove(VerifierGroup);
}

int CredentialStore::saveCredentials(const QString &gameName)
{
    bool generated = false;
    if (const int error = obtainDataKey(&generated))
        return error;
    QSettings settings;
    if (generated && !DataKeyVault::placeUnprotected(m_dataKey, settings)) {
        m_dataKey = DataKey();
        return CredentialCipher::NoKeySet;
    }
    writeValues(settings, gameName);
    return 0;
}

int CredentialStore::migrateToVersion4(const QString *primaryPassword)
{
    const DataKey previous = m_dataKey;
    const DataKey key = DataKey::generate();
    {
        QSettings settings;
        if (primaryPassword) {
            DataKeyVault::placeWrapped(key, *primaryPassword, settings);
        } else if (!DataKeyVault::placeUnprotected(key, settings)) {
            return CredentialCipher::NoKeySet;
        }
        m_dataKey = key;
        writeValues(settings, currentGameName());
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            m_dataKey = previous;
            qWarning("Saved logins could not be rewritten; they are left as they were.");
            return CredentialCipher::NoKeySet;
        }
    }
    qInfo("Saved logins were rewritten in the version 4 format.");
    return 0;
}

int CredentialStore::refreshFromStore()
{
    const auto previous = m_credentials;
    const int error = loadCredentials(true);
    if (error != 0) {
        m_credentials = previous;
        qWarning("Stored credentials could not be read; they are left unchanged.");
    }
    return error;
}

QList<Credential> CredentialStore::credentials() const
{
    return m_credentials.value(currentGameName());
}

bool CredentialStore::findCredential(const QString &gameName, Credential &pair) const
{
    const QList<Credential> list = m_credentials.value(gameName);
    for (const Credential &entry : list) {
        if (entry.first == pair.first) {
            pair = entry;
            return true;
        }
    }
    return false;
}

Credential CredentialStore::credentialFor(const QString &gameName, const QString &userName)
{
    Credential pair(userName, QString());
    if (userName.isEmpty())
        return pair;
    // Nothing loads the stored logins at start, so a name typed on a fresh run would otherwise
    // get an empty password. Without the primary password the passwords cannot be read yet.
    if (mayDecrypt())
        refreshFromStore();
    findCredential(gameName, pair);
    return pair;
}

int CredentialStore::addCredential(const QString &userName, const QString &password)
{
    if (const int error = refreshFromStore())
        return error;
    const QString game = currentGameName();
    m_credentials[game].append(Credential(userName, password));
    return saveCredentials(game);
}

int CredentialStore::removeCredential(const QString &userName)
{
    if (const int error = refreshFromStore())
        return error;
    const QString game = currentGameName();
    QList<Credential> list = m_credentials.value(game);
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).first == userName) {
            list.removeAt(i);
            break;
        }
    }
    clearAllCredentials();
    m_credentials.insert(game, list);
    return saveCredentials(game);
}

void CredentialStore::clearAllCredentials()
{
    QSettings settings;
    settings.beginGroup(CredentialsGroup);
    settings.remove(QString());
    settings.endGroup();
    settings.beginGroup(VerifierGroup);
    settings.remove(QString());
    settings.endGroup();
    m_pendingUsername.clear();
    m_pendingPassword.clear();
    m_credentials.clear();
}

int CredentialStore::storedLoginCount() const
{
    QSettings settings;
    settings.beginGroup(CredentialsGroup);
    return credentialArraySize(settings, currentGameName());
}

void CredentialStore::setPendingLogin(const QString &userName, const QString &password)
{
    m_pendingUsername = userName;
    m_pendingPassword = password;
}

int CredentialStore::storePendingLogin(const QString &gameName)
{
    // The pending pair may have been cleared since the submit (the credentials editor does that);
    // a login without a user name is never stored.
    if (m_pendingUsername.isEmpty()) {
        m_pendingPassword.clear();
        return 0;
    }
    int error = refreshFromStore();
    if (error == 0) {
        const QList<Credential> list = m_credentials.value(gameName);
        const bool known = std::any_of(list.cbegin(), list.cend(), [this](const Credential &entry) {
            return entry.first == m_pendingUsername;
        });
        if (!known) {
            const QString game = currentGameName();
            m_credentials[game].append(Credential(m_pendingUsername, m_pendingPassword));
            error = saveCredentials(game);
        }
    }
    m_pendingUsername.clear();
    m_pendingPassword.clear();
    return error;
}

int CredentialStore::verifyPrimaryPassword(const QString &password)
{
    if (DataKeyVault::location() == DataKeyVault::Location::Primary) {
        CredentialCipher::CipherError error = CredentialCipher::NoError;
        const DataKey key = DataKeyVault::unwrap(password, &error);
        if (error != CredentialCipher::NoError)
            return error;
        // A key that cannot read the stored logins is refused; the store keeps its key.
        const DataKey previous = m_dataKey;
        m_dataKey = key;
        const int result = loadCredentials(true);
        if (result != 0)
            m_dataKey = previous;
        return result;
    }

    // Version 3: the verifier and the logins under the password's own key.
    if (const int error = m_keys.checkVerifier(password))
        return error;
    const quint64 previousKey = m_keys.key();
    m_keys.usePasswordKey(password);
    int result = loadCredentials(true);
    if (result == 0 && hasVersion3Values())
        result = migrateToVersion4(&password);
    if (result != 0)
        m_keys.setKey(previousKey);
    return result;
}

int CredentialStore::setPrimaryPassword(const QString &password)
{
    // Read every stored login under the key in use before anything is written.
    if (const int synced = refreshFromStore())
        return synced;
    bool generated = false;
    if (const int error = obtainDataKey(&generated))
        return error;
    const bool wasInKeyring = DataKeyVault::location() == DataKeyVault::Location::Keyring;
    // Only the key is wrapped anew; the values stay as they are unless they are still version 3.
    QSettings settings;
    DataKeyVault::placeWrapped(m_dataKey, password, settings);
    if (hasVersion3Values())
        writeValues(settings, currentGameName());
    settings.sync();
    if (wasInKeyring)
        DataKeyVault::forgetKeyringEntry();
    return 0;
}

int CredentialStore::restoreDefaultKey()
{
    if (const int synced = refreshFromStore())
        return synced;
    bool generated = false;
    if (const int error = obtainDataKey(&generated))
        return error;
    QSettings settings;
    if (!DataKeyVault::placeUnprotected(m_dataKey, settings))
        return CredentialCipher::NoKeySet;
    if (hasVersion3Values())
        writeValues(settings, currentGameName());
    m_keys.useDefaultKey();
    return 0;
}

int CredentialStore::removePrimaryPassword()
{
    // The flag follows the key: if the logins cannot be re-enciphered, the primary password stays.
    const int error = restoreDefaultKey();
    if (error == 0)
        setHasPrimaryPassword(false);
    return error;
}

bool CredentialStore::hasPrimaryPassword() const
{
    QSettings settings;
    settings.beginGroup(PrimaryPasswordGroup);
    return settings.value(PrimaryPasswordKey, false).toBool();
}

void CredentialStore::setHasPrimaryPassword(bool value)
{
    QSettings settings;
    settings.beginGroup(PrimaryPasswordGroup);
    settings.setValue(PrimaryPasswordKey, value);
}

bool CredentialStore::rememberCredentials() const
{
    QSettings settings;
    settings.beginGroup(RememberGroup);
    return settings.value(RememberKey, true).toBool();
}

void CredentialStore::setRememberCredentials(bool value)
{
    QSettings settings;
    settings.beginGroup(RememberGroup);
    settings.setValue(RememberKey, value);
}
