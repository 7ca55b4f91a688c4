// Checks a staged installation (DESTDIR) of the product launcher against the configuration that is
// compiled into this test, the product's GameConfig.xml: names, desktop entry, metainfo, icons, the
// translation catalogues, which are loaded the way the launcher loads them, and the Flash player's
// files with their notice (or none of them in a build without Flash support).

#include "app/localesetup.h"
#include "config/launcherconfig.h"
#include "flashplayer/flashplayerfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// kStage is the DESTDIR root, and kPrefix adds the install prefix to it, so every path below
// points into the staged tree and not into the running system.
const QString kStage = QStringLiteral(LAUNCHER_INSTALL_STAGE);
const QString kPrefix = kStage + QStringLiteral(LAUNCHER_INSTALL_PREFIX);

// Key=value lines of the [Desktop Entry] group.
QMap<QString, QString> readDesktopEntry(const QString &path)
{
    // An unreadable file gives an empty map; lookups then return empty strings and the comparisons
    // fail instead of crashing.
    QMap<QString, QString> entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    // Holds the last group header seen; lines before the first header or in other groups, such as
    // desktop actions, are skipped.
    QString group;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // In the [Desktop Entry] group a line splits at its first '=', so "Exec=foo --x=1" gives
        // key "Exec" and value "foo --x=1"; localised keys such as "Name[de]" stay separate keys,
        // and a repeated key keeps its last value.
        if (line.startsWith(QLatin1Char('[')))
            group = line;
        else if (group == QLatin1String("[Desktop Entry]") && line.contains(QLatin1Char('=')))
            entry.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return entry;
}

// Element texts and the release version of an AppStream metainfo file.
QMap<QString, QString> readMetainfo(const QString &path)
{
    // Keys are element names and the last element of each name wins, so a later localised <name>
    // replaces an earlier one.
    QMap<QString, QString> values;
    QFile file(path);
    // A file that can't be opened gives an empty map without an "error" key; the caller then fails
    // on the id comparison.
    if (!file.open(QIODevice::ReadOnly))
        return values;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        // Only start tags matter here; readElementText reads through the matching end tag.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        // The release entry holds the version attribute; with several release elements the last
        // one read is kept.
        if (name == QLatin1String("release"))
            values.insert(QStringLiteral("release"), xml.attributes().value(QLatin1String("version")).toString());
        else if (name == QLatin1String("launchable") || name == QLatin1String("binary") || name == QLatin1String("id")
                 || name == QLatin1String("name") || name == QLatin1String("developer_name"))
            values.insert(name, xml.readElementText());
    }
    // On a parse error atEnd() turns true and ends the loop; the message is stored under "error"
    // for the caller to print.
    if (xml.hasError())
        values.insert(QStringLiteral("error"), xml.errorString());
    return values;
}

// The (source, translation) pairs of a Qt Linguist file, by context.
struct Message
{
    // Name of the enclosing <context>, which QCoreApplication::translate takes as its first
    // argument.
    QString context;
    QString source;
    QString translation;
};

// Keeps only messages whose plain translation (no type attribute, so not unfinished or obsolete)
// is non-empty and differs from its source: exactly those whose lookup shows whether a catalogue
// is loaded.
QList<Message> readTsFile(const QString &path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    // Carries across all messages of one <context>; it is cleared at each new <context> start and
    // set by its <name>.
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        // Each <message> start resets the message, so source and translation never leak from the
        // previous one.
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("context"))
                context.clear();
            else if (xml.name() == QLatin1String("name"))
                context = xml.readElementText();
            else if (xml.name() == QLatin1String("message"))
                message = Message{context, QString(), QString()};
            else if (xml.name() == QLatin1String("source"))
                message.source = xml.readElementText();
            else if (xml.name() == QLatin1String("translation")
                     && xml.attributes().value(QLatin1String("type")).isEmpty())
                message.translation = xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // A translation equal to its source would pass even with no catalogue loaded, so it is
            // dropped.
            if (!message.translation.isEmpty() && message.translation != message.source)
                messages.append(message);
        }
    }
    return messages;
}

