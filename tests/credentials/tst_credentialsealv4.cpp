/*
 * Tests version-4 credential sealing. It covers DataKey generation, Base64 and move behaviour,
 * seal/open round trips, the stored byte layout and associated data, and refusal of any altered
 * byte, character, length, login, key or foreign format. It also checks that StoredPassword sends
 * each stored value to its version. Most tests generate a fresh DataKey, seal with
 * CredentialSealV4::seal, decode the Base64 text to inspect or alter bytes, then reopen with open
 * and check both the returned text and the CipherError out-parameter. The anonymous-namespace
 * helpers recompute version-3 key bytes and a stream-cipher XOR reading, so the known-plaintext
 * test can run them against both formats.
 */
#include "credentials/credentialcipher.h"
#include "credentials/credentialsealv4.h"
#include "credentials/credentialkeymanager.h"
#include "credentials/datakey.h"
#include "credentials/storedpassword.h"

#include <QtTest>

class TestCredentialSealV4 : public QObject
{
    Q_OBJECT
private slots:
    void dataKeyGeneratesDistinctKeys();
    void dataKeyBase64RoundTrip();
    void dataKeyRefusesWrongSizes_data();
    void dataKeyRefusesWrongSizes();
    void dataKeyMoveLeavesNull();
    void roundTrip_data();
    void roundTrip();
    void layout();
    void sealingTwiceDiffers();
    void everyByteChangeIsRefused_data();
    void everyByteChangeIsRefused();
    void everyTextChangeIsRefused();
    void lengthChangesAreRefused();
    void otherLoginIsRefused_data();
    void otherLoginIsRefused();
    void otherKeyIsRefused();
    void nullKey();
    void notThisFormat_data();
    void notThisFormat();
    void versionThreeReaderRefusesVersionFour();
    void knownPlaintextAttack_data();
    void knownPlaintextAttack();
    void storedPasswordGoesToItsVersion_data();
    void storedPasswordGoesToItsVersion();
};

namespace {
// Default login names. associatedData binds them into every sealed value, which is why the layout
// test expects their length prefixes 7 and 5.
const QString Game = QStringLiteral("Veltrix");
const QString User = QStringLiteral("alice");

// Converts to Latin-1 and then decodes Base64 without strict checking. Tests that need malformed
// text refused pass that text to open rather than relying on this helper.
QByteArray decode(const QString &text)
{
    return QByteArray::fromBase64(text.toLatin1());
}

QString encode(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// The version-3 attack: with one value's plaintext known (the stored verifier is always
// "ENCRYPTKEY"), E[i] ^ E[i-1] ^ B[i] gives key byte i % 8 for every known body byte B[i], and
// those eight bytes decipher every other value. Body = lead byte, CRC-16 (2 bytes), payload.
QByteArray recoverV3KeyBytes(const QByteArray &stored, const QByteArray &knownPayload)
{
    // Skips the first two stored bytes, leaving the enciphered body E. For example, the 10-byte
    // "ENCRYPTKEY" occupies body indices 3..12, which map to key slots 3,4,5,6,7,0,1,2,3,4, so all
    // eight slots get written.
    const QByteArray e = stored.mid(2);
    QByteArray key(8, '\0');
    for (int j = 0; j < knownPayload.size(); ++j) {
        // The payload starts at body index 3, after the lead byte and the 2-byte CRC, so i - 1 is
        // never below 2.
        const int i = 3 + j;
        // A known payload shorter than five bytes leaves some slots at zero, and those slots would
        // then decipher wrongly.
        key[i % 8] = char(e.at(i) ^ e.at(i - 1) ^ knownPayload.at(j));
    }
    return key;
}

// Applies the same relation in reverse from body index 3 to the end. The result therefore includes
// every trailing byte, and on version-4 input that means the tag too, which is why the caller
// compares only the left part.
QByteArray decipherV3Payload(const QByteArray &stored, const QByteArray &key)
{
    const QByteArray e = stored.mid(2);
    QByteArray payload;
    for (int i = 3; i < e.size(); ++i)
        payload.append(char(e.at(i) ^ e.at(i - 1) ^ key.at(i % 8)));
    return payload;
}

// The same idea against a stream cipher: cipher text XOR known plaintext is the key stream at
// those positions (version 4: the cipher text starts after the version byte and the nonce).
constexpr int V4Body = 1 + CredentialSealV4::NonceSize;

// The output is as long as the shorter input. Combining cipher text plus tag with a known
// plaintext therefore yields exactly the plaintext's length.
QByteArray xorBytes(const QByteArray &a, const QByteArray &b)
{
    QByteArray out(qMin(a.size(), b.size()), '\0');
    for (int i = 0; i < out.size(); ++i)
        out[i] = char(a.at(i) ^ b.at(i));
    return out;
}
} // namespace

// Two generated keys must be non-null and different, a copy must compare equal, and default (null)
// keys equal each other but not a real key.
void TestCredentialSealV4::dataKeyGeneratesDistinctKeys()
{
    const DataKey a = DataKey::generate();
    const DataKey b = DataKey::generate();
    QVERIFY(!a.isNull());
    QVERIFY(!b.isNull());
    QVERIFY(a != b);
    const DataKey copy = a;
    QVERIFY(copy == a);
    QVERIFY(DataKey() == DataKey());
    QVERIFY(DataKey() != a);
}

// toBase64 must carry exactly DataKey::Size raw bytes, the same bytes constData exposes, and
// fromBase64 must restore an equal key.
void TestCredentialSealV4::dataKeyBase64RoundTrip()
{
    const DataKey key = DataKey::generate();
    const QString text = key.toBase64();
    QCOMPARE(decode(text).size(), DataKey::Size);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(key.constData()), DataKey::Size), decode(text));
    QVERIFY(DataKey::fromBase64(text) == key);
}

