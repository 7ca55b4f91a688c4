/*
 * Checks that StartupWarmUp gives the same window icon that QIcon loads from the same file. The
 * row builder writes an .ico holding three PNG-encoded sizes into a temporary folder. The test
 * then compares the number of sizes, the sorted sizes and the pixels of each size against a
 * reference QIcon, and expects a missing file to give a null icon.
 */
#include "app/startupwarmup.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>

namespace {

QByteArray pngOf(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    image.setPixelColor(0, 0, Qt::white); // not a single colour: a swapped or scaled image shows
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// An .ico file whose entries are PNG images, the way icon editors store large icons.
QByteArray icoOf(const QList<QPair<QSize, QColor>> &images)
{
    // Six-byte header: two reserved zero bytes, the type (1 for an icon) and the number of images,
    // all little-endian.
    QByteArray header(6, '\0');
    qToLittleEndian<quint16>(1, header.data() + 2);
    qToLittleEndian<quint16>(quint16(images.size()), header.data() + 4);
    QByteArray directory;
    QByteArray data;
    // Image data starts after the header and one 16-byte directory record per image; three images
    // give 6 + 48 = 54.
    quint32 offset = quint32(6 + 16 * images.size());
    for (const auto &entry : images) {
        const QByteArray png = pngOf(entry.first, entry.second);
        QByteArray record(16, '\0');
        // Each dimension is stored as a single byte, so 256 is written as 0.
        record[0] = char(entry.first.width() % 256);
        record[1] = char(entry.first.height() % 256);
        // One colour plane and 32 bits per pixel, then the PNG's length and its offset from the
        // start of the file.
        qToLittleEndian<quint16>(1, record.data() + 4);
        qToLittleEndian<quint16>(32, record.data() + 6);
        qToLittleEndian<quint32>(quint32(png.size()), record.data() + 8);
        qToLittleEndian<quint32>(offset + quint32(data.size()), record.data() + 12);
        directory += record;
        data += png;
    }
    return header + directory + data;
}

QList<QSize> sorted(QList<QSize> sizes)
{
    // Sorts by width only, which orders these square icon sizes fully.
    std::sort(sizes.begin(), sizes.end(), [](const QSize &a, const QSize &b) { return a.width() < b.width(); });
    return sizes;
}

} // namespace

class TestStartupWarmUp : public QObject
{
    Q_OBJECT
private slots:
    void windowIconIsTheFilesIcon_data();
    void windowIconIsTheFilesIcon();

private:
    QTemporaryDir m_dir;
};

void TestStartupWarmUp::windowIconIsTheFilesIcon_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("expectedSizes");

    QVERIFY(m_dir.isValid());
    const QString threeSizes = m_dir.filePath(QStringLiteral("two.ico"));
    QFile file(threeSizes);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(icoOf({{QSize(16, 16), Qt::red}, {QSize(48, 48), Qt::blue}, {QSize(32, 32), Qt::green}}));
    file.close();

    QTest::newRow("three sizes") << threeSizes << 3;
    // A path fixed at build time; that icon is expected to hold a single size.
    QTest::newRow("the launcher's icon") << QStringLiteral(LAUNCHER_ICON_FILE) << 1;
    QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("missing.ico")) << 0;
}

void TestStartupWarmUp::windowIconIsTheFilesIcon()
{
    QFETCH(QString, path);
    QFETCH(int, expectedSizes);

    StartupWarmUp warmUp(path);
    const QIcon icon = warmUp.windowIcon();
    const QIcon reference(path);

    // A missing file: no image either way (QIcon then keeps the name but has nothing to show).
    QCOMPARE(icon.isNull(), expectedSizes == 0);
    QCOMPARE(icon.availableSizes().size(), expectedSizes);
    // Both lists are sorted first, because the two QIcons may list their sizes in different
    // orders.
    QCOMPARE(sorted(icon.availableSizes()), sorted(reference.availableSizes()));
    for (const QSize &size : icon.availableSizes())
        QCOMPARE(icon.pixmap(size).toImage(), reference.pixmap(size).toImage());
}

QTEST_MAIN(TestStartupWarmUp)
#include "tst_startupwarmup.moc"
