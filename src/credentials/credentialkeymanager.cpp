#include "credentials/credentialkeymanager.h"

#include "credentials/credentialcipher.h"
#include "credentials/credentialsettingskeys.h"
#include "credentials/passwordmanager.h"
#include "config/launcherconfig.h"

#include <QCryptographicHash>
#include <QSettings>

namespace {
using CredentialSettings::VerifierGroup;
using CredentialSettings::VerifierKey;
} // namespace

CredentialKeyManager::CredentialKeyManager(PasswordManager *store)
    : cipher(new CredentialCipher), m_store(store)
{
    cipher->setCompressionMode(CredentialCipher::Always);
    cipher->setProtectionMode(CredentialCipher::Hash);
    cipher->setKey(defaultKey());
}

CredentialKeyManager::~CredentialKeyManager()
{
    delete cipher;
}

quint64 CredentialKeyManager::defaultKey()
{
    return quint64(LAUNCHER_DEFAULT_KEY);
}

quint64 CredentialKeyManager::passwordKey(const QString &password, bool *ok)
{
    const QByteArray digest = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.left(8).toHex()).toULongLong(ok, 16);
}

bool CredentialKeyManager::applyPasswordKey(CredentialCipher &target, const QString &password)
{
    bool ok = false;
    const quint64 key = passwordKey(password, &ok);
    if (!ok)
        return false;
    target.setKey(key);
    return true;
}

int CredentialKeyManager::verifyPrimaryPassword(const QString &password)
{
    CredentialCipher candidate;
    if (!applyPasswordKey(candidate, password))
        return 1;

    QSettings settings;
    settings.beginGroup(VerifierGroup);
    const QString verifier = settings.value(VerifierKey).toString();
    settings.endGroup();
    candidate.decryptToString(verifier);
    if (candidate.lastError() != CredentialCipher::NoError)
        return candidate.lastError();

    // A candidate that cannot read the stored logins is refused; the store keeps its key.
    const quint64 previousKey = cipher->key();
    applyPasswordKey(*cipher, password);
    const int result = m_store->loadCredentials(true);
    if (result != 0)
        cipher->setKey(previousKey);
    return result;
}

int CredentialKeyManager::setPrimaryPassword(const QString &password)
{
    // Read every stored login under the old key before anything is written under the new one.
    const int synced = m_store->refreshFromStore();
    if (synced != 0)
        return synced;
    if (!applyPasswordKey(*cipher, password))
        return 1;
    m_store->saveCredentials(LauncherConfig::instance()->gameConfig.gameName());
    return 0;
}

int CredentialKeyManager::restoreDefaultKey()
{
    const int synced = m_store->refreshFromStore();
    if (synced != 0)
        return synced;
    cipher->setKey(defaultKey());
    m_store->saveCredentials(LauncherConfig::instance()->gameConfig.gameName());
    return lastError();
}

QString CredentialKeyManager::encrypt(const QString &text)
{
    const QString result = cipher->encryptToString(text);
    m_lastError = cipher->lastError();
    return result;
}

QString CredentialKeyManager::decrypt(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < 3) {
        m_lastError = CredentialCipher::UnknownVersion;
        return QString();
    }
    const QString result = cipher->decryptToString(text);
    m_lastError = cipher->lastError();
    return result;
}
