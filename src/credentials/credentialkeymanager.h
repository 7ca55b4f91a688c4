#pragma once

#include <QString>
#include <QtGlobal>

class CredentialCipher;
class PasswordManager;

// Chooses the key of the credential store's cipher: the built-in key while no primary password is
// set, otherwise a key derived from the primary password.
class CredentialKeyManager
{
public:
    explicit CredentialKeyManager(PasswordManager *store);
    ~CredentialKeyManager();
    CredentialKeyManager(const CredentialKeyManager &) = delete;
    CredentialKeyManager &operator=(const CredentialKeyManager &) = delete;

    static quint64 defaultKey();
    // The first 8 bytes of the SHA-256 of the password's UTF-8 form, read big-endian.
    static quint64 passwordKey(const QString &password, bool *ok);

    bool applyPasswordKey(CredentialCipher &cipher, const QString &password);
    int verifyPrimaryPassword(const QString &password);
    int setPrimaryPassword(const QString &password);
    int restoreDefaultKey();

    QString encrypt(const QString &text);
    // Stricter than the cipher's string form: a stored value that is not Base64 or too short to be
    // a cipher text is reported as UnknownVersion instead of passing as an empty password.
    QString decrypt(const QString &text);
    int lastError() const { return m_lastError; }

    CredentialCipher *credentialCipher() const { return cipher; }

private:
    CredentialCipher *cipher;
    PasswordManager *m_store;
    int m_lastError = 0;
};
