/*
 * Checks the version-3 credential cipher against its own output and against vectors from an
 * independent Python generator. It covers round trips in every compression and protection mode,
 * the byte layout, how lastError behaves on bad or short input, and the password-derived key.
 * Output starts with the version byte 0x03 and a flags byte; the golden rows show bit 0x01 marks
 * compression, 0x02 a checksum and 0x04 a hash. A body follows, starting with a lead byte. Each
 * body byte is XORed with key byte i % 8, taken from the low end, and with the previous cipher
 * byte. Each test builds its own cipher, so no state carries between tests.
 */
#include "credentials/credentialcipher.h"
#include "credentials/credentialkeymanager.h"

#include <QCryptographicHash>
#include <QtTest>

class TestCredentialCipher : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void storeModeLayout();
    void neverNoneLayout();
    void autoCompressesOnlyWhenShorter();
    void leadByteChainsThroughEveryByte();
    void tamperedBodyFailsIntegrity_data();
    void tamperedBodyFailsIntegrity();
    void wrongKeyFailsIntegrity();
    void wrongVersion();
    void shortInputKeepsLastError();
    void noKeySet();
    void keyZeroIsASetKey();
    void goldenVectors_data();
    void goldenVectors();
    void passwordKeyMatchesGolden();
};

namespace {
// Sets the key first, then both modes; the modes only shape what is written, since readers take
// the layout from each value's flags byte (see roundTrip).
CredentialCipher cipherWith(quint64 key, CredentialCipher::CompressionMode c, CredentialCipher::ProtectionMode p)
{
    CredentialCipher cipher;
    cipher.setKey(key);
    cipher.setCompressionMode(c);
    cipher.setProtectionMode(p);
    return cipher;
}

// The body of a cipher text deciphered with the chaining rule, for looking at the layout.
QByteArray decipherBody(const QByteArray &cipherText, quint64 key)
{
    // The version and flags bytes are not enciphered, so they are skipped and index i counts from
    // the lead byte; with key 42 (0x2A) only positions where i % 8 == 0 get 0x2A, all others XOR
    // with 0 and the previous byte alone.
    QByteArray body = cipherText.mid(2);
    char previous = 0;
    for (int i = 0; i < body.size(); ++i) {
        const char c = body.at(i);
        // previous keeps the cipher byte, not the deciphered one, starting from 0, so one changed
        // cipher byte alters two plain bytes: its own and the next.
        body[i] = char(c ^ char((key >> (8 * (i % 8))) & 0xFF) ^ previous);
        previous = c;
    }
    return body;
}
} // namespace

// 3 × 3 × 3 = 27 rows; the int columns are cast straight to the enums, so each name array only
// labels the values 0 to 2.
void TestCredentialCipher::roundTrip_data()
{
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("protection");
    QTest::addColumn<QString>("text");
    // An empty text, a short ASCII one, and a long one with non-ASCII characters that exercises
    // UTF-8 and a larger payload.
    const QString texts[] = {QString(), QStringLiteral("hunter2"),
                             QStringLiteral("Pässwörd ✓ ") + QString(300, QLatin1Char('x'))};
    const char *textNames[] = {"empty", "short", "long unicode"};
    const char *compressionNames[] = {"auto", "always", "never"};
    const char *protectionNames[] = {"none", "checksum", "hash"};
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 3; ++p)
            for (int t = 0; t < 3; ++t)
                QTest::addRow("%s+%s %s", compressionNames[c], protectionNames[p], textNames[t]) << c << p << texts[t];
}

void TestCredentialCipher::roundTrip()
{
    QFETCH(int, compression);
    QFETCH(int, protection);
    QFETCH(QString, text);
    CredentialCipher cipher = cipherWith(0x1122334455667788ULL, CredentialCipher::CompressionMode(compression),
                                         CredentialCipher::ProtectionMode(protection));
    const QString stored = cipher.encryptToString(text);
    QCOMPARE(cipher.lastError(), CredentialCipher::NoError);
    // Even the empty text yields a non-empty string, since the header and lead byte are always
    // written.
    QVERIFY(!stored.isEmpty());
    // The reader is set to Never and None on purpose: decryption must follow the flags byte in the
    // data, not the reader's own modes.
    CredentialCipher reader = cipherWith(0x1122334455667788ULL, CredentialCipher::Never, CredentialCipher::None);
    QCOMPARE(reader.decryptToString(stored), text);
    QCOMPARE(reader.lastError(), CredentialCipher::NoError);
}

