/*
 * Holds the version-3 cipher for saved logins and switches its key between the built-in key and
 * keys derived from a primary password. encrypt and decrypt pass text through that cipher and copy
 * its error into m_lastError. checkVerifier tests a password with a separate local cipher, so the
 * active key is never touched.
 */
#include "credentials/credentialkeymanager.h"

#include "config/settingskeys.h"

#include <QCryptographicHash>
#include <QSettings>

CredentialKeyManager::CredentialKeyManager()
{
    // Every value this manager writes is compressed and carries the SHA-1 integrity block.
    m_cipher.setCompressionMode(CredentialCipher::Always);
    m_cipher.setProtectionMode(CredentialCipher::Hash);
    m_cipher.setKey(defaultKey());
}

quint64 CredentialKeyManager::defaultKey()
{
    return quint64(LAUNCHER_DEFAULT_KEY);
}

quint64 CredentialKeyManager::passwordKey(const QString &password, bool *ok)
{
    const QByteArray digest = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
    // The 8 bytes become 16 hex digits parsed in base 16, so the first digest byte ends up as the
    // most significant byte of the key.
    return QString::fromLatin1(digest.left(8).toHex()).toULongLong(ok, 16);
}

bool CredentialKeyManager::applyPasswordKey(CredentialCipher &target, const QString &password)
{
    bool ok = false;
    const quint64 key = passwordKey(password, &ok);
    // On failure the target keeps the key it had.
    if (!ok)
        return false;
    target.setKey(key);
    return true;
}

int CredentialKeyManager::checkVerifier(const QString &password) const
{
    CredentialCipher candidate;
    if (!applyPasswordKey(candidate, password))
        return 1;

    QSettings settings;
    settings.beginGroup(CredentialSettings::VerifierGroup);
    const QString verifier = settings.value(CredentialSettings::VerifierKey).toString();
    settings.endGroup();
    // The cipher leaves its error state alone for a text shorter than a cipher text, so a missing
    // verifier would pass any password.
    const auto decoded = QByteArray::fromBase64Encoding(verifier.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < 3)
        return CredentialCipher::UnknownVersion;
    // Only the error state matters here; the deciphered text is dropped.
    candidate.decryptToString(verifier);
    return candidate.lastError();
}

QString CredentialKeyManager::encrypt(const QString &text)
{
    const QString result = m_cipher.encryptToString(text);
    m_lastError = m_cipher.lastError();
    return result;
}

QString CredentialKeyManager::decrypt(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // This is the same length guard as in checkVerifier: such text reports UnknownVersion, and the
    // cipher is never called.
    if (!decoded || decoded.decoded.size() < 3) {
        m_lastError = CredentialCipher::UnknownVersion;
        return QString();
    }
    const QString result = m_cipher.decryptToString(text);
    m_lastError = m_cipher.lastError();
    return result;
}
