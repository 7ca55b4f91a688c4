#pragma once

#include "credentials/credentialcipher.h"

#include <QString>
#include <QtGlobal>

// The key of the saved logins' cipher: the built-in key while no primary password is set,
// otherwise a key derived from the primary password.
class CredentialKeyManager
{
public:
    CredentialKeyManager();

    static quint64 defaultKey();
    // The first 8 bytes of the SHA-256 of the password's UTF-8 form, read big-endian.
    static quint64 passwordKey(const QString &password, bool *ok);

    static bool applyPasswordKey(CredentialCipher &cipher, const QString &password);
    bool usePasswordKey(const QString &password) { return applyPasswordKey(m_cipher, password); }
    void useDefaultKey() { m_cipher.setKey(defaultKey()); }
    quint64 key() const { return m_cipher.key(); }
    void setKey(quint64 key) { m_cipher.setKey(key); }
    // Whether the password's key deciphers the verifier that the last save stored: 0, or
    // IntegrityFailed for another key, UnknownVersion for a verifier that is missing or unreadable.
    int checkVerifier(const QString &password) const;

    QString encrypt(const QString &text);
    // Stricter than the cipher's string form: a stored value that is not Base64 or too short to be
    // a cipher text is reported as UnknownVersion instead of passing as an empty password.
    QString decrypt(const QString &text);
    int lastError() const { return m_lastError; }

    CredentialCipher *credentialCipher() { return &m_cipher; }

private:
    CredentialCipher m_cipher;
    int m_lastError = 0;
};