// With Always and Hash the body is the lead byte, the 20-byte SHA-1 of the compressed payload,
// then qCompress(plain, 9), so the size is 2 + 1 + 20 + compressed size and the digest covers
// compressed bytes, not plain text.
void TestCredentialCipher::storeModeLayout()
{
    const QByteArray plain = QByteArrayLiteral("correct horse battery staple");
    CredentialCipher cipher = cipherWith(42, CredentialCipher::Always, CredentialCipher::Hash);
    const QByteArray out = cipher.encryptBytes(plain);
    const QByteArray compressed = qCompress(plain, 9);
    QCOMPARE(out.at(0), char(0x03));
    QCOMPARE(out.at(1), char(0x05));
    QCOMPARE(out.size(), 2 + 1 + 20 + compressed.size());
    const QByteArray body = decipherBody(out, 42);
    QCOMPARE(body.mid(1, 20), QCryptographicHash::hash(compressed, QCryptographicHash::Sha1));
    QCOMPARE(qUncompress(body.mid(21)), plain);
}

// Never and None add only the lead byte: 2 + 1 + 3 = 6 bytes for "abc", and 6 bytes encode to 8
// base64 characters without padding.
void TestCredentialCipher::neverNoneLayout()
{
    CredentialCipher cipher = cipherWith(7, CredentialCipher::Never, CredentialCipher::None);
    const QByteArray out = cipher.encryptBytes(QByteArrayLiteral("abc"));
    QCOMPARE(out.size(), 6);
    QCOMPARE(out.at(0), char(0x03));
    QCOMPARE(out.at(1), char(0x00));
    QCOMPARE(decipherBody(out, 7).mid(1), QByteArrayLiteral("abc"));
    QCOMPARE(cipher.encryptToString(QStringLiteral("abc")).size(), 8);
}

// Under Auto a 2-byte input stays uncompressed (bit 0x01 clear), while 500 equal bytes shrink well
// below their size and set it.
void TestCredentialCipher::autoCompressesOnlyWhenShorter()
{
    CredentialCipher cipher = cipherWith(7, CredentialCipher::Auto, CredentialCipher::None);
    QCOMPARE(quint8(cipher.encryptBytes("ab").at(1)) & 0x01, 0);
    QCOMPARE(quint8(cipher.encryptBytes(QByteArray(500, 'a')).at(1)) & 0x01, 1);
}

// The lead byte changes from call to call, so the loop re-encrypts up to 50 times until it
// differs. Since cipher byte i is plain ^ key ^ cipher byte i-1, a different lead byte makes every
// later byte differ too, which the second loop checks from index 2.
void TestCredentialCipher::leadByteChainsThroughEveryByte()
{
    CredentialCipher cipher = cipherWith(99, CredentialCipher::Never, CredentialCipher::None);
    QByteArray first = cipher.encryptBytes("same text");
    QByteArray second;
    for (int i = 0; i < 50 && (second.isEmpty() || second.at(2) == first.at(2)); ++i)
        second = cipher.encryptBytes("same text");
    QVERIFY2(second.at(2) != first.at(2), "no two lead bytes differed in 50 encryptions");
    for (int i = 2; i < first.size(); ++i)
        QVERIFY2(first.at(i) != second.at(i), qPrintable(QStringLiteral("byte %1 equal").arg(i)));
}

