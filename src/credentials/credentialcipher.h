#pragma once

#include "credentials/credentialerror.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A small symmetric cipher with a 64-bit key for values kept in the settings store. Its cipher
// text (version 3) is a stored format: later runs must read what earlier runs wrote.
//
//   [0x03][flags][E(lead byte, integrity block, payload)]
//
// flags: 0x01 payload compressed (qCompress level 9), 0x02 CRC-16 block (2 bytes, big-endian),
// 0x04 SHA-1 block (20 bytes). E chains every byte to the previous cipher byte:
// E[i] = B[i] ^ key[i % 8] ^ E[i - 1], E[-1] = 0, with key[0] the least significant key byte.
class CredentialCipher
{
public:
    enum CompressionMode { Auto = 0, Always = 1, Never = 2 };
    enum ProtectionMode { None = 0, Checksum = 1, Hash = 2 };
    // The saved logins' error codes, which this cipher reports in too.
    using CipherError = CredentialError::Code;
    static constexpr CipherError NoError = CredentialError::NoError;
    static constexpr CipherError NoKeySet = CredentialError::NoKeySet;
    static constexpr CipherError UnknownVersion = CredentialError::UnknownVersion;
    static constexpr CipherError IntegrityFailed = CredentialError::IntegrityFailed;

    enum Flag : quint8 { CompressedFlag = 0x01, ChecksumFlag = 0x02, HashFlag = 0x04 };
    static constexpr char Version = 0x03;

    CredentialCipher();

    void setKey(quint64 key);
    quint64 key() const { return m_key; }
    bool hasKey() const { return !m_keyBytes.isEmpty(); }

    void setCompressionMode(CompressionMode mode) { m_compressionMode = mode; }
    CompressionMode compressionMode() const { return m_compressionMode; }
    void setProtectionMode(ProtectionMode mode) { m_protectionMode = mode; }
    ProtectionMode protectionMode() const { return m_protectionMode; }

    QByteArray encryptBytes(const QByteArray &plaintext);
    QByteArray decryptBytes(const QByteArray &ciphertext);
    QString encryptToString(const QString &plaintext);
    QString decryptToString(const QString &ciphertext);

    CipherError lastError() const { return m_lastError; }

private:
    quint64 m_key = 0;
    QByteArray m_keyBytes;
    CompressionMode m_compressionMode = Auto;
    ProtectionMode m_protectionMode = Checksum;
    CipherError m_lastError = NoError;
};
