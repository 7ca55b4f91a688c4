// Fuzz target: CredentialCipher on arbitrary stored values.
//
// Input: [mode byte][rest]. The mode byte picks the compression and protection modes (bits 0-1
// and 2-3) and which form the rest takes (bit 4): as the stored Base64 text itself, or as raw
// cipher bytes that are Base64-encoded first, so that version, flags and body are all reached.
// Then the rest is enciphered with the same modes and must decipher to itself.
#include "credentials/credentialcipher.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

namespace {
void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}
constexpr quint64 kFuzzKey = 0x5A17C0DE9E3B4F21ULL;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const bool quiet = (qInstallMessageHandler(quietMessages), true);
    Q_UNUSED(quiet)

    const quint8 mode = data[0];
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));

    CredentialCipher cipher;
    cipher.setKey(kFuzzKey);
    cipher.setCompressionMode(CredentialCipher::CompressionMode((mode & 0x03) % 3));
    cipher.setProtectionMode(CredentialCipher::ProtectionMode(((mode >> 2) & 0x03) % 3));

    const QString stored = (mode & 0x10) ? QString::fromLatin1(rest.toBase64()) : QString::fromLatin1(rest);
    cipher.decryptToString(stored);

    // Round trip: what the cipher writes it must read back, whatever the modes.
    const QString text = QString::fromUtf8(rest);
    const QString enciphered = cipher.encryptToString(text);
    const QString deciphered = cipher.decryptToString(enciphered);
    if (cipher.lastError() != CredentialCipher::NoError || deciphered != text)
        std::abort();
    return 0;
}
