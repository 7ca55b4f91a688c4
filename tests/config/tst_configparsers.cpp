/*
 * Table-driven tests feed XML byte arrays to the game and browser configuration parsers through a
 * Qt SAX reader and compare what they collected with expected values. Each game row is compared as
 * a map of every GameConfig field: rows start from the fields of a default-constructed record and
 * override only those they expect to change. Log output is cleared before each row and taken
 * afterwards: a successful parse must log nothing, and a failed one must log exactly one line that
 * starts with the parser-exception prefix. Further tests check that the singleton is built from
 * the compiled-in resources and that those resources equal the product's files byte for byte.
 */
#include "config/browserconfigparser.h"
#include "config/gameconfigparser.h"
#include "config/launcherconfig.h"

#include "logcapture.h"

#include <QBuffer>
#include <QFile>
#include <QtTest>
#include <memory>
#include <QXmlInputSource>
#include <QXmlSimpleReader>

// QXmlSimpleReader and QXmlInputSource are deprecated in Qt 5.15, so the deprecation warnings stay
// off until QT_WARNING_POP at the end of the file.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

namespace {

// The handler has to serve as both the content handler and the error handler; the result is the
// reader's own verdict, which is false when a fatal error stopped the parse.
template<typename Handler>
bool parse(const QByteArray &xml, Handler &handler)
{
    QBuffer buffer;
    buffer.setData(xml);
    QXmlSimpleReader reader;
    reader.setContentHandler(&handler);
    reader.setErrorHandler(&handler);
    QXmlInputSource source(&buffer);
    return reader.parse(&source);
}

// An unreadable or missing file yields an empty array, so the row comparing its contents fails
// instead of the test crashing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Every field of the record, so that each row compares the whole of it.
QVariantMap fieldsOf(const GameConfig &config)
{
    // The IDs are stored as a QVariantList of ints so that they compare equal to lists such as
    // QVariantList{7, 9} in the rows.
    QVariantList ids;
    for (int id : config.testInstanceIds())
        ids.append(id);
    return {
        {QStringLiteral("OrganizationName"), config.organizationName()},
        {QStringLiteral("Copyright"), config.copyright()},
        {QStringLiteral("GameName"), config.gameName()},
        {QStringLiteral("GameURL"), config.gameUrl()},
        {QStringLiteral("Version"), config.version()},
        {QStringLiteral("ProjectId"), config.projectId()},
        {QStringLiteral("DDNA_ENV_KEY_LIVE"), config.ddnaEnvKeyLive()},
        {QStringLiteral("DDNA_ENV_KEY_TEST"), config.ddnaEnvKeyTest()},
        {QStringLiteral("TestInstanceID"), ids},
        {QStringLiteral("DdnaURL"), config.ddnaUrl()},
        {QStringLiteral("Width"), config.screenResolution().width()},
        {QStringLiteral("Height"), config.screenResolution().height()},
        {QStringLiteral("AdminUrls"), config.adminUrls()},
        {QStringLiteral("BetaUrls"), config.betaUrls()},
        {QStringLiteral("WindowLogo"), config.windowLogo()},
    };
}

// The assert catches misspelled keys in debug builds; without it, a wrong key would be added as an
// extra entry, and the row would fail only on an obscure map mismatch.
QVariantMap withFields(const QVariantMap &changes)
{
    QVariantMap fields = fieldsOf(GameConfig());
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        Q_ASSERT(fields.contains(it.key()));
        fields.insert(it.key(), it.value());
    }
    return fields;
}

// These are the values expected from the compiled-in GameConfig.xml; every field not listed must
// keep its default value.
QVariantMap compiledInGameFields()
{
    return withFields({
        {QStringLiteral("OrganizationName"), QStringLiteral("Veltrix GmbH")},
        {QStringLiteral("Copyright"), QStringLiteral("Copyright (C) 2017 - 2026 Veltrix GmbH. All rights reserved.")},
        {QStringLiteral("ProjectId"), 721},
        {QStringLiteral("Version"), QStringLiteral("1.6.9")},
        {QStringLiteral("GameName"), QStringLiteral("Corsairgale")},
        {QStringLiteral("GameURL"), QStringLiteral("https://www.corsairgale.com/")},
        {QStringLiteral("BetaUrls"), QStringList{QStringLiteral("http://www.corsairgale.com/"),
                                                 QStringLiteral("https://dev.corsairgale.veltrix-internal.net/"),
                                                 QStringLiteral("https://qa.corsairgale.veltrix-internal.net/")}},
        {QStringLiteral("Width"), 1024},
        {QStringLiteral("Height"), 768},
    });
}

