#pragma once

#include "credentials/credentialerror.h"

#include <QByteArray>
#include <QString>

class DataKey;

// Saved passwords, version 4: XChaCha20-Poly1305 under the data key, one random nonce per value.
// The stored text is the Base64 form (standard alphabet, padded) of
//
//   [0x04][nonce, 24 bytes][cipher text of the UTF-8 password][Poly1305 tag, 16 bytes]
//
// The associated data binds a value to its login, so that a value copied to another login or
// another game fails authentication:
//
//   [0x04][game name length, u32 BE][game name, UTF-8][user name length, u32 BE][user name, UTF-8]
//
// A version-3 reader sees first byte 4 and reports an unknown version.
class CredentialSealV4
{
public:
    static constexpr char Version = 0x04;
    static constexpr int NonceSize = 24;
    static constexpr int TagSize = 16;
    static constexpr int MinimumSize = 1 + NonceSize + TagSize;

    // Empty string and NoKeySet for a null key.
    static QString seal(const DataKey &key, const QString &plaintext, const QString &gameName,
                        const QString &userName, CredentialError::Code *error = nullptr);
    // The password, or an empty string with error UnknownVersion (not this format: not canonical
    // Base64, too short, first byte not 4), IntegrityFailed (another key, another login, changed
    // bytes) or NoKeySet.
    static QString open(const DataKey &key, const QString &text, const QString &gameName,
                        const QString &userName, CredentialError::Code *error = nullptr);
    // True when text decodes to a value of this format (it says nothing about authenticity).
    static bool isVersion4(const QString &text);

    static QByteArray associatedData(const QString &gameName, const QString &userName);
};
