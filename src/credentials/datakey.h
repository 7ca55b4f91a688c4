#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// The 256-bit key that enciphers every saved password (version 4). It never leaves this object
// except through toBase64(), for the operating system's credential store or the settings file,
// and it is overwritten when the object is dropped. Comparison runs in constant time.
class DataKey
{
public:
    static constexpr int Size = 32;

    DataKey() = default; // null: no key
    DataKey(const DataKey &other) = default;
    DataKey(DataKey &&other) noexcept;
    DataKey &operator=(const DataKey &other);
    DataKey &operator=(DataKey &&other) noexcept;
    ~DataKey();

    // A fresh key from the system's random generator; null only if libsodium cannot start.
    static DataKey generate();
    // From exactly Size raw bytes; anything else gives a null key.
    static DataKey fromBytes(const unsigned char *bytes, int size);
    static DataKey fromBase64(const QString &text);

    bool isNull() const { return !m_valid; }
    const unsigned char *constData() const { return m_bytes.data(); }
    // Callers wipe the returned text (SodiumSupport::wipe) once it is stored.
    QString toBase64() const;
    void clear();

    bool operator==(const DataKey &other) const;
    bool operator!=(const DataKey &other) const { return !(*this == other); }

private:
    std::array<unsigned char, Size> m_bytes {};
    bool m_valid = false;
};
