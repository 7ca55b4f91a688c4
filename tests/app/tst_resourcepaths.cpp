#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QWebChannel>
#include <QtTest>

// Every resource path that the launcher's code names (":/..." in a string) is in the program,
// built with the product's configuration files: a missing one fails silently at run time (an
// empty icon, an empty page).
class TestResourcePaths : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void namedResourceExists_data();
    void namedResourceExists();
    void scanFindsTheLaunchersOwnResources();

private:
    // Path -> where the code names it (file:line).
    QMap<QString, QString> m_named;
};

void TestResourcePaths::initTestCase()
{
    // The core library is static; the launcher registers its own resources on first use.
    Q_INIT_RESOURCE(launcher_resources);
    // Qt's channel script comes with the QtWebChannel library, loaded here as in the launcher.
    QWebChannel channel;

    const QString sourceRoot = QStringLiteral(LAUNCHER_SOURCE_DIR "/src");
    // A string literal that starts with ":" and names a file (has an extension), e.g.
    // ":/launcher/errorpage.html", or a "qrc:/" address.
    const QRegularExpression literal(QStringLiteral(R"re("(?:qrc)?(:/?[A-Za-z0-9_./-]+\.[A-Za-z0-9]+)")re"));
    QDirIterator files(sourceRoot, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        int lineNumber = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++lineNumber;
            QRegularExpressionMatchIterator matches = literal.globalMatch(line);
            while (matches.hasNext()) {
                const QString resource = matches.next().captured(1);
                m_named.insert(resource, QDir(sourceRoot).relativeFilePath(path) + QLatin1Char(':')
                                             + QString::number(lineNumber));
            }
        }
    }
}

void TestResourcePaths::namedResourceExists_data()
{
    QTest::addColumn<QString>("resource");
    for (auto it = m_named.cbegin(); it != m_named.cend(); ++it)
        QTest::newRow(qPrintable(it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')'))) << it.key();
}

void TestResourcePaths::namedResourceExists()
{
    QFETCH(QString, resource);
    QFile file(resource);
    QVERIFY(file.exists());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.size() > 0);
    if (resource.endsWith(QLatin1String(".png"))) {
        QImageReader image(resource);
        QVERIFY2(image.canRead(), qPrintable(image.errorString()));
        QVERIFY(!image.read().isNull());
    }
}

void TestResourcePaths::scanFindsTheLaunchersOwnResources()
{
    // The scan itself works: it sees the page, the icons and the configuration the code uses.
    for (const char *expected : {":/launcher/errorpage.html", ":/launcher/icons/defaulticon.png",
                                 ":/launcher/icons/view-refresh.png", ":/launcher/icons/go-previous.png",
                                 ":/launcher/icons/go-next.png", ":/ConfigResources/ConfigFiles/GameConfig.xml",
                                 ":/qtwebchannel/qwebchannel.js"})
        QVERIFY2(m_named.contains(QString::fromLatin1(expected)), expected);
}

QTEST_GUILESS_MAIN(TestResourcePaths)
#include "tst_resourcepaths.moc"