// The rows sit one byte either side of the accepted size, plus empty and non-Base64 text. Each
// must give a null key rather than a truncated or padded one.
void TestCredentialSealV4::dataKeyRefusesWrongSizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("31 bytes") << encode(QByteArray(31, 'k'));
    QTest::newRow("33 bytes") << encode(QByteArray(33, 'k'));
    QTest::newRow("not Base64") << QStringLiteral("%%%%not base64%%%%");
}

void TestCredentialSealV4::dataKeyRefusesWrongSizes()
{
    QFETCH(QString, text);
    QVERIFY(DataKey::fromBase64(text).isNull());
}

// A move must leave the source null. clear() must null the key and leave all Size bytes of
// constData reading zero.
void TestCredentialSealV4::dataKeyMoveLeavesNull()
{
    DataKey source = DataKey::generate();
    const DataKey copy = source;
    DataKey target = std::move(source);
    QVERIFY(target == copy);
    QVERIFY(source.isNull()); // NOLINT(bugprone-use-after-move): the moved-from state is the point
    target.clear();
    QVERIFY(target.isNull());
    for (int i = 0; i < DataKey::Size; ++i)
        QCOMPARE(int(target.constData()[i]), 0);
}

// The rows cover an empty password, a 10000-character one, multi-byte UTF-8 with a character
// outside the basic plane, quotes with an embedded NUL, and empty or non-ASCII names.
void TestCredentialSealV4::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("user");
    QTest::newRow("empty") << QString() << Game << User;
    QTest::newRow("ascii") << QStringLiteral("hunter2") << Game << User;
    QTest::newRow("long") << QString(10000, QLatin1Char('x')) << Game << User;
    QTest::newRow("non-ascii") << QStringLiteral("Pässwörd ✓ 密码 \U0001F511") << Game << User;
    QTest::newRow("quotes and nul") << QStringLiteral("a\"b'c\\d") + QChar(0) + QStringLiteral("e") << Game << User;
    QTest::newRow("empty names") << QStringLiteral("pw") << QString() << QString();
    QTest::newRow("non-ascii names") << QStringLiteral("pw") << QStringLiteral("Spiel ü") << QStringLiteral("Jörg 李");
}

void TestCredentialSealV4::roundTrip()
{
    QFETCH(QString, password);
    QFETCH(QString, game);
    QFETCH(QString, user);
    const DataKey key = DataKey::generate();
    // Preset to a failure so the check proves seal writes NoError rather than leaving the value
    // untouched. The reset before open does the same.
    CredentialCipher::CipherError error = CredentialCipher::IntegrityFailed;
    const QString sealed = CredentialSealV4::seal(key, password, game, user, &error);
    QCOMPARE(error, CredentialCipher::NoError);
    QVERIFY(CredentialSealV4::isVersion4(sealed));
    error = CredentialCipher::IntegrityFailed;
    QCOMPARE(CredentialSealV4::open(key, sealed, game, user, &error), password);
    QCOMPARE(error, CredentialCipher::NoError);
}

