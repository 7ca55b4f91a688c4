/*
 * Seals credential bytes into a versioned, self-describing blob and opens it again. encryptBytes
 * can compress the payload, prefixes a 16-bit checksum or a SHA-1 hash, and puts a random lead
 * byte in front. It chains each byte with the key byte at its position modulo 8 and with the
 * previous output byte, then writes the version and a flags byte. decryptBytes reads the flags,
 * undoes the chain, and checks integrity and compression in the reverse order. setKey must run
 * first; each call records its outcome in m_lastError.
 */
#include "credentials/credentialcipher.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>
#include <QRandomGenerator>
#include <QtDebug>

namespace {
// The size of qChecksum's 16-bit result, and of a SHA-1 digest.
constexpr int kChecksumSize = 2;
constexpr int kHashSize = 20;
constexpr quint64 kMaxDeflateRatio = 1032;
} // namespace

CredentialCipher::CredentialCipher() = default;

// The key is spread little-endian: 0x0102030405060708 becomes the bytes 08 07 06 05 04 03 02 01.
void CredentialCipher::setKey(quint64 key)
{
    m_key = key;
    m_keyBytes.clear();
    m_keyBytes.resize(8);
    for (int i = 0; i < 8; ++i)
        m_keyBytes[i] = char((key >> (8 * i)) & 0xFF);
}

QByteArray CredentialCipher::encryptBytes(const QByteArray &plaintext)
{
    if (m_keyBytes.isEmpty()) {
        qWarning("No key set.");
        m_lastError = NoKeySet;
        return QByteArray();
    }

    QByteArray payload = plaintext;
    quint8 flags = 0;
    if (m_compressionMode == Always) {
        payload = qCompress(payload, 9);
        flags |= CompressedFlag;
    } else if (m_compressionMode == Auto) {
        const QByteArray compressed = qCompress(payload, 9);
        if (compressed.size() < payload.size()) {
            payload = compressed;
            flags |= CompressedFlag;
        }
    }

    QByteArray integrity;
    // QDataStream writes the quint16 big-endian, which is the order decryptBytes reads back.
    if (m_protectionMode == Checksum) {
        flags |= ChecksumFlag;
        QDataStream stream(&integrity, QIODevice::WriteOnly);
        stream << qChecksum(payload.constData(), uint(payload.size()));
    } else if (m_protectionMode == Hash) {
        flags |= HashFlag;
        integrity = QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
    }

    // The lead byte only has to differ between seals; readers skip it.
    const char lead = char(QRandomGenerator::global()->bounded(256));

    QByteArray body;
    body.reserve(1 + integrity.size() + payload.size());
    body.append(lead).append(integrity).append(payload);

    // Each output byte depends on the one before it, so the random lead byte changes every byte
    // after it. Example: plain bytes 0x10 and 0x20 with key bytes 0x08 and 0x07 give 0x18, then
    // 0x20^0x07^0x18 = 0x3F.
    char previous = 0;
    for (int i = 0; i < body.size(); ++i) {
        body[i] = char(body.at(i) ^ m_keyBytes.at(i % 8) ^ previous);
        previous = body.at(i);
    }

    QByteArray result;
    result.reserve(2 + body.size());
    // Layout: the version byte, the flags byte, then the chained body of lead byte, integrity
    // bytes and payload.
    result.append(Version).append(char(flags)).append(body);
    m_lastError = NoError;
    return result;
}

QByteArray CredentialCipher::decryptBytes(const QByteArray &ciphertext)
{
    if (m_keyBytes.isEmpty()) {
        qWarning("No key set.");
        m_lastError = NoKeySet;
        return QByteArray();
    }
    // Anything shorter than the version, the flags and the lead byte cannot be a sealed value.
    if (ciphertext.size() < 3)
        return QByteArray();
    if (ciphertext.at(0) != Version) {
        m_lastError = UnknownVersion;
        qWarning("Invalid version or not a cyphertext.");
        return QByteArray();
    }

    const quint8 flags = quint8(ciphertext.at(1));
    QByteArray body = ciphertext.mid(2);
    char previous = 0;
    for (int i = 0; i < body.size(); ++i) {
        const char cipherByte = body.at(i);
        body[i] = char(cipherByte ^ m_keyBytes.at(i % 8) ^ previous);
        // The chain runs on ciphertext bytes, so the original byte is kept before it is
        // overwritten.
        previous = cipherByte;
    }
    body.remove(0, 1);  // lead byte

    if (flags & ChecksumFlag) {
        if (body.size() < kChecksumSize) {
            m_lastError = IntegrityFailed;
            return QByteArray();
        }
        // Read big-endian to match the QDataStream output of encryptBytes.
        const quint16 stored = quint16((quint8(body.at(0)) << 8) | quint8(body.at(1)));
        body.remove(0, kChecksumSize);
        if (stored != qChecksum(body.constData(), uint(body.size()))) {
            m_lastError = IntegrityFailed;
            return QByteArray();
        }
    } else if (flags & HashFlag) {
        if (body.size() < kHashSize) {
            m_lastError = IntegrityFailed;
            return QByteArray();
        }
        const QByteArray stored = body.left(kHashSize);
        body.remove(0, kHashSize);
        if (stored != QCryptographicHash::hash(body, QCryptographicHash::Sha1)) {
            m_lastError = IntegrityFailed;
            return QByteArray();
        }
    }

    if (flags & CompressedFlag) {
        // qUncompress reserves the size that the 4-byte header claims before it inflates
        // anything: a damaged value must not make it allocate up to 2 GB. Deflate expands
        // at most 1032:1, so a larger claim cannot be a stream this cipher wrote.
        if (body.size() >= 4) {
            const quint64 claimed = (quint64(quint8(body.at(0))) << 24) | (quint64(quint8(body.at(1))) << 16)
                                    | (quint64(quint8(body.at(2))) << 8) | quint64(quint8(body.at(3)));
            // Example: 10 bytes after the header allow a claim of at most 10 × 1032 = 10320.
            if (claimed > quint64(body.size() - 4) * kMaxDeflateRatio) {
                m_lastError = IntegrityFailed;
                return QByteArray();
            }
        }
        body = qUncompress(body);
    }
    m_lastError = NoError;
    return body;
}

QString CredentialCipher::encryptToString(const QString &plaintext)
{
    // The blob is binary; Base64 makes it Latin-1 text that can be stored as a settings string.
    return QString::fromLatin1(encryptBytes(plaintext.toUtf8()).toBase64());
}

QString CredentialCipher::decryptToString(const QString &ciphertext)
{
    const QByteArray plain = decryptBytes(QByteArray::fromBase64(ciphertext.toLatin1()));
    // A failed decryption returns an empty byte array, which becomes an empty string here.
    return QString::fromUtf8(plain.constData(), plain.size());
}
