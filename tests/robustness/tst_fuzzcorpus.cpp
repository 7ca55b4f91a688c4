// Replays the checked-in fuzz corpus through the fuzz entry functions, compiled from the
// same sources as the libFuzzer targets (each renamed by a definition in CMakeLists.txt), so that
// every input that once crashed stays a test in the ordinary build.
#include "credentials/credentialcipher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFile>
#include <QtTest>

#include <cstdint>

extern "C" int fuzzCipherOneInput(const uint8_t *data, size_t size);
extern "C" int fuzzCredentialV4OneInput(const uint8_t *data, size_t size);
extern "C" int fuzzGameConfigOneInput(const uint8_t *data, size_t size);
extern "C" int fuzzBrowserConfigOneInput(const uint8_t *data, size_t size);

class FuzzCorpusTest : public QObject
{
    Q_OBJECT

private slots:
    void corpusIsThere_data();
    void corpusIsThere();
    void replay_data();
    void replay();
    void claimedLengthBeyondDeflateIsRejected_data();
    void claimedLengthBeyondDeflateIsRejected();
};

namespace {
const QString CorpusRoot = QStringLiteral(LAUNCHER_SOURCE_DIR "/fuzz/corpus");
}

void FuzzCorpusTest::corpusIsThere_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("cipher") << "cipher";
    QTest::newRow("credentialv4") << "credentialv4";
    QTest::newRow("gameconfig") << "gameconfig";
    QTest::newRow("browserconfig") << "browserconfig";
}

void FuzzCorpusTest::corpusIsThere()
{
    QFETCH(QString, target);
    const QDir dir(CorpusRoot + QLatin1Char('/') + target);
    QVERIFY2(dir.exists(), qPrintable(dir.path()));
    QVERIFY(dir.entryList(QDir::Files).size() >= 5);
}

void FuzzCorpusTest::replay_data()
{
    QTest::addColumn<QString>("path");
    QDirIterator it(CorpusRoot, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    for (const QString &file : qAsConst(files))
        QTest::newRow(qPrintable(QDir(CorpusRoot).relativeFilePath(file))) << file;
}

void FuzzCorpusTest::replay()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray input = file.readAll();
    const auto *data = reinterpret_cast<const uint8_t *>(input.constData());
    // Each entry returns 0 or aborts (a crash, a sanitizer report, a failed round trip).
    QCOMPARE(fuzzCipherOneInput(data, size_t(input.size())), 0);
    QCOMPARE(fuzzCredentialV4OneInput(data, size_t(input.size())), 0);
    QCOMPARE(fuzzGameConfigOneInput(data, size_t(input.size())), 0);
    QCOMPARE(fuzzBrowserConfigOneInput(data, size_t(input.size())), 0);
}

// A compressed value whose length header claims far more than its stream can inflate to: found
// by fuzz_cipher (it made qUncompress reserve about 2 GB per call). It must be turned away at once.
void FuzzCorpusTest::claimedLengthBeyondDeflateIsRejected_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("error");

    const QByteArray emptyStream = QByteArray::fromHex("789c030000000001");  // zlib of nothing
    QTest::newRow("2 GB claimed") << QByteArray::fromHex("7fffff00") << emptyStream
                                  << int(CredentialCipher::IntegrityFailed);
    QTest::newRow("4 GB claimed") << QByteArray::fromHex("ffffffff") << emptyStream
                                  << int(CredentialCipher::IntegrityFailed);
    QTest::newRow("one byte over the bound") << QByteArray::fromHex("00002041") << emptyStream
                                             << int(CredentialCipher::IntegrityFailed);
    QTest::newRow("at the bound, stream too short") << QByteArray::fromHex("00002040") << emptyStream
                                                    << int(CredentialCipher::NoError);
}

void FuzzCorpusTest::claimedLengthBeyondDeflateIsRejected()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, stream);
    QFETCH(int, error);

    const quint64 key = 0x0123456789ABCDEFULL;
    // Enciphered by hand as the stored format says: lead byte, no integrity block, payload.
    const QByteArray body = QByteArray(1, '\x5c') + header + stream;
    QByteArray value;
    value.append(CredentialCipher::Version).append(char(CredentialCipher::CompressedFlag));
    char previous = 0;
    for (int i = 0; i < body.size(); ++i) {
        previous = char(body.at(i) ^ char((key >> (8 * (i % 8))) & 0xFF) ^ previous);
        value.append(previous);
    }

    CredentialCipher cipher;
    cipher.setKey(key);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 20; ++i)
        QVERIFY(cipher.decryptBytes(value).isEmpty());
    QCOMPARE(int(cipher.lastError()), error);
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

QTEST_GUILESS_MAIN(FuzzCorpusTest)
#include "tst_fuzzcorpus.moc"
