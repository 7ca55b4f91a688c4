#pragma once

#include "credentials/credentialerror.h"
#include "credentials/datakey.h"

#include <QString>
#include <QtGlobal>

// The data key wrapped by the primary password (version 4). A key derived with Argon2id from the
// password (UTF-8, Unicode normalization form C) and a random salt enciphers the data key with
// XChaCha20-Poly1305. The stored text is the Base64 form (standard alphabet, padded) of these
// 98 bytes:
//
//   offset size
//        0    1  version, 0x04
//        1    1  algorithm, 0x02 (Argon2id version 1.3)
//        2    4  opslimit (passes), u32 BE
//        6    4  memlimit in KiB, u32 BE
//       10   16  salt
//       26   24  nonce
//       50   48  cipher text of the 32-byte data key, then the 16-byte Poly1305 tag
//
// Bytes 0-49 are the associated data, so changed parameters, salt or nonce fail authentication as
// a wrong password does. This text is also the verifier of the primary password: only the right
// password opens it, and nothing of known content is ever enciphered under the data key or the
// wrapping key. The cost travels with the text, so raising defaultCost() later still reads old
// texts.
class WrappedDataKey
{
public:
    struct Cost
    {
        quint32 opsLimit = 0;
        quint32 memLimitKiB = 0;
        bool operator==(const Cost &other) const
        {
            return opsLimit == other.opsLimit && memLimitKiB == other.memLimitKiB;
        }
        bool operator!=(const Cost &other) const { return !(*this == other); }
    };

    static constexpr char Version = 0x04;
    static constexpr char Algorithm = 0x02;
    static constexpr int SaltSize = 16;
    static constexpr int NonceSize = 24;
    static constexpr int TagSize = 16;
    static constexpr int HeaderSize = 2 + 4 + 4 + SaltSize + NonceSize;
    static constexpr int Size = HeaderSize + DataKey::Size + TagSize;

    // 3 passes over 128 MiB: about 0.45 s on the 2-core build machine (bench/README.md).
    static Cost defaultCost() { return Cost { 3, 128 * 1024 }; }
    // Argon2id's own lower bounds (1 pass, 8 KiB); tests wrap at about this cost.
    static Cost minimumCost() { return Cost { 1, 8 }; }
    // The most a stored text may ask for before it is refused unread as damaged: twice the
    // default passes over four times its memory, so that the default can still be raised, while
    // an edited or damaged header costs at most about eight default unlocks (some 4 s, 512 MiB)
    // instead of half a minute and a gigabyte.
    static Cost maximumCost() { return Cost { 6, 512 * 1024 }; }

    // Empty string and NoKeySet for a null key, UnknownVersion for a cost outside
    // minimumCost()..maximumCost(). Thread-safe: it may run off the GUI thread.
    static QString wrap(const DataKey &key, const QString &primaryPassword, const Cost &cost = defaultCost(),
                        CredentialError::Code *error = nullptr);
    // The data key, or a null key with error UnknownVersion (not this format, or a cost outside
    // minimumCost()..ceiling: damaged), IntegrityFailed (wrong password, changed bytes) or NoKeySet
    // (Argon2id could not run, e.g. out of memory). Thread-safe: it may run off the GUI thread.
    static DataKey unwrap(const QString &text, const QString &primaryPassword,
                          CredentialError::Code *error = nullptr, const Cost &ceiling = maximumCost());
    // The cost stored in text, without the password (to see whether it should be wrapped anew at
    // a higher default).
    static bool readCost(const QString &text, Cost *cost);
    static bool isVersion4(const QString &text);
    // Whether text is this format with a cost that unwrap() accepts under ceiling; when not, the
    // text is damaged whatever the password, and no Argon2id needs to run to tell.
    static bool isReadable(const QString &text, const Cost &ceiling = maximumCost());
};