void TestCredentialSealV4::layout()
{
    const DataKey key = DataKey::generate();
    const QString password = QStringLiteral("hunter2");
    const QByteArray bytes = decode(CredentialSealV4::seal(key, password, Game, User));
    // Version byte, nonce, cipher text and tag. "hunter2" is 7 ASCII bytes, so the total is 1 +
    // NonceSize + 7 + TagSize, which shows the cipher text carries no padding.
    QCOMPARE(bytes.size(), 1 + CredentialSealV4::NonceSize + password.size() + CredentialSealV4::TagSize);
    QCOMPARE(bytes.at(0), char(4));
    // The plaintext's bytes must not appear anywhere in the stored value.
    QVERIFY(!bytes.contains(password.toUtf8()));

    // Expected associated data: version byte 4, then each name as a 4-byte big-endian length
    // followed by its bytes. The prefixes keep "ab"/"c" distinct from "a"/"bc", which
    // otherLoginIsRefused relies on.
    QByteArray ad;
    ad.append(char(4));
    ad.append(QByteArray::fromHex("00000007")).append("Veltrix");
    ad.append(QByteArray::fromHex("00000005")).append("alice");
    QCOMPARE(CredentialSealV4::associatedData(Game, User), ad);
}

void TestCredentialSealV4::sealingTwiceDiffers()
{
    const DataKey key = DataKey::generate();
    const QByteArray a = decode(CredentialSealV4::seal(key, QStringLiteral("same"), Game, User));
    const QByteArray b = decode(CredentialSealV4::seal(key, QStringLiteral("same"), Game, User));
    // The nonce at bytes 1..NonceSize must differ between two seals of the same input, and so must
    // the cipher text and tag after it.
    QVERIFY(a.mid(1, CredentialSealV4::NonceSize) != b.mid(1, CredentialSealV4::NonceSize));
    QVERIFY(a.mid(V4Body) != b.mid(V4Body));
}

void TestCredentialSealV4::everyByteChangeIsRefused_data()
{
    QTest::addColumn<quint8>("mask");
    QTest::newRow("low bit") << quint8(0x01);
    QTest::newRow("high bit") << quint8(0x80);
    QTest::newRow("all bits") << quint8(0xFF);
}

void TestCredentialSealV4::everyByteChangeIsRefused()
{
    QFETCH(quint8, mask);
    const DataKey key = DataKey::generate();
    const QString password = QStringLiteral("correct horse");
    const QByteArray bytes = decode(CredentialSealV4::seal(key, password, Game, User));
    // Flips each position in turn. Byte 0 is the version byte, so changing it must give
    // UnknownVersion. Any nonce, cipher-text or tag byte must give IntegrityFailed, so open checks
    // the version before authenticating.
    for (int i = 0; i < bytes.size(); ++i) {
        QByteArray changed = bytes;
        changed[i] = char(changed.at(i) ^ char(mask));
        CredentialCipher::CipherError error = CredentialCipher::NoError;
        const QString opened = CredentialSealV4::open(key, encode(changed), Game, User, &error);
        // The byte index becomes the failure message, showing which position slipped through.
        const QByteArray where = QByteArray::number(i);
        QVERIFY2(opened.isEmpty(), where.constData());
        QVERIFY2(error == (i == 0 ? CredentialCipher::UnknownVersion : CredentialCipher::IntegrityFailed), where.constData());
    }
}

// Any other character at any place of the stored text, including other spellings of the same bytes.
void TestCredentialSealV4::everyTextChangeIsRefused()
{
    const DataKey key = DataKey::generate();
    const QString password = QStringLiteral("pw1");
    const QString sealed = CredentialSealV4::seal(key, password, Game, User);
    // 69 characters: both Base64 alphabets, padding, a space and a dot. Every substitution must
    // fail, so open may not skip stray characters or accept an alternative spelling of the same
    // bytes.
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=-_ .");
    int tried = 0;
    for (int i = 0; i < sealed.size(); ++i) {
        for (const QChar c : alphabet) {
            if (c == sealed.at(i))
                continue;
            QString changed = sealed;
            changed[i] = c;
            CredentialCipher::CipherError error = CredentialCipher::NoError;
            const QString opened = CredentialSealV4::open(key, changed, Game, User, &error);
            QVERIFY2(opened.isEmpty() && error != CredentialCipher::NoError, qPrintable(changed));
            ++tried;
        }
    }
    // Each position tries 69 characters, or 68 when one equals the current character, so more than
    // 60 per position proves the inner loop ran in full.
    QVERIFY(tried > 60 * sealed.size());
}

