#include "credentials/credentialstore.h"

#include "config/launcherconfig.h"
#include "credentials/credentialarray.h"
#include "credentials/credentialsettingskeys.h"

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

int CredentialStore::loadCredentials(bool decrypt)
{
    m_credentials.clear();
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
                password = m_keys.decrypt(settings.value(PasswordKey).toString());
                if (const int error = m_keys.lastError())
                    return error;
            }
            list.append(Credential(userName, password));
        }
        settings.endArray();
    }
    settings.endGroup();
    return 0;
}

void CredentialStore::saveCredentials(const QString &gameName)
{
    QSettings settings;
    settings.beginGroup(CredentialsGroup);
    settings.remove(QString());
    settings.beginWriteArray(gameName);
    const QList<Credential> list = m_credentials.value(gameName);
    for (int i = 0; i < list.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(UserNameKey, list.at(i).first);
        settings.setValue(PasswordKey, m_keys.encrypt(list.at(i).second));
    }
    settings.endArray();
    settings.endGroup();

    settings.beginGroup(VerifierGroup);
    settings.setValue(VerifierKey, m_keys.encrypt(VerifierText));
    settings.endGroup();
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
    saveCredentials(game);
    return 0;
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
    saveCredentials(game);
    return 0;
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
            saveCredentials(game);
        }
    }
    m_pendingUsername.clear();
    m_pendingPassword.clear();
    return error;
}

int CredentialStore::verifyPrimaryPassword(const QString &password)
{
    if (const int error = m_keys.checkVerifier(password))
        return error;
    // A candidate that cannot read the stored logins is refused; the store keeps its key.
    const quint64 previousKey = m_keys.key();
    m_keys.usePasswordKey(password);
    const int result = loadCredentials(true);
    if (result != 0)
        m_keys.setKey(previousKey);
    return result;
}

int CredentialStore::setPrimaryPassword(const QString &password)
{
    // Read every stored login under the old key before anything is written under the new one.
    if (const int synced = refreshFromStore())
        return synced;
    if (!m_keys.usePasswordKey(password))
        return 1;
    saveCredentials(currentGameName());
    return 0;
}

int CredentialStore::restoreDefaultKey()
{
    if (const int synced = refreshFromStore())
        return synced;
    m_keys.useDefaultKey();
    saveCredentials(currentGameName());
    return m_keys.lastError();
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