// These are the switches expected from the compiled-in BrowserConfig.xml, in the order they appear
// in the document.
const QStringList kCompiledInSwitches = {
    QStringLiteral("--ppapi-flash-path=./ZURUD32.dll"), QStringLiteral("--ppapi-flash-version=26.0.0.137"),
    QStringLiteral("--enable-accelerated-2d-canvas"), QStringLiteral("--default-background-color=000000ff"),
    QStringLiteral("--disable-bundled-ppapi-flash")};

// The body is wrapped in the XML declaration and the GameConfig root, using the CRLF line ends
// that the product files have.
QByteArray game(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<GameConfig>\r\n" + body + "\r\n</GameConfig>\r\n";
}

} // namespace

class TestConfigParsers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_log = std::make_unique<LogCapture>(); }
    // QtTest calls init() before every data row, so each row starts with an empty log.
    void init() { m_log->clear(); }

    void gameConfigParser_data();
    void gameConfigParser();
    void browserConfigParser_data();
    void browserConfigParser();
    void compiledInConfiguration();
    void compiledInFilesMatchProductFiles_data();
    void compiledInFilesMatchProductFiles();

private:
    // What the test function logged so far; forgets it.
    QStringList takeMessages();

    std::unique_ptr<LogCapture> m_log;
};

// Used after each parse so that a row's check sees only the lines logged by that row.
QStringList TestConfigParsers::takeMessages()
{
    const QStringList messages = m_log->texts();
    m_log->clear();
    return messages;
}

