// The Flash player's files beside the programs of the build tree: exactly the ones the build
// names, copied unchanged from the unpacked Ruffle, and together all that ruffle.js loads.

#include "flashplayer/flashplayerfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList servedFiles()
{
    return FlashPlayerFiles::servedNames();
}

} // namespace

class TestRuffleFiles : public QObject
{
    Q_OBJECT
private slots:
    void namesAreServable();
    void filesAreBesideTheProgram();
    void licencesAreBesideThem();
    void versionIsTheCopysVersion();
    void everythingRuffleLoadsIsServed();
};

void TestRuffleFiles::namesAreServable()
{
    const QStringList files = servedFiles();
    QCOMPARE(files.first(), QStringLiteral("ruffle.js"));
    QCOMPARE(QSet<QString>(files.begin(), files.end()).size(), files.size());
    const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    for (const QString &name : files) {
        QVERIFY2(plain.match(name).hasMatch(), qPrintable(name));
        QVERIFY2(name.endsWith(QLatin1String(".js")) || name.endsWith(QLatin1String(".wasm")), qPrintable(name));
    }
}

void TestRuffleFiles::filesAreBesideTheProgram()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/flashplayer/");
    for (const QString &name : servedFiles()) {
        const QByteArray copy = readFile(folder + name);
        QVERIFY2(!copy.isEmpty(), qPrintable(folder + name));
        QVERIFY2(copy == readFile(QStringLiteral(LAUNCHER_FLASH_PLAYER_SOURCE "/") + name), qPrintable(name));
        if (name.endsWith(QLatin1String(".wasm")))
            QVERIFY2(copy.startsWith(QByteArray("\0asm\1\0\0\0", 8)), qPrintable(name + QStringLiteral(": no WebAssembly module")));
    }
}

void TestRuffleFiles::licencesAreBesideThem()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/flashplayer/");
    QVERIFY(readFile(folder + QStringLiteral("LICENSE_MIT")).contains("Permission is hereby granted"));
    QVERIFY(readFile(folder + QStringLiteral("LICENSE_APACHE")).contains("Apache License"));
}

void TestRuffleFiles::versionIsTheCopysVersion()
{
    QByteArray version = readFile(QStringLiteral(LAUNCHER_FLASH_PLAYER_SOURCE "/VERSION")).trimmed();
    if (version.isEmpty()) {
        const QRegularExpression field(QStringLiteral("\"version\"\\s*:\\s*\"([^\"]+)\""));
        version = field.match(QString::fromUtf8(readFile(QStringLiteral(LAUNCHER_FLASH_PLAYER_SOURCE "/package.json"))))
                      .captured(1)
                      .toUtf8();
    }
    QCOMPARE(version, FlashPlayerFiles::version().toUtf8());
}

void TestRuffleFiles::everythingRuffleLoadsIsServed()
{
    // ruffle.js names its chunks as "core.ruffle." + {id: "hash", ...}[id] + ".js" and the
    // WebAssembly modules by their file names; the two sets together are what is served.
    const QString ruffle = QString::fromUtf8(readFile(QCoreApplication::applicationDirPath() + QStringLiteral("/flashplayer/ruffle.js")));
    QVERIFY(!ruffle.isEmpty());
    const QRegularExpression chunkMap(QStringLiteral("\"core\\.ruffle\\.\"\\s*\\+\\s*\\{([^}]*)\\}"));
    const QRegularExpressionMatch map = chunkMap.match(ruffle);
    QVERIFY2(map.hasMatch(), "ruffle.js names no core.ruffle chunks");
    QSet<QString> loaded;
    QRegularExpressionMatchIterator hashes = QRegularExpression(QStringLiteral("\"([0-9a-f]+)\"")).globalMatch(map.captured(1));
    while (hashes.hasNext())
        loaded.insert(QStringLiteral("core.ruffle.") + hashes.next().captured(1) + QStringLiteral(".js"));
    QRegularExpressionMatchIterator modules = QRegularExpression(QStringLiteral("\\b[0-9a-f]{8,}\\.wasm\\b")).globalMatch(ruffle);
    while (modules.hasNext())
        loaded.insert(modules.next().captured(0));
    QVERIFY(loaded.size() >= 2);

    QStringList served = servedFiles();
    served.removeOne(QStringLiteral("ruffle.js"));
    served.sort();
    QStringList wanted = loaded.values();
    wanted.sort();
    QCOMPARE(served, wanted);
}

QTEST_GUILESS_MAIN(TestRuffleFiles)
#include "tst_rufflefiles.moc"
