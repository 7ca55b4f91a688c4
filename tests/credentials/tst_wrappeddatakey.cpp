/*
 * These tests cover WrappedDataKey, which seals a DataKey under a password and writes the result
 * as Base64 text with its Argon2id cost in a header. As the layout test reads it, the text decodes
 * to 98 bytes: byte 0 is 4, byte 1 is 2, big-endian opsLimit at offset 2, big-endian memLimitKiB
 * at 6, a 16-byte salt at 10, a 24-byte nonce at 26, and the sealed key from 50 onward. A wrong
 * password or a changed salt, nonce or sealed key fails with IntegrityFailed. Text in any other
 * format, or with a cost outside the bounds, fails with UnknownVersion before Argon2id runs. Every
 * test except defaultCost uses the small TestCost.
 */
#include "credentials/credentialcipher.h"
#include "credentials/credentialsealv4.h"
#include "credentials/datakey.h"
#include "credentials/wrappeddatakey.h"

#include <QElapsedTimer>
#include <QtEndian>
#include <QtTest>

using Cost = WrappedDataKey::Cost;
// This registration lets Cost be used as a QTest data column through addColumn<Cost> and QFETCH.
Q_DECLARE_METATYPE(WrappedDataKey::Cost)

class TestWrappedDataKey : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void layout();
    void wrappingTwiceDiffers();
    void wrongPasswordIsRefused_data();
    void wrongPasswordIsRefused();
    void composedAndDecomposedPasswordsAgree();
    void everyByteChangeIsRefused();
    void everyTextChangeIsRefused();
    void raisedCostStillUnwraps_data();
    void raisedCostStillUnwraps();
    void costAboveCeilingIsRefusedUnread();
    void ceilingIsAFewDefaultUnlocks();
    void outOfRangeCostIsRefusedAtOnce_data();
    void outOfRangeCostIsRefusedAtOnce();
    void wrapRefusesCostOutsideBounds_data();
    void wrapRefusesCostOutsideBounds();
    void nullKeyIsNotWrapped();
    void notThisFormat_data();
    void notThisFormat();
    void newPasswordRewrapsWithoutTouchingValues();
    void defaultCost();
};

namespace {
// Cheap enough to run Argon2id a few hundred times per test.
const Cost TestCost { 1, 64 };

// decode gives the raw bytes, so tests can read or change them at the layout's offsets. encode
// turns changed bytes back into text for unwrap.
QByteArray decode(const QString &text)
{
    return QByteArray::fromBase64(text.toLatin1());
}

QString encode(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}
} // namespace

void TestWrappedDataKey::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    // An empty password must still wrap and unwrap.
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << QStringLiteral("Correct Horse 7");
    QTest::newRow("long") << QString(5000, QLatin1Char('p'));
    QTest::newRow("non-ascii") << QStringLiteral("Pässwörd ✓ 密码 \U0001F511");
    QTest::newRow("spaces only") << QStringLiteral("   ");
}

void TestWrappedDataKey::roundTrip()
{
    QFETCH(QString, password);
    const DataKey key = DataKey::generate();
    // The error starts at a failure value, so that a later NoError proves wrap actually set it.
    // The same applies before unwrap below.
    CredentialCipher::CipherError error = CredentialCipher::IntegrityFailed;
    const QString wrapped = WrappedDataKey::wrap(key, password, TestCost, &error);
    QCOMPARE(error, CredentialCipher::NoError);
    QVERIFY(WrappedDataKey::isVersion4(wrapped));
    error = CredentialCipher::IntegrityFailed;
    const DataKey unwrapped = WrappedDataKey::unwrap(wrapped, password, &error);
    QCOMPARE(error, CredentialCipher::NoError);
    QVERIFY(unwrapped == key);
}

void TestWrappedDataKey::layout()
{
    const DataKey key = DataKey::generate();
    const Cost cost { 2, 4096 };
    const QString wrapped = WrappedDataKey::wrap(key, QStringLiteral("pw"), cost);
    const QByteArray bytes = decode(wrapped);
    // 10 header bytes, a 16-byte salt, a 24-byte nonce and a 48-byte sealed key make 98 bytes. In
    // Base64 that is 33 groups of four, or 132 characters, with one '=' because 98 = 32 × 3 + 2.
    QCOMPARE(bytes.size(), 98);
    QCOMPARE(wrapped.size(), 132);
    QCOMPARE(bytes.at(0), char(4));
    QCOMPARE(bytes.at(1), char(2));
    QCOMPARE(qFromBigEndian<quint32>(bytes.constData() + 2), cost.opsLimit);
    QCOMPARE(qFromBigEndian<quint32>(bytes.constData() + 6), cost.memLimitKiB);
    Cost read;
    QVERIFY(WrappedDataKey::readCost(wrapped, &read));
    QVERIFY(read == cost);
    // The data key itself is nowhere in the text.
    QVERIFY(!bytes.contains(QByteArray(reinterpret_cast<const char *>(key.constData()), 8)));
}