void TestCredentialSealV4::lengthChangesAreRefused()
{
    const DataKey key = DataKey::generate();
    const QByteArray bytes = decode(CredentialSealV4::seal(key, QStringLiteral("password"), Game, User));
    // Cuts of 1 to size-1 bytes. A short result may fall below MinimumSize and give
    // UnknownVersion, or stay above it and fail the tag, so either code is accepted.
    for (int cut = 1; cut < bytes.size(); ++cut) {
        CredentialCipher::CipherError error = CredentialCipher::NoError;
        QVERIFY(CredentialSealV4::open(key, encode(bytes.left(bytes.size() - cut)), Game, User, &error).isEmpty());
        QVERIFY(error == CredentialCipher::IntegrityFailed || error == CredentialCipher::UnknownVersion);
        // Appended bytes always leave a long enough value, so only IntegrityFailed fits. error is
        // not reset between the two calls.
        QVERIFY(CredentialSealV4::open(key, encode(bytes + QByteArray(cut, 'x')), Game, User, &error).isEmpty());
        QCOMPARE(error, CredentialCipher::IntegrityFailed);
    }
}

// "boundary moved" keeps the joined text "abc" but splits it differently, "names swapped"
// exchanges the fields, and "user case" shows names are compared exactly.
void TestCredentialSealV4::otherLoginIsRefused_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("otherGame");
    QTest::addColumn<QString>("otherUser");
    QTest::newRow("other user") << Game << User << Game << QStringLiteral("bob");
    QTest::newRow("user case") << Game << User << Game << QStringLiteral("Alice");
    QTest::newRow("other game") << Game << User << QStringLiteral("Other Game") << User;
    QTest::newRow("both") << Game << User << QStringLiteral("Other Game") << QStringLiteral("bob");
    QTest::newRow("boundary moved") << QStringLiteral("ab") << QStringLiteral("c") << QStringLiteral("a")
                                    << QStringLiteral("bc");
    QTest::newRow("names swapped") << QStringLiteral("x") << QStringLiteral("y") << QStringLiteral("y")
                                   << QStringLiteral("x");
    QTest::newRow("empty user") << Game << User << Game << QString();
}

void TestCredentialSealV4::otherLoginIsRefused()
{
    QFETCH(QString, game);
    QFETCH(QString, user);
    QFETCH(QString, otherGame);
    QFETCH(QString, otherUser);
    const DataKey key = DataKey::generate();
    // Two logins' values exchanged in the settings file: each is read under the other's names.
    const QString mine = CredentialSealV4::seal(key, QStringLiteral("first"), game, user);
    const QString theirs = CredentialSealV4::seal(key, QStringLiteral("second"), otherGame, otherUser);
    CredentialCipher::CipherError error = CredentialCipher::NoError;
    QCOMPARE(CredentialSealV4::open(key, theirs, game, user, &error), QString());
    QCOMPARE(error, CredentialCipher::IntegrityFailed);
    QCOMPARE(CredentialSealV4::open(key, mine, otherGame, otherUser, &error), QString());
    QCOMPARE(error, CredentialCipher::IntegrityFailed);
    // In their own places both still open.
    QCOMPARE(CredentialSealV4::open(key, mine, game, user, &error), QStringLiteral("first"));
    QCOMPARE(CredentialSealV4::open(key, theirs, otherGame, otherUser, &error), QStringLiteral("second"));
}

void TestCredentialSealV4::otherKeyIsRefused()
{
    const QString sealed = CredentialSealV4::seal(DataKey::generate(), QStringLiteral("pw"), Game, User);
    CredentialCipher::CipherError error = CredentialCipher::NoError;
    QCOMPARE(CredentialSealV4::open(DataKey::generate(), sealed, Game, User, &error), QString());
    QCOMPARE(error, CredentialCipher::IntegrityFailed);
}

// A null DataKey must make seal return an empty string and open refuse a valid value, both
// reporting NoKeySet.
void TestCredentialSealV4::nullKey()
{
    CredentialCipher::CipherError error = CredentialCipher::NoError;
    QCOMPARE(CredentialSealV4::seal(DataKey(), QStringLiteral("pw"), Game, User, &error), QString());
    QCOMPARE(error, CredentialCipher::NoKeySet);
    const QString sealed = CredentialSealV4::seal(DataKey::generate(), QStringLiteral("pw"), Game, User);
    QCOMPARE(CredentialSealV4::open(DataKey(), sealed, Game, User, &error), QString());
    QCOMPARE(error, CredentialCipher::NoKeySet);
}