// Makes the launcher's folder the working directory, as the launcher does, for one scope.
class WorkingDirectory
{
public:
    // The previous directory is saved before the change so the destructor can restore it, even
    // when a failing check returns early; m_ok is false if the folder can't be entered.
    explicit WorkingDirectory(const QString &dir) : m_previous(QDir::currentPath()) { m_ok = QDir::setCurrent(dir); }
    ~WorkingDirectory() { QDir::setCurrent(m_previous); }
    bool ok() const { return m_ok; }

private:
    QString m_previous;
    bool m_ok = false;
};

} // namespace

// QtTest runs the slots in declaration order; initTestCase fills the members the others read, and
// if it fails none of the others runs.
class TestInstalledTree : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void namesFollowTheConfiguration();
    void programIsALinkToTheLauncher();
    void desktopEntryMatchesTheConfiguration();
    void metainfoMatchesTheConfiguration();
    void iconsAreScaledFromTheConfiguredIcon_data();
    void iconsAreScaledFromTheConfiguredIcon();
    void launcherCataloguesTranslate_data();
    void launcherCataloguesTranslate();
    void qtCataloguesTranslate_data();
    void qtCataloguesTranslate();
    void flashPlayerFilesAreInstalled();
    void copyrightCoversTheFlashPlayer();

private:
    GameConfig m_config;
    QString m_desktopFile;
    // The parsed [Desktop Entry] group of the one installed desktop file.
    QMap<QString, QString> m_entry;
    QString m_program;      // games/<name>
    QString m_launcherDir;  // the folder that bin/<name> leads to
};

void TestInstalledTree::initTestCase()
{
    // An empty game name means no configuration was compiled in, and every comparison below would
    // be meaningless.
    m_config = LauncherConfig::instance()->gameConfig;
    QVERIFY(!m_config.gameName().isEmpty());
    const QStringList desktopFiles =
        QDir(kPrefix + QStringLiteral("/share/applications")).entryList({QStringLiteral("*.desktop")}, QDir::Files);
    // Must pass before first() is called; QCOMPARE returns on failure, so an empty list never
    // reaches it.
    QCOMPARE(desktopFiles.size(), 1);
    m_desktopFile = kPrefix + QStringLiteral("/share/applications/") + desktopFiles.first();
    m_entry = readDesktopEntry(m_desktopFile);
    // Exec is taken as a bare program name inside the bindir, so a value with arguments or a path
    // would name a file that doesn't exist.
    m_program = kPrefix + QStringLiteral("/" LAUNCHER_INSTALL_BINDIR "/") + m_entry.value(QStringLiteral("Exec"));
    // canonicalPath follows the link chain to the real launcher's folder; it is empty when the
    // link dangles.
    m_launcherDir = QFileInfo(m_program).canonicalPath();
}

void TestInstalledTree::namesFollowTheConfiguration()
{
    // Program: the game name in lower case, other characters as dashes. Id: <domain>.<first word of
    // the organisation>.<game name without blanks>.
    QString program = m_config.gameName().toLower();
    // E.g. "My Game 2!" becomes "my game 2!", then "my-game-2-", and the trimming below leaves
    // "my-game-2".
    program.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    program.remove(QRegularExpression(QStringLiteral("^-+|-+$")));
    QCOMPARE(m_entry.value(QStringLiteral("Exec")), program);

    // The first alphanumeric run of the organisation name, lower-cased: "Acme Games Ltd." gives
    // "acme"; a name without one gives an empty vendor.
    const QString vendor =
        QRegularExpression(QStringLiteral("[A-Za-z0-9]+")).match(m_config.organizationName()).captured().toLower();
    QString product = m_config.gameName();
    // Case is kept: "My Game 2!" gives "MyGame2".
    product.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    const QString id = QStringLiteral(LAUNCHER_APP_ID_DOMAIN ".") + vendor + QLatin1Char('.') + product;
    QCOMPARE(QFileInfo(m_desktopFile).fileName(), id + QStringLiteral(".desktop"));
}