void TestWrappedDataKey::wrappingTwiceDiffers()
{
    const DataKey key = DataKey::generate();
    const QByteArray a = decode(WrappedDataKey::wrap(key, QStringLiteral("pw"), TestCost));
    const QByteArray b = decode(WrappedDataKey::wrap(key, QStringLiteral("pw"), TestCost));
    // Every wrap draws a fresh salt and nonce, so two wraps of the same key under the same
    // password share neither of them, nor the sealed part.
    QVERIFY(a.mid(10, 16) != b.mid(10, 16)); // salt
    QVERIFY(a.mid(26, 24) != b.mid(26, 24)); // nonce
    QVERIFY(a.mid(50) != b.mid(50));
}

void TestWrappedDataKey::wrongPasswordIsRefused_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("attempt");
    QTest::newRow("other") << QStringLiteral("Correct Horse 7") << QStringLiteral("Battery Staple");
    QTest::newRow("case") << QStringLiteral("Correct Horse 7") << QStringLiteral("correct horse 7");
    QTest::newRow("trailing space") << QStringLiteral("Correct Horse 7") << QStringLiteral("Correct Horse 7 ");
    QTest::newRow("empty attempt") << QStringLiteral("Correct Horse 7") << QString();
    QTest::newRow("set empty, tried some") << QString() << QStringLiteral("x");
    // The passwords differ in one accent only.
    QTest::newRow("one accent") << QStringLiteral("Pässwörd") << QStringLiteral("Passwörd");
}

void TestWrappedDataKey::wrongPasswordIsRefused()
{
    QFETCH(QString, password);
    QFETCH(QString, attempt);
    const QString wrapped = WrappedDataKey::wrap(DataKey::generate(), password, TestCost);
    CredentialCipher::CipherError error = CredentialCipher::NoError;
    // A failed unwrap returns a null DataKey.
    QVERIFY(WrappedDataKey::unwrap(wrapped, attempt, &error).isNull());
    QCOMPARE(error, CredentialCipher::IntegrityFailed);
}

void TestWrappedDataKey::composedAndDecomposedPasswordsAgree()
{
    // The two strings differ in their code units, yet each unlocks what the other wrapped. The
    // test passes only if both forms derive the same key.
    const QString composed = QStringLiteral("P\u00e4ssw\u00f6rd");
    const QString decomposed = QStringLiteral("Pa\u0308ssw\u006f\u0308rd");
    QVERIFY(composed != decomposed);
    const DataKey key = DataKey::generate();
    QVERIFY(WrappedDataKey::unwrap(WrappedDataKey::wrap(key, composed, TestCost), decomposed) == key);
    QVERIFY(WrappedDataKey::unwrap(WrappedDataKey::wrap(key, decomposed, TestCost), composed) == key);
}

void TestWrappedDataKey::everyByteChangeIsRefused()
{
    const DataKey key = DataKey::generate();
    const QString password = QStringLiteral("pw");
    const QByteArray bytes = decode(WrappedDataKey::wrap(key, password, TestCost));
    // Against a ceiling of {4, 1024}, most changed cost bytes are refused without a run. For
    // example, opsLimit 1 with its low byte flipped by 0x80 becomes 129, which is over 4. A memory
    // of 64 flipped by 0x01 becomes 65, which is within the ceiling, so Argon2id runs with the
    // wrong cost and the integrity check fails.
    const Cost ceiling { 4, 1024 };
    // Each byte is changed by its lowest bit, by its highest bit, and by all eight bits.
    for (const quint8 mask : { quint8(0x01), quint8(0x80), quint8(0xFF) }) {
        for (int i = 0; i < bytes.size(); ++i) {
            QByteArray changed = bytes;
            changed[i] = char(changed.at(i) ^ char(mask));
            CredentialCipher::CipherError error = CredentialCipher::NoError;
            const DataKey unwrapped = WrappedDataKey::unwrap(encode(changed), password, &error, ceiling);
            const QByteArray where = "byte " + QByteArray::number(i) + " mask " + QByteArray::number(mask);
            QVERIFY2(unwrapped.isNull(), where.constData());
            QVERIFY2(error == CredentialCipher::IntegrityFailed || error == CredentialCipher::UnknownVersion,
                     where.constData());
            // Version, algorithm and the salt, nonce and sealed key are plainly refused; only a
            // changed cost may instead be out of bounds.
            if (i < 2)
                QVERIFY2(error == CredentialCipher::UnknownVersion, where.constData());
            // Bytes from offset 10 onward are the salt, the nonce and the sealed key. A change
            // there leaves the header readable, so only the integrity check can refuse it.
            if (i >= 10)
                QVERIFY2(error == CredentialCipher::IntegrityFailed, where.constData());
        }
    }
}