void TestCredentialSealV4::notThisFormat_data()
{
    QTest::addColumn<QString>("text");
    // A version-3 CredentialCipher with a fixed key produces a real version-3 value for one row.
    CredentialCipher v3;
    v3.setKey(0x0123456789ABCDEFULL);
    // MinimumSize bytes with version byte 4 is the shortest length that passes the size check. Its
    // unpadded form and the copy one byte shorter must both be refused as an unknown format.
    QByteArray shortest(CredentialSealV4::MinimumSize, 'n');
    shortest[0] = 4;
    QTest::newRow("empty") << QString();
    QTest::newRow("not Base64") << QStringLiteral("not base64!");
    QTest::newRow("unpadded") << encode(shortest).remove(QLatin1Char('='));
    // 0xFB bytes encode to groups containing '+' and '/', so the swap really produces '-' and '_'
    // characters that open must refuse.
    QTest::newRow("url alphabet") << encode(QByteArray(1, 4) + QByteArray(60, char(0xFB)))
                                         .replace(QLatin1Char('+'), QLatin1Char('-'))
                                         .replace(QLatin1Char('/'), QLatin1Char('_'));
    QTest::newRow("one byte short") << encode(shortest.left(shortest.size() - 1));
    QTest::newRow("version 3 value") << v3.encryptToString(QStringLiteral("hunter2"));
    QTest::newRow("version 5") << encode(QByteArray(1, 5) + shortest.mid(1));
    // The last character is outside Latin-1.
    QTest::newRow("non-Latin-1") << QStringLiteral("BAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA✓");
}

void TestCredentialSealV4::notThisFormat()
{
    QFETCH(QString, text);
    // isVersion4 must reject each row, and open must report UnknownVersion instead of trying to
    // authenticate.
    QVERIFY(!CredentialSealV4::isVersion4(text));
    CredentialCipher::CipherError error = CredentialCipher::NoError;
    QCOMPARE(CredentialSealV4::open(DataKey::generate(), text, Game, User, &error), QString());
    QCOMPARE(error, CredentialCipher::UnknownVersion);
}

// A version-4 value handed to the version-3 reader must come back empty with UnknownVersion.
void TestCredentialSealV4::versionThreeReaderRefusesVersionFour()
{
    const QString sealed = CredentialSealV4::seal(DataKey::generate(), QStringLiteral("pw"), Game, User);
    CredentialCipher v3;
    v3.setKey(0x0123456789ABCDEFULL);
    QCOMPARE(v3.decryptToString(sealed), QString());
    QCOMPARE(v3.lastError(), CredentialCipher::UnknownVersion);
}

// "ENCRYPTKEY" is the value the helper comment names. The 64-byte row writes every key slot many
// times, and the last row's target is non-ASCII.
void TestCredentialSealV4::knownPlaintextAttack_data()
{
    QTest::addColumn<QString>("known");
    QTest::addColumn<QString>("target");
    QTest::newRow("verifier, then a password") << QStringLiteral("ENCRYPTKEY") << QStringLiteral("hunter2");
    QTest::newRow("same length") << QStringLiteral("ENCRYPTKEY") << QStringLiteral("0123456789");
    QTest::newRow("long known") << QString(64, QLatin1Char('A')) << QStringLiteral("Pässwörd ✓");
}

