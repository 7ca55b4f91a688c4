/*
 * Holds a fixed-size key as a byte array plus a validity flag. Moves copy the bytes and then zero
 * the source, the destructor zeroes its own bytes, and the Base64 conversions wipe every temporary
 * buffer they fill.
 */
#include "credentials/datakey.h"

#include "credentials/sodiumsupport.h"

#include <sodium.h>

DataKey::DataKey(DataKey &&other) noexcept
    : m_bytes(other.m_bytes)
    , m_valid(other.m_valid)
{
    // The moved-from key keeps no copy of the bytes and reads as null from then on.
    other.clear();
}

DataKey &DataKey::operator=(const DataKey &other)
{
    if (this != &other) {
        m_bytes = other.m_bytes;
        m_valid = other.m_valid;
    }
    return *this;
}

DataKey &DataKey::operator=(DataKey &&other) noexcept
{
    if (this != &other) {
        m_bytes = other.m_bytes;
        m_valid = other.m_valid;
        other.clear();
    }
    return *this;
}

DataKey::~DataKey()
{
    clear();
}

DataKey DataKey::generate()
{
    DataKey key;
    if (!SodiumSupport::ensureInitialised())
        return key;
    randombytes_buf(key.m_bytes.data(), key.m_bytes.size());
    key.m_valid = true;
    return key;
}

DataKey DataKey::fromBytes(const unsigned char *bytes, int size)
{
    DataKey key;
    if (bytes == nullptr || size != Size)
        return key;
    std::copy(bytes, bytes + Size, key.m_bytes.begin());
    key.m_valid = true;
    return key;
}

DataKey DataKey::fromBase64(const QString &text)
{
    QByteArray latin1 = text.toLatin1();
    // AbortOnBase64DecodingErrors makes malformed text fail outright instead of decoding part of
    // it. Together with the size check below, anything other than exactly 32 decoded bytes gives a
    // null key.
    auto decoded = QByteArray::fromBase64Encoding(latin1, QByteArray::AbortOnBase64DecodingErrors);
    SodiumSupport::wipe(latin1);
    DataKey key;
    if (decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok && decoded.decoded.size() == Size)
        key = fromBytes(reinterpret_cast<const unsigned char *>(decoded.decoded.constData()), Size);
    SodiumSupport::wipe(decoded.decoded);
    return key;
}

QString DataKey::toBase64() const
{
    if (!m_valid)
        return QString();
    QByteArray raw(reinterpret_cast<const char *>(m_bytes.data()), Size);
    QByteArray encoded = raw.toBase64();
    const QString text = QString::fromLatin1(encoded);
    SodiumSupport::wipe(raw);
    SodiumSupport::wipe(encoded);
    return text;
}

void DataKey::clear()
{
    sodium_memzero(m_bytes.data(), m_bytes.size());
    m_valid = false;
}

bool DataKey::operator==(const DataKey &other) const
{
    // Two null keys compare equal whatever their bytes hold, and a null key never equals a valid
    // one.
    if (m_valid != other.m_valid)
        return false;
    if (!m_valid)
        return true;
    return sodium_memcmp(m_bytes.data(), other.m_bytes.data(), Size) == 0;
}