void TestInstalledTree::programIsALinkToTheLauncher()
{
    const QFileInfo link(m_program);
    // Checked first, so readlink below always applies to a link.
    QVERIFY2(link.isSymLink(), qPrintable(m_program));
    char target[4096];
    // One byte is kept free in the buffer; only the first byte is read, so no terminator is
    // needed.
    const ssize_t length = ::readlink(QFile::encodeName(m_program).constData(), target, sizeof target - 1);
    QVERIFY(length > 0);
    QVERIFY2(target[0] != '/', "the link must be relative to hold under any DESTDIR");
    // Follows every link to the final file; a dangling link gives an empty path and isFile fails.
    const QFileInfo program(link.canonicalFilePath());
    QVERIFY2(program.isFile() && program.isExecutable(), qPrintable(link.canonicalFilePath()));
    QCOMPARE(program.fileName(), link.fileName());
    // The real launcher must sit in a folder under <prefix>/lib/, reached from the bindir only
    // through the link.
    QVERIFY2(program.absolutePath().startsWith(kPrefix + QStringLiteral("/lib/")), qPrintable(program.absolutePath()));
}

void TestInstalledTree::desktopEntryMatchesTheConfiguration()
{
    QCOMPARE(m_entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(m_entry.value(QStringLiteral("Name")), m_config.gameName());
    QVERIFY(m_entry.value(QStringLiteral("Categories")).split(QLatin1Char(';')).contains(QStringLiteral("Game")));
    // completeBaseName cuts only the last suffix, so "org.acme.MyGame2.desktop" gives
    // "org.acme.MyGame2", the application id.
    QCOMPARE(m_entry.value(QStringLiteral("Icon")), QFileInfo(m_desktopFile).completeBaseName());
    // The comment need only contain the organisation name, not equal it.
    QVERIFY(m_entry.value(QStringLiteral("Comment")).contains(m_config.organizationName()));
}

void TestInstalledTree::metainfoMatchesTheConfiguration()
{
    // The metainfo file is found by the same id that namesFollowTheConfiguration checks in the
    // desktop file's name.
    const QString id = QFileInfo(m_desktopFile).completeBaseName();
    const QMap<QString, QString> info = readMetainfo(kPrefix + QStringLiteral("/share/metainfo/") + id + QStringLiteral(".metainfo.xml"));
    QVERIFY2(!info.contains(QStringLiteral("error")), qPrintable(info.value(QStringLiteral("error"))));
    QCOMPARE(info.value(QStringLiteral("id")), id);
    QCOMPARE(info.value(QStringLiteral("name")), m_config.gameName());
    QCOMPARE(info.value(QStringLiteral("developer_name")), m_config.organizationName());
    // The last <release> element read must carry the configured version.
    QCOMPARE(info.value(QStringLiteral("release")), m_config.version());
    QCOMPARE(info.value(QStringLiteral("launchable")), QFileInfo(m_desktopFile).fileName());
    QCOMPARE(info.value(QStringLiteral("binary")), m_entry.value(QStringLiteral("Exec")));
}

void TestInstalledTree::iconsAreScaledFromTheConfiguredIcon_data()
{
    QTest::addColumn<int>("size");
    // One row per installed hicolor size, named like "48x48".
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

void TestInstalledTree::iconsAreScaledFromTheConfiguredIcon()
{
    QFETCH(int, size);
    const QString path = kPrefix + QStringLiteral("/share/icons/hicolor/%1x%1/apps/%2.png")
                                       .arg(size)
                                       .arg(m_entry.value(QStringLiteral("Icon")));
    QImageReader reader(path);
    // format() reads the file's content, not its suffix; a missing or non-PNG file gives an empty
    // format.
    QCOMPARE(reader.format(), QByteArray("png"));
    // Both images are brought to ARGB32 so pixel() gives comparable alpha for each.
    const QImage icon = reader.read().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.size(), QSize(size, size));

    // The same picture as the compiled-in icon: compare both at the smaller size, colour by colour.
    QImage original(QStringLiteral(":/icons_256.ico"));
    // Null if the resource is missing or no ICO reader is available.
    QVERIFY(!original.isNull());
    original = original.convertToFormat(QImage::Format_ARGB32)
                   .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    qint64 difference = 0;
    int opaque = 0;
    // Sums the absolute differences of all four channels over every pixel and counts pixels with
    // any alpha.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb a = icon.pixel(x, y);
            const QRgb b = original.pixel(x, y);
            difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b))
                          + qAbs(qAlpha(a) - qAlpha(b));
            opaque += qAlpha(a) > 0 ? 1 : 0;
        }
    }
    // More than a tenth of the pixels must show: at 16x16 the bound is 256 / 10 = 25, so at least
    // 26 pixels.
    QVERIFY2(opaque > size * size / 10, "an icon that is (almost) all transparent");
    // A mean per channel on the 0 to 255 scale; at 256x256 the summed difference must stay under 8
    // x 4 x 65536 = 2,097,152.
    const double meanDifference = double(difference) / (4.0 * size * size);
    QVERIFY2(meanDifference < 8.0, qPrintable(QString::number(meanDifference)));
}