void TestWrappedDataKey::everyTextChangeIsRefused()
{
    const DataKey key = DataKey::generate();
    const QString wrapped = WrappedDataKey::wrap(key, QStringLiteral("pw"), TestCost);
    // Each character is replaced in turn by every other one from this set, which includes padding
    // and a character outside standard Base64. The result may be unreadable or may decode to
    // different bytes, so any error except NoError is accepted.
    const QString others = QStringLiteral("AQgz+/=_");
    for (int i = 0; i < wrapped.size(); ++i) {
        for (const QChar c : others) {
            if (c == wrapped.at(i))
                continue;
            QString changed = wrapped;
            changed[i] = c;
            CredentialCipher::CipherError error = CredentialCipher::NoError;
            QVERIFY2(WrappedDataKey::unwrap(changed, QStringLiteral("pw"), &error, Cost { 4, 1024 }).isNull(),
                     qPrintable(changed));
            QVERIFY(error != CredentialCipher::NoError);
        }
    }
}

void TestWrappedDataKey::raisedCostStillUnwraps_data()
{
    // Every row is a cost at or above the minimum, so unwrap must take the cost from the header.
    QTest::addColumn<Cost>("cost");
    QTest::newRow("minimum") << WrappedDataKey::minimumCost();
    QTest::newRow("more passes") << Cost { 6, 64 };
    QTest::newRow("more memory") << Cost { 1, 32 * 1024 };
    QTest::newRow("both") << Cost { 2, 16 * 1024 };
}

// The reader takes the cost from the text, not from the current default.
void TestWrappedDataKey::raisedCostStillUnwraps()
{
    QFETCH(Cost, cost);
    const DataKey key = DataKey::generate();
    const QString wrapped = WrappedDataKey::wrap(key, QStringLiteral("pw"), cost);
    Cost read;
    QVERIFY(WrappedDataKey::readCost(wrapped, &read));
    QVERIFY(read == cost);
    // Without a ceiling argument, unwrap uses the default ceiling, which these costs stay below.
    QVERIFY(WrappedDataKey::unwrap(wrapped, QStringLiteral("pw")) == key);
}

void TestWrappedDataKey::costAboveCeilingIsRefusedUnread()
{
    const DataKey key = DataKey::generate();
    const QString wrapped = WrappedDataKey::wrap(key, QStringLiteral("pw"), Cost { 2, 2048 });
    CredentialCipher::CipherError error = CredentialCipher::NoError;
    // The ceiling limits passes and memory separately. {1, 2048} refuses the two passes, {2, 1024}
    // refuses the 2048 KiB, and a ceiling equal to the stored cost is accepted.
    QVERIFY(WrappedDataKey::unwrap(wrapped, QStringLiteral("pw"), &error, Cost { 1, 2048 }).isNull());
    QCOMPARE(error, CredentialCipher::UnknownVersion);
    QVERIFY(WrappedDataKey::unwrap(wrapped, QStringLiteral("pw"), &error, Cost { 2, 1024 }).isNull());
    QCOMPARE(error, CredentialCipher::UnknownVersion);
    QVERIFY(WrappedDataKey::unwrap(wrapped, QStringLiteral("pw"), &error, Cost { 2, 2048 }) == key);
    QCOMPARE(error, CredentialCipher::NoError);

    // A header raised to gigabytes by damage is refused by the default ceiling before Argon2 runs.
    QByteArray bytes = decode(wrapped);
    // This overwrites memLimitKiB at offset 6 and leaves the salt, nonce and sealed key untouched.
    qToBigEndian<quint32>(0x7FFFFFFF, bytes.data() + 6);
    QVERIFY(WrappedDataKey::unwrap(encode(bytes), QStringLiteral("pw"), &error).isNull());
    QCOMPARE(error, CredentialCipher::UnknownVersion);
}