void TestConfigParsers::gameConfigParser_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QVariantMap>("expected");

    const QString name = QStringLiteral("GameName");
    QTest::newRow("compiled-in file") << readFile(QStringLiteral(":/ConfigResources/ConfigFiles/GameConfig.xml"))
                                      << true << compiledInGameFields();
    // Each piece of character data is trimmed on its own before the pieces are joined: "A "
    // becomes "A" and " B" becomes "B", giving "AB" with the comment dropped; the CDATA row gives
    // "A", "B" and "C", joined as "ABC".
    QTest::newRow("comment inside a value") << game("<GameName>A <!--x--> B</GameName>") << true
                                            << withFields({{name, QStringLiteral("AB")}});
    QTest::newRow("CDATA inside a value") << game("<GameName>A <![CDATA[ B ]]> C</GameName>") << true
                                          << withFields({{name, QStringLiteral("ABC")}});
    QTest::newRow("blanks and line breaks trimmed")
        << game("<GameName>\r\n    Corsair gale \r\n  </GameName>") << true
        << withFields({{name, QStringLiteral("Corsair gale")}});
    // Children can come in any order, and Height may precede Width inside ScreenResolution.
    QTest::newRow("reordered children")
        << game("<ScreenResolution><Height>600</Height><Width>800</Width></ScreenResolution>"
                "<AdminUrls><url>https://admin.example/</url></AdminUrls>"
                "<Version>2.0</Version><GameName>Late</GameName><OrganizationName>Org</OrganizationName>")
        << true
        << withFields({{name, QStringLiteral("Late")}, {QStringLiteral("OrganizationName"), QStringLiteral("Org")},
                       {QStringLiteral("Version"), QStringLiteral("2.0")}, {QStringLiteral("Width"), 800},
                       {QStringLiteral("Height"), 600},
                       {QStringLiteral("AdminUrls"), QStringList{QStringLiteral("https://admin.example/")}}});
    QTest::newRow("all fields")
        << game("<DDNA_ENV_KEY_LIVE>live</DDNA_ENV_KEY_LIVE><DDNA_ENV_KEY_TEST>test</DDNA_ENV_KEY_TEST>"
                "<DdnaURL>https://collect.example/</DdnaURL><ProjectId>42</ProjectId>"
                "<TestInstanceID><ID>7</ID><ID>9</ID></TestInstanceID><WindowLogo>logo.png</WindowLogo>")
        << true
        << withFields({{QStringLiteral("DDNA_ENV_KEY_LIVE"), QStringLiteral("live")},
                       {QStringLiteral("DDNA_ENV_KEY_TEST"), QStringLiteral("test")},
                       {QStringLiteral("DdnaURL"), QStringLiteral("https://collect.example/")},
                       {QStringLiteral("ProjectId"), 42}, {QStringLiteral("TestInstanceID"), QVariantList{7, 9}},
                       {QStringLiteral("WindowLogo"), QStringLiteral("logo.png")}});
    // Width counts only inside ScreenResolution, so the stray value 1 is dropped while Height 768
    // is kept.
    QTest::newRow("Width outside ScreenResolution ignored")
        << game("<Width>1</Width><ScreenResolution><Height>768</Height></ScreenResolution>") << true
        << withFields({{QStringLiteral("Height"), 768}});
    QTest::newRow("ScreenResolution with only Width")
        << game("<ScreenResolution><Width>1280</Width></ScreenResolution>") << true
        << withFields({{QStringLiteral("Width"), 1280}});
    QTest::newRow("BetaUrls then AdminUrls are separate lists")
        << game("<BetaUrls><url>b1</url><url>b2</url></BetaUrls><AdminUrls><url>a1</url></AdminUrls>") << true
        << withFields({{QStringLiteral("BetaUrls"), QStringList{QStringLiteral("b1"), QStringLiteral("b2")}},
                       {QStringLiteral("AdminUrls"), QStringList{QStringLiteral("a1")}}});
    // A second TestInstanceID list appends to the first instead of replacing it, so 1, 2 and 3 all
    // end up in the record.
    QTest::newRow("two TestInstanceID lists accumulate")
        << game("<TestInstanceID><ID>1</ID><ID>2</ID></TestInstanceID><TestInstanceID><ID>3</ID></TestInstanceID>")
        << true << withFields({{QStringLiteral("TestInstanceID"), QVariantList{1, 2, 3}}});
    // Text that is not a plain decimal number gives 0: "abc" and "12px" leave ProjectId and Width
    // equal to the default record, "x" and "0x10" both give 0, and " 7 " gives 7 after trimming.
    QTest::newRow("non-numeric integers read as 0")
        << game("<ProjectId>abc</ProjectId><ScreenResolution><Width>12px</Width><Height> 7 </Height>"
                "</ScreenResolution><TestInstanceID><ID>x</ID><ID>0x10</ID></TestInstanceID>")
        << true << withFields({{QStringLiteral("Height"), 7}, {QStringLiteral("TestInstanceID"), QVariantList{0, 0}}});
    // Element names are case-sensitive, and url counts only inside a URL list.
    QTest::newRow("unknown and wrongly cased elements ignored")
        << game("<Foo>bar</Foo><gamename>lower</gamename><GameName>Right</GameName><url>stray</url>") << true
        << withFields({{name, QStringLiteral("Right")}});
    // WindowLogo is read under any root element, while GameName needs GameConfig as its root.
    QTest::newRow("WindowLogo outside GameConfig is read")
        << QByteArray("<Root><WindowLogo>logo.png</WindowLogo><GameName>ignored</GameName></Root>") << true
        << withFields({{QStringLiteral("WindowLogo"), QStringLiteral("logo.png")}});
    QTest::newRow("misspelled root ignores every field")
        << QByteArray("<GameConfg><GameName>X</GameName><Version>1</Version></GameConfg>") << true << withFields({});
    // The parse fails, but the fields closed before the cut are kept; the unfinished Version text
    // "1." is never stored.
    QTest::newRow("cut off: values before the cut kept")
        << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<GameConfig>\r\n"
                      "<OrganizationName>Org</OrganizationName>\r\n<GameName>Game</GameName>\r\n<Version>1.")
        << false << withFields({{QStringLiteral("OrganizationName"), QStringLiteral("Org")}, {name, QStringLiteral("Game")}});
    // GameName's value is lost because its end tag does not match, and Version, which comes after
    // the error, is never reached.
    QTest::newRow("mismatched tag stops the parse")
        << game("<OrganizationName>Org</OrganizationName><GameName>X</Gamename><Version>3</Version>") << false
        << withFields({{QStringLiteral("OrganizationName"), QStringLiteral("Org")}});
    QTest::newRow("not XML at all") << QByteArray("GameName=Corsairgale") << false << withFields({});
}

void TestConfigParsers::gameConfigParser()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, parsed);
    QFETCH(QVariantMap, expected);

    GameConfigParser handler;
    // The parse result and the collected fields are checked separately, because a failed parse can
    // still leave partial values.
    QCOMPARE(parse(xml, handler), parsed);
    QCOMPARE(fieldsOf(handler.gameConfig()), expected);

    const QStringList messages = takeMessages();
    if (parsed) {
        QCOMPARE(messages, QStringList());
    } else {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(QLatin1String("Parser Exception: Line ")), qPrintable(messages.first()));
    }
}

