/*
 * Seals and opens version-4 saved passwords with libsodium's XChaCha20-Poly1305. seal draws a
 * fresh nonce, encrypts the UTF-8 password with associated data naming the game and user, and
 * returns Base64. open checks the text's form before it checks the key, then authenticates and
 * decrypts. The strict Base64 reading and the layout test are shared by open and isVersion4.
 */
#include "credentials/credentialsealv4.h"

#include "credentials/datakey.h"
#include "credentials/sodiumsupport.h"

#include <QtEndian>

#include <sodium.h>

// The layout constants must equal libsodium's sizes, or the offsets inside stored values would no
// longer line up.
static_assert(CredentialSealV4::NonceSize == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, "nonce size");
static_assert(CredentialSealV4::TagSize == crypto_aead_xchacha20poly1305_ietf_ABYTES, "tag size");
static_assert(DataKey::Size == crypto_aead_xchacha20poly1305_ietf_KEYBYTES, "key size");

namespace {

// The 4-byte big-endian length keeps the fields apart: game "ab" with user "c" gives 00000002 'a'
// 'b' 00000001 'c', which differs from game "a" with user "bc".
void appendLengthPrefixed(QByteArray &out, const QByteArray &field)
{
    char length[4];
    qToBigEndian<quint32>(quint32(field.size()), length);
    out.append(length, 4);
    out.append(field);
}

// Canonical Base64 only: any other spelling of the same bytes is refused, so that every change
// to the stored text is noticed.
bool decodeStrict(const QString &text, QByteArray *bytes)
{
    const QByteArray latin1 = text.toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(latin1, QByteArray::AbortOnBase64DecodingErrors);
    // A text that decodes but does not re-encode to exactly itself is refused, for example one
    // that lacks its padding.
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok || decoded.decoded.toBase64() != latin1)
        return false;
    *bytes = decoded.decoded;
    return true;
}

bool hasLayout(const QByteArray &bytes)
{
    // 41 bytes is the smallest possible value: the version byte, the nonce and the tag around an
    // empty password.
    return bytes.size() >= CredentialSealV4::MinimumSize && bytes.at(0) == CredentialSealV4::Version;
}

} // namespace

QByteArray CredentialSealV4::associatedData(const QString &gameName, const QString &userName)
{
    QByteArray ad(1, Version);
    appendLengthPrefixed(ad, gameName.toUtf8());
    appendLengthPrefixed(ad, userName.toUtf8());
    return ad;
}

QString CredentialSealV4::seal(const DataKey &key, const QString &plaintext, const QString &gameName,
                               const QString &userName, CredentialError::Code *error)
{
    if (key.isNull() || !SodiumSupport::ensureInitialised()) {
        CredentialError::set(error, CredentialError::NoKeySet);
        return QString();
    }
    QByteArray message = plaintext.toUtf8();
    const QByteArray ad = associatedData(gameName, userName);

    // The buffer holds version, nonce, cipher text and tag, 1 + 24 + n + 16 bytes for an n-byte
    // password, so sealedSize comes out as n + 16.
    QByteArray out(MinimumSize + message.size(), Qt::Uninitialized);
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    bytes[0] = static_cast<unsigned char>(Version);
    unsigned char *nonce = bytes + 1;
    randombytes_buf(nonce, NonceSize);
    unsigned long long sealedSize = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + NonceSize, &sealedSize, reinterpret_cast<const unsigned char *>(message.constData()),
        quint64(message.size()), reinterpret_cast<const unsigned char *>(ad.constData()), quint64(ad.size()),
        nullptr, nonce, key.constData());
    // The UTF-8 copy of the password is wiped once the cipher text exists.
    SodiumSupport::wipe(message);
    CredentialError::set(error, CredentialError::NoError);
    return QString::fromLatin1(out.toBase64());
}

QString CredentialSealV4::open(const DataKey &key, const QString &text, const QString &gameName,
                               const QString &userName, CredentialError::Code *error)
{
    QByteArray bytes;
    // The format is checked before the key, so a damaged value reports UnknownVersion even when no
    // key is held.
    if (!decodeStrict(text, &bytes) || !hasLayout(bytes)) {
        CredentialError::set(error, CredentialError::UnknownVersion);
        return QString();
    }
    if (key.isNull() || !SodiumSupport::ensureInitialised()) {
        CredentialError::set(error, CredentialError::NoKeySet);
        return QString();
    }
    const QByteArray ad = associatedData(gameName, userName);
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData());
    const unsigned char *nonce = in + 1;
    // hasLayout guarantees at least 41 bytes, so this is at least 16, the tag alone.
    const unsigned long long sealedSize = quint64(bytes.size() - 1 - NonceSize);

    QByteArray message(int(sealedSize), Qt::Uninitialized); // never empty, so data() is a real buffer
    unsigned long long messageSize = 0;
    const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
        reinterpret_cast<unsigned char *>(message.data()), &messageSize, nullptr, nonce + NonceSize, sealedSize,
        reinterpret_cast<const unsigned char *>(ad.constData()), quint64(ad.size()), nonce, key.constData());
    // A wrong key, a value moved to another game or user, or any changed byte fails the tag check
    // here.
    if (rc != 0) {
        SodiumSupport::wipe(message);
        CredentialError::set(error, CredentialError::IntegrityFailed);
        return QString();
    }
    const QString plaintext = QString::fromUtf8(message.constData(), int(messageSize));
    SodiumSupport::wipe(message);
    CredentialError::set(error, CredentialError::NoError);
    return plaintext;
}

bool CredentialSealV4::isVersion4(const QString &text)
{
    QByteArray bytes;
    return decodeStrict(text, &bytes) && hasLayout(bytes);
}
