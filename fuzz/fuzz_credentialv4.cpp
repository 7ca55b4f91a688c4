// Fuzz target: the version-4 saved-login readers on arbitrary stored text.
//
// Input: [mode byte][rest]. Bit 0 of the mode picks the reader: CredentialSealV4::open or
// WrappedDataKey::unwrap; bit 1 the form of rest: the stored Base64 text itself, or raw bytes that
// are Base64-encoded first, so that version, header fields and body are all reached. A value that
// opens must have come from the fixed key and password below (the seeds hold such values); then
// rest is sealed and must open to itself. Argon2id runs at most at kCeiling, so that a stored cost
// cannot make a run slow.
#include "credentials/credentialcipher.h"
#include "credentials/credentialsealv4.h"
#include "credentials/datakey.h"
#include "credentials/wrappeddatakey.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

namespace {
void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

const unsigned char kFuzzKeyBytes[DataKey::Size] = {
    0x5a, 0x17, 0xc0, 0xde, 0x9e, 0x3b, 0x4f, 0x21, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
    0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe, 0x0f, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x69, 0x78,
};
const WrappedDataKey::Cost kCeiling { 2, 256 };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const bool quiet = (qInstallMessageHandler(quietMessages), true);
    Q_UNUSED(quiet)
    static const DataKey key = DataKey::fromBytes(kFuzzKeyBytes, DataKey::Size);
    const QString game = QStringLiteral("Fuzz Game");
    const QString user = QStringLiteral("fuzz-user");
    const QString password = QStringLiteral("fuzz password");

    const quint8 mode = data[0];
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QString stored = (mode & 0x02) ? QString::fromLatin1(rest.toBase64()) : QString::fromLatin1(rest);

    CredentialCipher::CipherError error = CredentialCipher::NoError;
    if (mode & 0x01) {
        WrappedDataKey::Cost cost;
        const bool parsed = WrappedDataKey::readCost(stored, &cost);
        const DataKey unwrapped = WrappedDataKey::unwrap(stored, password, &error, kCeiling);
        if (unwrapped.isNull() != (error != CredentialCipher::NoError))
            std::abort();
        if (!unwrapped.isNull() && (unwrapped != key || !parsed))
            std::abort();
    } else {
        const QString opened = CredentialSealV4::open(key, stored, game, user, &error);
        if (error != CredentialCipher::NoError && !opened.isEmpty())
            std::abort();
        if (error == CredentialCipher::NoError && !CredentialSealV4::isVersion4(stored))
            std::abort();
    }

    // Round trip: what the writer writes the reader must read back.
    const QString text = QString::fromUtf8(rest);
    const QString sealed = CredentialSealV4::seal(key, text, game, user);
    if (CredentialSealV4::open(key, sealed, game, user, &error) != text || error != CredentialCipher::NoError)
        std::abort();
    return 0;
}