// A stored cost is accepted up to twice the default passes over four times its memory: room to
// raise the default, while an edited header costs a few unlocks' time and memory, not a gigabyte.
void TestWrappedDataKey::ceilingIsAFewDefaultUnlocks()
{
    const Cost ceiling = WrappedDataKey::maximumCost();
    const Cost standard = WrappedDataKey::defaultCost();
    QVERIFY(ceiling.opsLimit > standard.opsLimit);
    QVERIFY(ceiling.memLimitKiB > standard.memLimitKiB);
    QVERIFY(ceiling.opsLimit <= 2 * standard.opsLimit);
    QVERIFY(ceiling.memLimitKiB <= 4 * standard.memLimitKiB);
}

void TestWrappedDataKey::outOfRangeCostIsRefusedAtOnce_data()
{
    QTest::addColumn<Cost>("stored");
    const Cost ceiling = WrappedDataKey::maximumCost();
    // The rows are the far larger cost named in the first row, one step past the ceiling in passes
    // or in memory, the largest 32-bit memory, and zero passes.
    QTest::newRow("earlier ceiling, 32 passes over 1 GiB") << Cost { 32, 1024 * 1024 };
    QTest::newRow("one pass above") << Cost { ceiling.opsLimit + 1, ceiling.memLimitKiB };
    QTest::newRow("1 KiB above") << Cost { ceiling.opsLimit, ceiling.memLimitKiB + 1 };
    QTest::newRow("4 GiB") << Cost { 1, 0xFFFFFFFFu };
    QTest::newRow("no passes") << Cost { 0, 64 };
}

// Damaged, not a wrong password, and told before any Argon2id runs.
void TestWrappedDataKey::outOfRangeCostIsRefusedAtOnce()
{
    QFETCH(Cost, stored);
    const DataKey key = DataKey::generate();
    QByteArray bytes = decode(WrappedDataKey::wrap(key, QStringLiteral("pw"), TestCost));
    qToBigEndian<quint32>(stored.opsLimit, bytes.data() + 2);
    qToBigEndian<quint32>(stored.memLimitKiB, bytes.data() + 6);
    const QString text = encode(bytes);
    // The header still reads as version 4, yet isReadable refuses it, so the two checks differ
    // only in whether the cost is within bounds.
    QVERIFY(WrappedDataKey::isVersion4(text));
    QVERIFY(!WrappedDataKey::isReadable(text));
    QElapsedTimer clock;
    clock.start();
    CredentialCipher::CipherError error = CredentialCipher::NoError;
    QVERIFY(WrappedDataKey::unwrap(text, QStringLiteral("pw"), &error).isNull());
    QCOMPARE(error, CredentialCipher::UnknownVersion);
    // A refusal under 100 ms shows that no Argon2id ran at the stored cost.
    QVERIFY2(clock.elapsed() < 100, qPrintable(QString::number(clock.elapsed())));
}

void TestWrappedDataKey::wrapRefusesCostOutsideBounds_data()
{
    QTest::addColumn<Cost>("cost");
    QTest::newRow("no passes") << Cost { 0, 64 };
    // 4 KiB is refused while TestCost's 64 KiB is accepted, so the lower memory bound lies between
    // them.
    QTest::newRow("below 8 KiB") << Cost { 1, 4 };
    QTest::newRow("too many passes") << Cost { WrappedDataKey::maximumCost().opsLimit + 1, 64 };
    QTest::newRow("too much memory") << Cost { 1, WrappedDataKey::maximumCost().memLimitKiB + 1 };
}

void TestWrappedDataKey::wrapRefusesCostOutsideBounds()
{
    QFETCH(Cost, cost);
    CredentialCipher::CipherError error = CredentialCipher::NoError;
    // A refused cost gives an empty string and UnknownVersion, and nothing is sealed.
    QCOMPARE(WrappedDataKey::wrap(DataKey::generate(), QStringLiteral("pw"), cost, &error), QString());
    QCOMPARE(error, CredentialCipher::UnknownVersion);
}

void TestWrappedDataKey::nullKeyIsNotWrapped()
{
    CredentialCipher::CipherError error = CredentialCipher::NoError;
    // A default-constructed DataKey is null, so wrap refuses it with NoKeySet.
    QCOMPARE(WrappedDataKey::wrap(DataKey(), QStringLiteral("pw"), TestCost, &error), QString());
    QCOMPARE(error, CredentialCipher::NoKeySet);
}

