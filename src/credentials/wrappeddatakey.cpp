/*
 * Wraps a data key under a key that Argon2id derives from a primary password, and reads such
 * wrapped keys back. The stored text is Base64 of a fixed layout: version and algorithm bytes, the
 * operations and memory costs as big-endian 32-bit numbers, the salt, the nonce, then the data key
 * sealed with XChaCha20-Poly1305 and its tag. decode checks the form and costWithin the cost range
 * before any derivation runs. Each buffer that held a secret is zeroed after use.
 */
#include "credentials/wrappeddatakey.h"

#include "credentials/sodiumsupport.h"

#include <QByteArray>
#include <QtEndian>

#include <sodium.h>

static_assert(WrappedDataKey::SaltSize == crypto_pwhash_SALTBYTES, "salt size");
static_assert(WrappedDataKey::NonceSize == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, "nonce size");
static_assert(WrappedDataKey::TagSize == crypto_aead_xchacha20poly1305_ietf_ABYTES, "tag size");
static_assert(WrappedDataKey::Algorithm == crypto_pwhash_ALG_ARGON2ID13, "algorithm id");
// With libsodium's 16-byte salt and 24-byte nonce, the nonce ends at byte 50, and the remaining 48
// bytes hold the sealed key and its 16-byte tag.
static_assert(WrappedDataKey::Size == 98, "layout");

namespace {

constexpr int OpsOffset = 2;
constexpr int MemOffset = 6;
constexpr int SaltOffset = 10;
constexpr int NonceOffset = SaltOffset + WrappedDataKey::SaltSize;
constexpr int KeyLength = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;

// A cost passes only when both its operations and memory limits lie between minimumCost and the
// given ceiling, so a stored header cannot demand a trivially cheap or an exhausting derivation.
bool costWithin(const WrappedDataKey::Cost &cost, const WrappedDataKey::Cost &ceiling)
{
    const WrappedDataKey::Cost floor = WrappedDataKey::minimumCost();
    return cost.opsLimit >= floor.opsLimit && cost.memLimitKiB >= floor.memLimitKiB
        && cost.opsLimit <= ceiling.opsLimit && cost.memLimitKiB <= ceiling.memLimitKiB;
}

// The stored bytes when text is canonical Base64 of the right size, version and algorithm.
bool decode(const QString &text, QByteArray *bytes, WrappedDataKey::Cost *cost)
{
    const QByteArray latin1 = text.toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(latin1, QByteArray::AbortOnBase64DecodingErrors);
    // Re-encoding and comparing rejects text that spells the same bytes in another Base64 form, so
    // each wrapped key has one accepted text; a character outside Latin-1 becomes a question mark
    // and fails decoding.
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok || decoded.decoded.size() != WrappedDataKey::Size
        || decoded.decoded.at(0) != WrappedDataKey::Version || decoded.decoded.at(1) != WrappedDataKey::Algorithm
        || decoded.decoded.toBase64() != latin1)
        return false;
    *bytes = decoded.decoded;
    cost->opsLimit = qFromBigEndian<quint32>(bytes->constData() + OpsOffset);
    cost->memLimitKiB = qFromBigEndian<quint32>(bytes->constData() + MemOffset);
    return true;
}

// The wrapping key: Argon2id over the UTF-8 bytes of the password in Unicode form C, so that the
// same password typed where the system composes accents differently still opens the key.
bool deriveKey(unsigned char *out, const QString &password, const unsigned char *salt, const WrappedDataKey::Cost &cost)
{
    QString composed = password.normalized(QString::NormalizationForm_C);
    QByteArray utf8 = composed.toUtf8();
    SodiumSupport::wipe(composed);
    const int rc = crypto_pwhash(out, KeyLength, utf8.constData(), quint64(utf8.size()), salt, cost.opsLimit,
                                 size_t(cost.memLimitKiB) * 1024u, crypto_pwhash_ALG_ARGON2ID13);
    SodiumSupport::wipe(utf8);
    if (rc != 0) {
        sodium_memzero(out, KeyLength);
        qWarning("Saved logins: the primary-password key could not be derived (out of memory?)");
    }
    return rc == 0;
}

} // namespace