void TestInstalledTree::launcherCataloguesTranslate_data()
{
    QTest::addColumn<QString>("code");
    const QStringList tsFiles =
        QDir(QStringLiteral(LAUNCHER_SOURCE_DIR "/src/languages")).entryList({QStringLiteral("launcher_*.ts")});
    QVERIFY(!tsFiles.isEmpty());
    for (const QString &ts : tsFiles) {
        // "launcher_" has 9 characters and ".ts" has 3: "launcher_de.ts" gives mid(9, 2) = "de",
        // and "launcher_pt_BR.ts" gives "pt_BR".
        const QString code = ts.mid(9, ts.size() - 12);
        QTest::newRow(qPrintable(code)) << code;
    }
}

void TestInstalledTree::launcherCataloguesTranslate()
{
    QFETCH(QString, code);
    const QList<Message> messages =
        readTsFile(QStringLiteral(LAUNCHER_SOURCE_DIR "/src/languages/launcher_%1.ts").arg(code));
    QVERIFY(!messages.isEmpty());

    // installTranslators runs with the launcher's installed folder as working directory, the
    // folder it has when started.
    const WorkingDirectory cwd(m_launcherDir);
    QVERIFY(cwd.ok());
    const InstalledTranslators translators = installTranslators(code);
    for (const Message &m : messages) {
        // A message missing from the installed catalogue comes back as its source, which
        // readTsFile has made sure differs from the translation.
        QCOMPARE(QCoreApplication::translate(m.context.toUtf8().constData(), m.source.toUtf8().constData()),
                 m.translation);
    }
    // The translators are uninstalled before they are deleted, so the next row runs with only its
    // own language installed.
    QCoreApplication::removeTranslator(translators.qt);
    QCoreApplication::removeTranslator(translators.launcher);
    delete translators.qt;
    delete translators.launcher;
}

void TestInstalledTree::qtCataloguesTranslate_data()
{
    // Same language rows as the launcher catalogues, so each launcher language must bring Qt's
    // catalogue too.
    launcherCataloguesTranslate_data();
}

void TestInstalledTree::qtCataloguesTranslate()
{
    QFETCH(QString, code);
    // Qt's own button texts, from the installed copy, the same as from Qt's catalogue it came from.
    QTranslator reference;
    // The reference comes from the Qt translations folder the build used, not from the staged
    // tree.
    QVERIFY(reference.load(QStringLiteral("qt_") + code, QStringLiteral(LAUNCHER_QT_TRANSLATIONS_DIR)));
    const QString expected = reference.translate("QPlatformTheme", "Cancel");
    QVERIFY(!expected.isEmpty());
    // A language whose Qt catalogue leaves "Cancel" untranslated would make the comparison below
    // prove nothing.
    QVERIFY(expected != QLatin1String("Cancel"));

    const WorkingDirectory cwd(m_launcherDir);
    QVERIFY(cwd.ok());
    const InstalledTranslators translators = installTranslators(code);
    // The text is read first and compared only after cleanup, so a failing comparison leaves no
    // translator installed.
    const QString translated = QCoreApplication::translate("QPlatformTheme", "Cancel");
    QCoreApplication::removeTranslator(translators.qt);
    QCoreApplication::removeTranslator(translators.launcher);
    delete translators.qt;
    delete translators.launcher;
    QCOMPARE(translated, expected);
}