void TestConfigParsers::browserConfigParser_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("compiled-in file") << readFile(QStringLiteral(":/ConfigResources/ConfigFiles/BrowserConfig.xml"))
                                      << true << kCompiledInSwitches;
    // Parameters follow document order, not required before optional.
    QTest::newRow("optional group before required")
        << QByteArray("<BrowserConfig><optionalCommandlineParameters><Parameter>--o1</Parameter><Parameter>--o2</Parameter>"
                      "</optionalCommandlineParameters><requiredCommandlineParameters><Parameter>--r1</Parameter>"
                      "</requiredCommandlineParameters></BrowserConfig>")
        << true << QStringList{QStringLiteral("--o1"), QStringLiteral("--o2"), QStringLiteral("--r1")};
    QTest::newRow("blanks and line breaks trimmed")
        << QByteArray("<BrowserConfig><requiredCommandlineParameters><Parameter>\r\n   --a=b  \r\n</Parameter>"
                      "</requiredCommandlineParameters></BrowserConfig>")
        << true << QStringList{QStringLiteral("--a=b")};
    // As in the game rows, "--a " and " =b" are trimmed separately and joined as "--a=b".
    QTest::newRow("comment inside a switch")
        << QByteArray("<BrowserConfig><requiredCommandlineParameters><Parameter>--a <!--x--> =b</Parameter>"
                      "</requiredCommandlineParameters></BrowserConfig>")
        << true << QStringList{QStringLiteral("--a=b")};
    QTest::newRow("Parameter outside a group ignored")
        << QByteArray("<BrowserConfig><Parameter>--stray</Parameter><optionalCommandlineParameters>"
                      "<Parameter>--kept</Parameter></optionalCommandlineParameters></BrowserConfig>")
        << true << QStringList{QStringLiteral("--kept")};
    QTest::newRow("group outside BrowserConfig ignored")
        << QByteArray("<Root><requiredCommandlineParameters><Parameter>--x</Parameter></requiredCommandlineParameters></Root>")
        << true << QStringList();
    QTest::newRow("empty groups") << QByteArray("<BrowserConfig><requiredCommandlineParameters/></BrowserConfig>")
                                  << true << QStringList();
    // Unlike the game parser, a failed browser parse leaves no parameters at all, even from groups
    // that were complete before the error.
    QTest::newRow("cut off before the last end tag: empty list")
        << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<BrowserConfig>\r\n<requiredCommandlineParameters>"
                      "<Parameter>--r1</Parameter></requiredCommandlineParameters>\r\n<optionalCommandlineParameters>"
                      "<Parameter>--o1</Parameter></optionalCommandlineParameters>\r\n")
        << false << QStringList();
    QTest::newRow("broken in the middle: empty list")
        << QByteArray("<BrowserConfig><requiredCommandlineParameters><Parameter>--r1</Parameter>"
                      "<Parameter>--r2</Parameter</requiredCommandlineParameters></BrowserConfig>")
        << false << QStringList();
}

void TestConfigParsers::browserConfigParser()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, parsed);
    QFETCH(QStringList, expected);

    BrowserConfigParser handler;
    QCOMPARE(parse(xml, handler), parsed);
    QCOMPARE(handler.parameters(), expected);

    const QStringList messages = takeMessages();
    // A failure must produce exactly one parser-exception line, and a success must produce none.
    QCOMPARE(messages.size(), parsed ? 0 : 1);
    if (!parsed)
        QVERIFY2(messages.first().startsWith(QLatin1String("Parser Exception: Line ")), qPrintable(messages.first()));
}

// No earlier test in this program calls instance(), so the configuration is built here, after
// init() cleared the log, and its construction must log nothing.
void TestConfigParsers::compiledInConfiguration()
{
    LauncherConfig *config = LauncherConfig::instance();
    QVERIFY(config);
    QCOMPARE(LauncherConfig::instance(), config);
    // inherits() checks the class name recorded in the object's meta-object.
    QVERIFY(config->inherits("LauncherConfig"));
    QCOMPARE(fieldsOf(config->gameConfig), compiledInGameFields());
    QCOMPARE(config->browserParameters, kCompiledInSwitches);
    QCOMPARE(takeMessages(), QStringList());
}

void TestConfigParsers::compiledInFilesMatchProductFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    // The byte sizes pin the product files, so editing either file means updating its number here.
    QTest::newRow("GameConfig.xml") << QStringLiteral("GameConfig.xml") << 712;
    QTest::newRow("BrowserConfig.xml") << QStringLiteral("BrowserConfig.xml") << 908;
}

// The tests are built with a copy of the product's files; they must not drift apart.
void TestConfigParsers::compiledInFilesMatchProductFiles()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    // LAUNCHER_SOURCE_DIR has to be defined by the build as a string literal, which is joined to
    // the path at compile time.
    const QByteArray product = readFile(QStringLiteral(LAUNCHER_SOURCE_DIR "/ConfigResources/ConfigFiles/") + name);
    const QByteArray compiledIn = readFile(QStringLiteral(":/ConfigResources/ConfigFiles/") + name);
    QCOMPARE(product.size(), size);
    QCOMPARE(compiledIn, product);
    QVERIFY(product.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"));
    // Equal counts mean every line feed belongs to a CRLF pair, so the file has no bare LF line
    // ends.
    QCOMPARE(product.count("\n"), product.count("\r\n"));
}

QT_WARNING_POP

QTEST_GUILESS_MAIN(TestConfigParsers)
#include "tst_configparsers.moc"