void TestCredentialSealV4::knownPlaintextAttack()
{
    QFETCH(QString, known);
    QFETCH(QString, target);
    const QByteArray knownBytes = known.toUtf8();
    const QByteArray targetBytes = target.toUtf8();

    // Against version 3 the attack works: the harness below is a real attack.
    CredentialCipher v3;
    v3.setKey(0x5A17C0DE9E3B4F21ULL);
    // With compression off, the version-3 payload is the raw UTF-8 bytes at body offset 3, as both
    // helpers assume.
    v3.setCompressionMode(CredentialCipher::Never);
    const QByteArray v3Known = decode(v3.encryptToString(known));
    const QByteArray v3Target = decode(v3.encryptToString(target));
    const QByteArray v3Key = recoverV3KeyBytes(v3Known, knownBytes);
    // The eight recovered bytes must decipher the other version-3 value exactly.
    QCOMPARE(decipherV3Payload(v3Target, v3Key), targetBytes);

    // Against version 4 neither that rule (aligned so that its payload is the cipher text) nor the stream-cipher reading gives anything.
    const DataKey key = DataKey::generate();
    const QByteArray v4Known = decode(CredentialSealV4::seal(key, known, Game, User));
    // The target is sealed under a different user, as a second login's value would be.
    const QByteArray v4Target = decode(CredentialSealV4::seal(key, target, Game, QStringLiteral("bob")));
    // mid(V4Body - 5) plus the helper's mid(2) and start index 3 puts body index 3 at V4Body, the
    // first cipher-text byte: (V4Body - 5) + 2 + 3 = V4Body.
    const QByteArray chainedKey = recoverV3KeyBytes(v4Known.mid(V4Body - 5), knownBytes);
    QVERIFY(decipherV3Payload(v4Target.mid(V4Body - 5), chainedKey).left(targetBytes.size()) != targetBytes);
    // Cipher text XOR known plaintext, limited by xorBytes to the known length, is the key stream
    // if the format were a plain reused stream.
    const QByteArray stream = xorBytes(v4Known.mid(V4Body), knownBytes);
    QCOMPARE(stream.size(), knownBytes.size());
    // guessed spans the shorter of the target's cipher text plus tag and the stream. It must not
    // match the target's leading bytes.
    const QByteArray guessed = xorBytes(v4Target.mid(V4Body), stream);
    QVERIFY(guessed != targetBytes.left(guessed.size()));
    // Nor can the recovered stream forge a value: flipping the known value's cipher text to
    // another plaintext of the same length is caught by the tag.
    QByteArray forged = v4Known;
    const QByteArray chosen = QByteArray(knownBytes.size(), 'Z');
    // Overwrites the cipher text with stream XOR 'Z' bytes, which a plain stream would decrypt to
    // all 'Z'. The unchanged tag must then fail.
    forged.replace(V4Body, chosen.size(), xorBytes(stream, chosen));
    CredentialCipher::CipherError error = CredentialCipher::NoError;
    QCOMPARE(CredentialSealV4::open(key, encode(forged), Game, User, &error), QString());
    QCOMPARE(error, CredentialCipher::IntegrityFailed);
}

// Rows pair a stored value and user with the version versionOf must pick, and the password and
// error StoredPassword::open must give.
void TestCredentialSealV4::storedPasswordGoesToItsVersion_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("error");

    // Keys fixed for the table: the data key and the 64-bit key of version 3.
    const DataKey dataKey = DataKey::fromBase64(QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="));
    CredentialCipher cipher;
    cipher.setKey(0x0123456789abcdefULL);
    const int v3 = int(StoredPassword::Version::Version3);
    const int v4 = int(StoredPassword::Version::Version4);
    const QString sealed = CredentialSealV4::seal(dataKey, QStringLiteral("pw-4"), Game, User);
    QTest::newRow("version 4") << sealed << User << v4 << "pw-4" << int(CredentialCipher::NoError);
    // The same version-4 value opened under another user is still classed as version 4 but fails
    // integrity.
    QTest::newRow("version 4 of another login") << sealed << "bob" << v4 << "" << int(CredentialCipher::IntegrityFailed);
    QTest::newRow("version 3") << cipher.encryptToString(QStringLiteral("pw-3")) << User << v3 << "pw-3"
                               << int(CredentialCipher::NoError);
    // Any value not recognised as version 4, including undecodable, too short or empty text, is
    // classed as version 3 and then refused with UnknownVersion.
    QTest::newRow("not Base64") << "%%%" << User << v3 << "" << int(CredentialCipher::UnknownVersion);
    QTest::newRow("too short for either") << "AwA=" << User << v3 << "" << int(CredentialCipher::UnknownVersion);
    QTest::newRow("empty") << "" << User << v3 << "" << int(CredentialCipher::UnknownVersion);
}

void TestCredentialSealV4::storedPasswordGoesToItsVersion()
{
    QFETCH(QString, value);
    QFETCH(QString, userName);
    QFETCH(int, version);
    QFETCH(QString, password);
    QFETCH(int, error);

    const DataKey dataKey = DataKey::fromBase64(QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="));
    // Holds the version-3 key. StoredPassword::open takes both kinds of key and uses the one
    // matching the value's version.
    CredentialKeyManager version3Keys;
    version3Keys.setKey(0x0123456789abcdefULL);
    QCOMPARE(int(StoredPassword::versionOf(value)), version);
    CredentialCipher::CipherError actual = CredentialCipher::NoError;
    QCOMPARE(StoredPassword::open(value, dataKey, version3Keys, Game, userName, &actual), password);
    QCOMPARE(int(actual), error);
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCredentialSealV4)
#include "tst_credentialsealv4.moc"