void TestInstalledTree::flashPlayerFilesAreInstalled()
{
    // The folder sits beside the real launcher, not beside the link in the bindir.
    const QString folder = m_launcherDir + QStringLiteral("/flashplayer");
    if (FlashPlayerFiles::isBuiltIn()) {
        // Exactly the served files, each a plain file of mode 0644 with the bytes the build tree's
        // programs use; no licence or source map beside them.
        const QStringList files = FlashPlayerFiles::servedNames();
        QVERIFY(files.contains(QStringLiteral("ruffle.js")));
        // Hidden entries are listed too, so a stray dotfile fails the comparison; both lists are
        // sorted to ignore order.
        QStringList installed = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        installed.sort();
        QStringList expected = files;
        expected.sort();
        QCOMPARE(installed, expected);

        struct stat folderStatus;
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &folderStatus), 0);
        // 07777 keeps setuid, setgid and sticky bits too, so the folder mode must be exactly 0755.
        QCOMPARE(folderStatus.st_mode & 07777, mode_t(0755));
        for (const QString &name : files) {
            const QString path = folder + QLatin1Char('/') + name;
            struct stat status;
            // lstat does not follow links, so a symbolic link fails the S_ISREG check instead of
            // passing as its target.
            QVERIFY2(::lstat(QFile::encodeName(path).constData(), &status) == 0, qPrintable(path));
            QVERIFY2(S_ISREG(status.st_mode), qPrintable(path));
            QCOMPARE(status.st_mode & 07777, mode_t(0644));
            QVERIFY2(status.st_size > 0, qPrintable(path));

            QFile copy(path);
            QFile built(QStringLiteral(LAUNCHER_BINARY_DIR "/bin/flashplayer/") + name);
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QVERIFY2(built.open(QIODevice::ReadOnly), qPrintable(built.fileName()));
            // Compares against the same file in the build tree's flashplayer folder.
            QVERIFY2(copy.readAll() == built.readAll(), qPrintable(path));
        }
    } else {
        // Without Flash support the folder must not exist at all, not merely be empty.
        QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
    }
}

void TestInstalledTree::copyrightCoversTheFlashPlayer()
{
    // The file is in share/doc/<program>/, the program name being the desktop entry's Exec value.
    QFile file(kPrefix + QStringLiteral("/share/doc/") + m_entry.value(QStringLiteral("Exec")) + QStringLiteral("/copyright"));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    const QString copyright = QString::fromUtf8(file.readAll());
    QVERIFY(copyright.contains(m_config.gameName()));
    if (FlashPlayerFiles::isBuiltIn()) {
        // The notice must name the player with the version the build packs.
        QVERIFY(copyright.contains(QStringLiteral("Ruffle ") + FlashPlayerFiles::version()));
        QVERIFY(copyright.contains(QStringLiteral("https://github.com/ruffle-rs/ruffle")));
        QVERIFY(copyright.contains(QStringLiteral("/flashplayer/")));
        QVERIFY(copyright.contains(QStringLiteral("/usr/share/common-licenses/Apache-2.0")));
        // The MIT licence word for word (with its copyright line), whatever the lines' indentation.
        QFile mit(QStringLiteral(LAUNCHER_BINARY_DIR "/bin/flashplayer/LICENSE_MIT"));
        QVERIFY(mit.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList mitLines = QString::fromUtf8(mit.readAll()).split(QLatin1Char('\n'));
        QVERIFY(mitLines.first().startsWith(QLatin1String("Copyright")));
        QStringList copyrightLines = copyright.split(QLatin1Char('\n'));
        for (QString &line : copyrightLines)
            line = line.trimmed();
        int at = copyrightLines.indexOf(mitLines.first().trimmed());
        QVERIFY2(at >= 0, qPrintable(mitLines.first()));
        // Each non-blank licence line, trimmed, must occur at or after the previous match, so the
        // notice may put other lines between them but not reorder them; blank lines are skipped.
        for (const QString &line : mitLines) {
            if (line.trimmed().isEmpty())
                continue;
            while (at < copyrightLines.size() && copyrightLines.at(at) != line.trimmed())
                ++at;
            QVERIFY2(at < copyrightLines.size(), qPrintable(QStringLiteral("not in order: ") + line));
        }
    } else {
        // Without Flash support the notice must not name the player anywhere.
        QVERIFY(!copyright.contains(QStringLiteral("Ruffle")));
    }
}

QTEST_GUILESS_MAIN(TestInstalledTree)
#include "tst_installedtree.moc"