// Offsets index the whole output: 2 is the lead byte, whose flip also garbles the first digest
// byte; 10 lies inside the SHA-1 (body index 8); -1 is the last payload byte.
void TestCredentialCipher::tamperedBodyFailsIntegrity_data()
{
    QTest::addColumn<int>("protection");
    QTest::addColumn<int>("offset");
    QTest::newRow("hash, lead byte") << int(CredentialCipher::Hash) << 2;
    QTest::newRow("hash, digest") << int(CredentialCipher::Hash) << 10;
    QTest::newRow("hash, last payload byte") << int(CredentialCipher::Hash) << -1;
    QTest::newRow("checksum, last payload byte") << int(CredentialCipher::Checksum) << -1;
}

void TestCredentialCipher::tamperedBodyFailsIntegrity()
{
    QFETCH(int, protection);
    QFETCH(int, offset);
    CredentialCipher cipher = cipherWith(5, CredentialCipher::Always, CredentialCipher::ProtectionMode(protection));
    QByteArray out = cipher.encryptBytes("secret value");
    const int at = offset < 0 ? out.size() + offset : offset;
    out[at] = char(out.at(at) ^ 0x01);
    // A single flipped bit must give an empty result and IntegrityFailed, never altered text.
    QVERIFY(cipher.decryptBytes(out).isEmpty());
    QCOMPARE(cipher.lastError(), CredentialCipher::IntegrityFailed);
}

// 1000 and 1001 differ only in their lowest byte, so only body positions 0, 8, 16 and so on
// decipher differently, and the hash still catches it.
void TestCredentialCipher::wrongKeyFailsIntegrity()
{
    CredentialCipher writer = cipherWith(1000, CredentialCipher::Always, CredentialCipher::Hash);
    CredentialCipher reader = cipherWith(1001, CredentialCipher::Always, CredentialCipher::Hash);
    QVERIFY(reader.decryptToString(writer.encryptToString(QStringLiteral("secret"))).isEmpty());
    QCOMPARE(reader.lastError(), CredentialCipher::IntegrityFailed);
}

// Only the version byte changes, to 0x02; the result is a warning and UnknownVersion rather than
// IntegrityFailed.
void TestCredentialCipher::wrongVersion()
{
    CredentialCipher cipher = cipherWith(5, CredentialCipher::Never, CredentialCipher::Hash);
    QByteArray out = cipher.encryptBytes("text");
    out[0] = 0x02;
    QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
    QVERIFY(cipher.decryptBytes(out).isEmpty());
    QCOMPARE(cipher.lastError(), CredentialCipher::UnknownVersion);
}

// An empty string on a fresh cipher is not an error. After version 7 sets UnknownVersion, inputs
// of 0, 1 and 2 bytes return empty and leave that error as it was instead of resetting it.
void TestCredentialCipher::shortInputKeepsLastError()
{
    CredentialCipher fresh = cipherWith(5, CredentialCipher::Always, CredentialCipher::Hash);
    QVERIFY(fresh.decryptToString(QString()).isEmpty());
    QCOMPARE(fresh.lastError(), CredentialCipher::NoError);

    CredentialCipher cipher = cipherWith(5, CredentialCipher::Always, CredentialCipher::Hash);
    QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
    cipher.decryptBytes(QByteArray("\x07\x00\x00\x00", 4));
    QCOMPARE(cipher.lastError(), CredentialCipher::UnknownVersion);
    for (const QByteArray &input : {QByteArray(), QByteArray("\x03"), QByteArray("\x03\x04")}) {
        QVERIFY(cipher.decryptBytes(input).isEmpty());
        QCOMPARE(cipher.lastError(), CredentialCipher::UnknownVersion);
    }
}

// Without a key both directions warn and fail with NoKeySet, decryption even when the version byte
// is valid.
void TestCredentialCipher::noKeySet()
{
    CredentialCipher cipher;
    QTest::ignoreMessage(QtWarningMsg, "No key set.");
    QVERIFY(cipher.encryptBytes("x").isEmpty());
    QCOMPARE(cipher.lastError(), CredentialCipher::NoKeySet);
    QTest::ignoreMessage(QtWarningMsg, "No key set.");
    QVERIFY(cipher.decryptBytes(QByteArray("\x03\x00\x00\x00", 4)).isEmpty());
    QCOMPARE(cipher.lastError(), CredentialCipher::NoKeySet);
}