QString WrappedDataKey::wrap(const DataKey &key, const QString &primaryPassword, const Cost &cost,
                             CredentialError::Code *error)
{
    // A null key or a libsodium that cannot start gives NoKeySet; an out-of-range cost gives
    // UnknownVersion before any work is done.
    if (key.isNull() || !SodiumSupport::ensureInitialised()) {
        CredentialError::set(error, CredentialError::NoKeySet);
        return QString();
    }
    if (!costWithin(cost, maximumCost())) {
        CredentialError::set(error, CredentialError::UnknownVersion);
        return QString();
    }
    QByteArray out(Size, Qt::Uninitialized);
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    bytes[0] = static_cast<unsigned char>(Version);
    bytes[1] = static_cast<unsigned char>(Algorithm);
    qToBigEndian<quint32>(cost.opsLimit, bytes + OpsOffset);
    qToBigEndian<quint32>(cost.memLimitKiB, bytes + MemOffset);
    // A fresh random salt and nonce are drawn for every wrap, so wrapping the same key under the
    // same password twice gives different text.
    randombytes_buf(bytes + SaltOffset, SaltSize);
    randombytes_buf(bytes + NonceOffset, NonceSize);

    unsigned char wrappingKey[KeyLength];
    if (!deriveKey(wrappingKey, primaryPassword, bytes + SaltOffset, cost)) {
        CredentialError::set(error, CredentialError::IntegrityFailed);
        return QString();
    }
    unsigned long long sealedSize = 0;
    // The header written above is the associated data, so any change to its version, cost, salt or
    // nonce makes unwrap fail authentication.
    crypto_aead_xchacha20poly1305_ietf_encrypt(bytes + HeaderSize, &sealedSize, key.constData(), DataKey::Size, bytes,
                                               HeaderSize, nullptr, bytes + NonceOffset, wrappingKey);
    sodium_memzero(wrappingKey, sizeof wrappingKey);
    CredentialError::set(error, CredentialError::NoError);
    return QString::fromLatin1(out.toBase64());
}

DataKey WrappedDataKey::unwrap(const QString &text, const QString &primaryPassword,
                               CredentialError::Code *error, const Cost &ceiling)
{
    QByteArray stored;
    Cost cost;
    // Form and cost are checked before libsodium is needed, so unreadable text is UnknownVersion
    // whether or not libsodium could start.
    if (!decode(text, &stored, &cost) || !costWithin(cost, ceiling)) {
        CredentialError::set(error, CredentialError::UnknownVersion);
        return DataKey();
    }
    if (!SodiumSupport::ensureInitialised()) {
        CredentialError::set(error, CredentialError::NoKeySet);
        return DataKey();
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(stored.constData());
    unsigned char wrappingKey[KeyLength];
    if (!deriveKey(wrappingKey, primaryPassword, bytes + SaltOffset, cost)) {
        // Not a wrong password: saying so would invite the reset that deletes every login.
        CredentialError::set(error, CredentialError::NoKeySet);
        return DataKey();
    }
    unsigned char plain[DataKey::Size];
    unsigned long long plainSize = 0;
    const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(plain, &plainSize, nullptr, bytes + HeaderSize,
                                                              DataKey::Size + TagSize, bytes, HeaderSize,
                                                              bytes + NonceOffset, wrappingKey);
    sodium_memzero(wrappingKey, sizeof wrappingKey);
    DataKey key;
    // A failed authentication leaves key null, which becomes IntegrityFailed, the wrong-password
    // result.
    if (rc == 0 && plainSize == DataKey::Size)
        key = DataKey::fromBytes(plain, DataKey::Size);
    sodium_memzero(plain, sizeof plain);
    CredentialError::set(error, key.isNull() ? CredentialError::IntegrityFailed : CredentialError::NoError);
    return key;
}

bool WrappedDataKey::readCost(const QString &text, Cost *cost)
{
    QByteArray stored;
    Cost stock;
    // Unlike isReadable, this reports the cost without the range check, so a cost above any
    // ceiling can still be read.
    if (!decode(text, &stored, &stock))
        return false;
    if (cost)
        *cost = stock;
    return true;
}

bool WrappedDataKey::isVersion4(const QString &text)
{
    QByteArray stored;
    Cost cost;
    // Only the format is checked here, not the cost range.
    return decode(text, &stored, &cost);
}

bool WrappedDataKey::isReadable(const QString &text, const Cost &ceiling)
{
    QByteArray stored;
    Cost cost;
    return decode(text, &stored, &cost) && costWithin(cost, ceiling);
}