void TestWrappedDataKey::notThisFormat_data()
{
    QTest::addColumn<QString>("text");
    const QByteArray good = decode(WrappedDataKey::wrap(DataKey::generate(), QStringLiteral("pw"), TestCost));
    CredentialCipher v3;
    v3.setKey(0x0123456789ABCDEFULL);
    QTest::newRow("empty") << QString();
    QTest::newRow("not Base64") << QStringLiteral("not base64!");
    // One byte short or one byte long of the 98-byte layout must be refused even though the rest
    // is intact.
    QTest::newRow("one byte short") << encode(good.left(97));
    QTest::newRow("one byte long") << encode(good + 'x');
    // These rows change only the version byte or only the algorithm byte of a good wrap.
    QTest::newRow("version 3") << encode(QByteArray(1, 3) + good.mid(1));
    QTest::newRow("other algorithm") << encode(good.left(1) + QByteArray(1, 1) + good.mid(2));
    // Without its one '=' the text is refused, so the padding is required.
    QTest::newRow("unpadded") << encode(good).remove(QLatin1Char('='));
    QTest::newRow("version 3 verifier") << v3.encryptToString(QStringLiteral("ENCRYPTKEY"));
    // A version 4 value sealed by CredentialSealV4 is another format and must not pass as a
    // wrapped key.
    QTest::newRow("sealed value") << CredentialSealV4::seal(DataKey::generate(), QStringLiteral("pw"),
                                                            QStringLiteral("g"), QStringLiteral("u"));
}

void TestWrappedDataKey::notThisFormat()
{
    QFETCH(QString, text);
    QVERIFY(!WrappedDataKey::isVersion4(text));
    // readCost is called with a null out-pointer here, and it must still return false for every
    // row.
    QVERIFY(!WrappedDataKey::readCost(text, nullptr));
    CredentialCipher::CipherError error = CredentialCipher::NoError;
    QVERIFY(WrappedDataKey::unwrap(text, QStringLiteral("pw"), &error).isNull());
    QCOMPARE(error, CredentialCipher::UnknownVersion);
}

// The format can wrap one key anew under another password without touching the values (the store
// itself makes a new key when the primary password changes).
void TestWrappedDataKey::newPasswordRewrapsWithoutTouchingValues()
{
    const DataKey key = DataKey::generate();
    const QString value = CredentialSealV4::seal(key, QStringLiteral("game password"), QStringLiteral("g"),
                                                 QStringLiteral("u"));
    // The same key is unwrapped with "old" and wrapped again under "new". The sealed value is
    // never resealed.
    const QString before = WrappedDataKey::wrap(key, QStringLiteral("old"), TestCost);
    const DataKey unlocked = WrappedDataKey::unwrap(before, QStringLiteral("old"));
    QVERIFY(!unlocked.isNull());
    const QString after = WrappedDataKey::wrap(unlocked, QStringLiteral("new"), TestCost);

    CredentialCipher::CipherError error = CredentialCipher::NoError;
    // After the rewrap, "old" fails the integrity check, while the key opened with "new" still
    // opens the value sealed before.
    QVERIFY(WrappedDataKey::unwrap(after, QStringLiteral("old"), &error).isNull());
    QCOMPARE(error, CredentialCipher::IntegrityFailed);
    const DataKey reopened = WrappedDataKey::unwrap(after, QStringLiteral("new"));
    QCOMPARE(CredentialSealV4::open(reopened, value, QStringLiteral("g"), QStringLiteral("u")),
             QStringLiteral("game password"));
}

// The one test at the shipped cost: at least 64 MiB per guess, and it still round-trips.
void TestWrappedDataKey::defaultCost()
{
    const Cost cost = WrappedDataKey::defaultCost();
    // The shipped default must ask for at least 64 MiB and two passes for each guess.
    QVERIFY(cost.memLimitKiB >= 64u * 1024u);
    QVERIFY(cost.opsLimit >= 2u);
    const DataKey key = DataKey::generate();
    // Called without a cost, wrap uses defaultCost, as the cost read back from the header shows.
    const QString wrapped = WrappedDataKey::wrap(key, QStringLiteral("Correct Horse 7"));
    Cost read;
    QVERIFY(WrappedDataKey::readCost(wrapped, &read));
    QVERIFY(read == cost);
    QVERIFY(WrappedDataKey::unwrap(wrapped, QStringLiteral("Correct Horse 7")) == key);
    CredentialCipher::CipherError error = CredentialCipher::NoError;
    QVERIFY(WrappedDataKey::unwrap(wrapped, QStringLiteral("Correct Horse 8"), &error).isNull());
    QCOMPARE(error, CredentialCipher::IntegrityFailed);
}

QTEST_GUILESS_MAIN(TestWrappedDataKey)
#include "tst_wrappeddatakey.moc"