// setKey(0) still counts as having a key: hasKey is true and a round trip with Always and Hash
// succeeds.
void TestCredentialCipher::keyZeroIsASetKey()
{
    CredentialCipher cipher = cipherWith(0, CredentialCipher::Always, CredentialCipher::Hash);
    QVERIFY(cipher.hasKey());
    const QString stored = cipher.encryptToString(QStringLiteral("zero"));
    QCOMPARE(cipher.lastError(), CredentialCipher::NoError);
    QCOMPARE(cipher.decryptToString(stored), QStringLiteral("zero"));
    QCOMPARE(cipher.lastError(), CredentialCipher::NoError);
}

// The int column is the flags byte each vector must carry, checked before decrypting so a wrong
// row fails clearly.
void TestCredentialCipher::goldenVectors_data()
{
    // Made by tests/credentials/golden/make_vectors.py (Python standard library only, written from
    // the format description, not from this code): key 0x0123456789ABCDEF, lead byte 0x5C.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("flags");
    QTest::newRow("always+hash") << QStringLiteral(
        "AwWzm6BE/mFiehgLH8LapaXK1A45V6LnxMUxhPV3KNFW77iJ0u0oeV/71smehTZnYeVN837co/zGxCtIcvDW") << 0x05;
    QTest::newRow("never+checksum") << QStringLiteral("AwKzvxrDZ4bWpDwyL9TXsrPDWfskyMusr0w/YepSB3E=") << 0x02;
    QTest::newRow("never+none") << QStringLiteral("AwCzLkZrf0kd34Y59l8aLngWjSXqQQahHoxDvyac") << 0x00;
    QTest::newRow("always+checksum") << QStringLiteral(
        "AwOzeEDJruvTqp9Zyv88wVqnuMPKVzXVNOf0q9RJC8uv3RTyQdKs6slmGN40") << 0x03;
}

void TestCredentialCipher::goldenVectors()
{
    QFETCH(QString, stored);
    QFETCH(int, flags);
    QCOMPARE(int(QByteArray::fromBase64(stored.toLatin1()).at(1)), flags);
    // The reader's own Auto and Checksum differ from most rows, so passing shows each vector's
    // flags byte decides the layout.
    CredentialCipher cipher = cipherWith(0x0123456789ABCDEFULL, CredentialCipher::Auto, CredentialCipher::Checksum);
    QCOMPARE(cipher.decryptToString(stored), QStringLiteral("Pässwörd \"quoted\" ✓ 123"));
    QCOMPARE(cipher.lastError(), CredentialCipher::NoError);
    // The generator fixed the lead byte, so deciphering the body's first byte checks the lowest
    // key byte and the chain start against it.
    QCOMPARE(decipherBody(QByteArray::fromBase64(stored.toLatin1()), 0x0123456789ABCDEFULL).at(0), char(0x5C));
}

// Ties passwordKey to the generator's derivation, then opens a value the generator sealed under
// that derived key.
void TestCredentialCipher::passwordKeyMatchesGolden()
{
    // make_vectors.py: first 8 bytes of SHA-256 of the UTF-8 password, big-endian.
    bool ok = false;
    QCOMPARE(CredentialKeyManager::passwordKey(QStringLiteral("Correct Horse 7"), &ok), 0x90F5C7C94080B18DULL);
    QVERIFY(ok);
    CredentialCipher cipher;
    cipher.setKey(0x90F5C7C94080B18DULL);
    QCOMPARE(cipher.decryptToString(QStringLiteral(
                 "AwUqE2zvwKpTKFLdFgBGFEJJ6N33lvo9yFjfFkx/Q/cMFpcuX2kt7hubnC6h")),
             QStringLiteral("ENCRYPTKEY"));
    QCOMPARE(cipher.lastError(), CredentialCipher::NoError);
}

QTEST_GUILESS_MAIN(TestCredentialCipher)
#include "tst_credentialcipher.moc"
