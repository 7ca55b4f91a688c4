/*
 * Tests start-up helpers: reading a user id and an instance from the installer's file name,
 * writing the identity, a timestamp and a one-time reset mark into QSettings, making the settings
 * file and web profile folders private on Unix, building a capped argument vector, and applying a
 * configured window size. A TestSettings object made once in initTestCase provides the store that
 * the tests' plain QSettings objects read and write. init clears that store before every test
 * function and row, so no test sees values left by another.
 */
#include "app/argumentvector.h"
#include "app/startup.h"
#include "config/screenresolution.h"
#include "webengine/webenginedefaults.h"

#include "testsettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest>

#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

Q_DECLARE_METATYPE(ScreenResolution)

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs before each test function and each data row, not only once.
    void init() { m_settings->clear(); }

    void identityFromInstallerPath_data();
    void identityFromInstallerPath();
    void userIdentityIsWrittenOnEveryStart_data();
    void userIdentityIsWrittenOnEveryStart();
    void executionTimestampIsWritten();
    void credentialResetMarkIsWrittenOnce();
    void settingsStayPrivateThroughWrites_data();
    void settingsStayPrivateThroughWrites();
    void webProfileFoldersArePrivate_data();
    void webProfileFoldersArePrivate();
    void argumentVector_data();
    void argumentVector();
    void argumentSlotsStayValid();
    void screenResolution_data();
    void screenResolution();
    void restoringAMaximizedWindowGivesTheConfiguredSize();

private:
    std::unique_ptr<TestSettings> m_settings;
};

void TestStartup::initTestCase()
{
    // The organization and application names also fix the folder names that the permission tests
    // check.
    m_settings = std::make_unique<TestSettings>(QStringLiteral("Veltrix GmbH"), QStringLiteral("Corsairgale"));
}

void TestStartup::identityFromInstallerPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("instance");

    // The rows show the rule: in the part after the last '/', split on '.', with at least three
    // parts needed. The instance is the third part from the end, and the user id is the second
    // from the end, cut at its first blank. Example: "Setup.12.345678 (1).exe" gives the parts
    // Setup, 12, "345678 (1)", exe, so the instance is 12 and the user id is 345678.
    QTest::newRow("instance and user") << "C:/Downloads/Setup.12.345678.exe" << "345678" << "12";
    QTest::newRow("second download") << "C:/Downloads/Setup.12.345678 (1).exe" << "345678" << "12";
    QTest::newRow("dot in a folder name") << "C:/my.games/Setup.exe" << "" << "";
    QTest::newRow("dot in a folder and a blank") << "C:/my.games/Setup 2.exe" << "" << "";
    QTest::newRow("one dot") << "C:/x/Setup.exe" << "" << "";
    QTest::newRow("no dot") << "Setup" << "" << "";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("more parts take the last ones") << "C:/Setup.1.2.3.exe" << "3" << "2";
    QTest::newRow("empty parts kept") << "Setup..exe" << "" << "Setup";
    // The user part " 345678" is cut at its first blank, which is its first character, leaving it
    // empty.
    QTest::newRow("leading blank in user part") << "Setup.12. 345678.exe" << "" << "12";
    // The backslash is not a separator, so the whole string counts as the file name and splits
    // into C:\my, games\Setup and exe.
    QTest::newRow("backslash is not tested") << "C:\\my.games\\Setup.exe" << "games\\Setup" << "C:\\my";
    QTest::newRow("letters are kept as they are") << "Setup.ab.c-d.exe" << "c-d" << "ab";
}

void TestStartup::identityFromInstallerPath()
{
    QFETCH(QString, path);
    QFETCH(QString, userId);
    QFETCH(QString, instance);
    // The leading :: picks the free function rather than this test slot of the same name.
    const InstallerIdentity identity = ::identityFromInstallerPath(path);
    QCOMPARE(identity.userId, userId);
    QCOMPARE(identity.instance, instance);
}

void TestStartup::userIdentityIsWrittenOnEveryStart_data()
{
    QTest::addColumn<QVariant>("installerFilePath");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("instance");

    QTest::newRow("no installer path") << QVariant() << "" << "";
    QTest::newRow("installer path") << QVariant(QStringLiteral("C:/Downloads/Setup.12.345678.exe")) << "345678" << "12";
    QTest::newRow("unusable installer path") << QVariant(QStringLiteral("C:/my.games/Setup.exe")) << "" << "";
}

void TestStartup::userIdentityIsWrittenOnEveryStart()
{
    QFETCH(QVariant, installerFilePath);
    QFETCH(QString, userId);
    QFETCH(QString, instance);
    {
        QSettings settings;
        // Left over from an earlier start: must be overwritten.
        settings.setValue(QStringLiteral("userId"), QStringLiteral("stale"));
        settings.setValue(QStringLiteral("instance"), QStringLiteral("stale"));
        if (installerFilePath.isValid())
            settings.setValue(QStringLiteral("installerFilePath"), installerFilePath);
    }
    {
        QSettings settings;
        writeUserIdentity(settings);
    }
    QSettings settings;
    QVERIFY(settings.contains(QStringLiteral("userId")));
    QVERIFY(settings.contains(QStringLiteral("instance")));
    QCOMPARE(settings.value(QStringLiteral("userId")).toString(), userId);
    QCOMPARE(settings.value(QStringLiteral("instance")).toString(), instance);
    // The installer path is neither removed nor added by the write.
    QCOMPARE(settings.contains(QStringLiteral("installerFilePath")), installerFilePath.isValid());
}

void TestStartup::executionTimestampIsWritten()
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    {
        QSettings settings;
        writeExecutionTimestamp(settings);
    }
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    // Each QSettings is synced when it is destroyed at the closing brace. This checks that the key
    // reaches the file on disk under exactly this spelling.
    QVERIFY(m_settings->rawContents().contains("ExecutionTimestamp="));
    const qint64 written = QSettings().value(QStringLiteral("ExecutionTimestamp")).toLongLong();
    // The written value is in milliseconds since the epoch and must fall between the two readings
    // taken around the call.
    QVERIFY(written >= before);
    QVERIFY(written <= after);
}

void TestStartup::credentialResetMarkIsWrittenOnce()
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    {
        QSettings settings;
        // True on the first start: no mark existed, so it writes the current time and reports that
        // a reset is due.
        QVERIFY(markCredentialReset(settings));
    }
    const qint64 first = QSettings().value(QStringLiteral("resetpasswordmanagerinfo")).toLongLong();
    QVERIFY(first >= before);
    QVERIFY(first <= QDateTime::currentMSecsSinceEpoch());

    // Second start: the mark stays as it was and no reset is due.
    QTest::qWait(5);
    {
        QSettings settings;
        QVERIFY(!markCredentialReset(settings));
    }
    // The 5 ms pause before the second call means a rewritten mark would almost surely differ from
    // first, so equality shows the mark was kept.
    QCOMPARE(QSettings().value(QStringLiteral("resetpasswordmanagerinfo")).toLongLong(), first);
}

#ifdef Q_OS_UNIX
namespace {
// Permission bits of path itself (a link is not followed); -1 when there is nothing.
int modeOf(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

bool makeFolder(const QString &path, int mode)
{
    // chmod after mkpath gives exactly mode, whatever the umask.
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

bool makeFile(const QString &path, const QByteArray &contents, int mode)
{
    QFile file(path);
    // Truncate replaces any earlier contents; a failed open or a short write both give false.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        return false;
    file.close();
    // Sets the mode after writing, so the file ends up with exactly mode whatever the umask was
    // when it was created.
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// The usual umask of a desktop session, under which files come out readable by everyone.
class UsualUmask
{
public:
    // umask returns the previous mask; the destructor puts it back, so later tests run under the
    // original mask.
    UsualUmask() : m_previous(::umask(022)) {}
    ~UsualUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};
} // namespace
#endif

void TestStartup::settingsStayPrivateThroughWrites_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<QByteArray>("earlierContents");

    // -1: not there yet.
    QTest::newRow("first start") << -1 << -1 << QByteArray();
    // Columns: the modes of the settings folder and file before the start (-1 when absent), and
    // the file's earlier contents.
    QTest::newRow("earlier launcher's loose folder and file") << 0755 << 0644 << QByteArray("[General]\nuserId=ann\n");
    QTest::newRow("loose folder without a file") << 0755 << -1 << QByteArray();
    QTest::newRow("group-readable file") << 0700 << 0640 << QByteArray("[General]\nuserId=ann\n");
    QTest::newRow("private already") << 0700 << 0600 << QByteArray("[General]\nuserId=ann\n");
}

void TestStartup::settingsStayPrivateThroughWrites()
{
#ifndef Q_OS_UNIX
    QSKIP("File modes are a Unix matter; the registry needs nothing");
#else
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(QByteArray, earlierContents);
    // Under this mask, a file newly written by QSettings would come out 0644 unless the settings
    // code tightens it.
    const UsualUmask umask;

    // The shared settings root, where other programs keep their own files beside this
    // application's folder.
    const QString root = m_settings->dir();
    const QString file = m_settings->fileName();
    const QString folder = QFileInfo(file).absolutePath();
    QCOMPARE(QFileInfo(folder).fileName(), QStringLiteral("Veltrix GmbH"));
    // Clears this application's organization folder so each row builds its own starting state.
    QVERIFY(QDir(folder).removeRecursively());
    // What other programs keep beside it must stay as it is.
    QVERIFY(makeFolder(root, 0755));
    QVERIFY(makeFile(root + QStringLiteral("/other.conf"), "[General]\n", 0644));
    QVERIFY(makeFolder(root + QStringLiteral("/Other Maker"), 0755));
    if (folderMode >= 0) {
        QVERIFY(makeFolder(folder, folderMode));
        QVERIFY(makeFile(folder + QStringLiteral("/Other Game.conf"), "[General]\n", 0644));
    }
    if (fileMode >= 0)
        QVERIFY(makeFile(file, earlierContents, fileMode));

    // Expected to bring the folder to 0700 and the file to 0600 even on the first start, when
    // neither exists yet.
    QVERIFY(protectSettingsFile());
    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(modeOf(file), 0600);

    // Every sync replaces the file with a new one (QSaveFile): each must come out private.
    for (int start = 1; start <= 3; ++start) {
        QSettings settings;
        writeExecutionTimestamp(settings);
        settings.setValue(QStringLiteral("start"), start);
        settings.sync();
        // NoError after sync shows the private folder still lets the file be rewritten.
        QCOMPARE(settings.status(), QSettings::NoError);
        QCOMPARE(modeOf(file), 0600);
        QCOMPARE(modeOf(folder), 0700);
    }
    // The last write wins, and the earlier contents survive the rewrites.
    QCOMPARE(QSettings().value(QStringLiteral("start")).toInt(), 3);
    if (!earlierContents.isEmpty())
        QCOMPARE(QSettings().value(QStringLiteral("userId")).toString(), QStringLiteral("ann"));

    // Only the application's folder and its file change; the root, its other files and the other
    // maker's folder keep their modes.
    QCOMPARE(modeOf(root), 0755);
    QCOMPARE(modeOf(root + QStringLiteral("/other.conf")), 0644);
    QCOMPARE(modeOf(root + QStringLiteral("/Other Maker")), 0755);
    if (folderMode >= 0)
        QCOMPARE(modeOf(folder + QStringLiteral("/Other Game.conf")), 0644);
#endif
}

void TestStartup::webProfileFoldersArePrivate_data()
{
    QTest::addColumn<int>("earlierMode");

    QTest::newRow("first start") << -1;
    QTest::newRow("earlier launcher's loose folders") << 0755;
    QTest::newRow("private already") << 0700;
}

void TestStartup::webProfileFoldersArePrivate()
{
#ifndef Q_OS_UNIX
    QSKIP("File modes are a Unix matter");
#else
    QFETCH(int, earlierMode);
    const UsualUmask umask;

    QStringList folders;
    // Both the data folder and the cache folder are checked; each must end with the organization
    // and application names.
    for (const QStandardPaths::StandardLocation location : {QStandardPaths::AppDataLocation, QStandardPaths::CacheLocation})
        folders << QStandardPaths::writableLocation(location);
    for (const QString &folder : qAsConst(folders)) {
        QVERIFY(folder.endsWith(QStringLiteral("/Veltrix GmbH/Corsairgale")));
        QVERIFY(QDir(folder).removeRecursively());
        // The parent is set to 0755 so the test can show it is left as it is.
        QVERIFY(makeFolder(QFileInfo(folder).absolutePath(), 0755));
        if (earlierMode >= 0) {
            QVERIFY(makeFolder(folder, earlierMode));
            // A nested engine folder, whose mode must not be touched.
            QVERIFY(makeFolder(folder + QStringLiteral("/QtWebEngine/Default"), 0755));
        }
    }

    // Expected to create any missing folder as 0700 and tighten any looser one.
    QVERIFY(protectWebProfileFolders());

    for (const QString &folder : qAsConst(folders)) {
        QCOMPARE(modeOf(folder), 0700);
        // Only the per-game folder: the maker's folder and what the engine keeps inside stay.
        QCOMPARE(modeOf(QFileInfo(folder).absolutePath()), 0755);
        if (earlierMode >= 0)
            QCOMPARE(modeOf(folder + QStringLiteral("/QtWebEngine/Default")), 0755);
    }
#endif
}

namespace {
// Gives prefix0 up to prefix(count-1), for example arg0 to arg69 for 70.
QList<QByteArray> numbered(const char *prefix, int count)
{
    QList<QByteArray> result;
    for (int i = 0; i < count; ++i)
        result.append(QByteArray(prefix) + QByteArray::number(i));
    return result;
}
// Five switches, so the rows can show how many of them still fit.
const QStringList kSwitches = {QStringLiteral("--s0"), QStringLiteral("--s1"), QStringLiteral("--s2"),
                               QStringLiteral("--s3"), QStringLiteral("--s4")};
} // namespace

void TestStartup::argumentVector_data()
{
    QTest::addColumn<QList<QByteArray>>("processArguments");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QList<QByteArray>>("expected");

    const QList<QByteArray> seventy = numbered("arg", 70);
    // The rows show a cap of 64 entries. Process arguments come first and switches fill what is
    // left: 62 arguments leave room for two switches, 64 leave none, and 70 are cut to their first
    // 64.
    QTest::newRow("70 arguments: the first 64, no switch") << seventy << kSwitches << seventy.mid(0, 64);
    const QList<QByteArray> sixtyTwo = numbered("arg", 62);
    QTest::newRow("62 arguments: the first two switches")
        << sixtyTwo << kSwitches << (sixtyTwo + QList<QByteArray>{"--s0", "--s1"});
    QTest::newRow("64 arguments: no switch") << numbered("arg", 64) << kSwitches << numbered("arg", 64);
    QTest::newRow("program only: every switch")
        << QList<QByteArray>{"launcher"} << kSwitches
        << QList<QByteArray>{"launcher", "--s0", "--s1", "--s2", "--s3", "--s4"};
    QTest::newRow("no switches") << QList<QByteArray>{"launcher", "-locale:de"} << QStringList()
                                 << QList<QByteArray>{"launcher", "-locale:de"};
    // An empty QString becomes an empty argument, and the non-ASCII switch comes out as its UTF-8
    // bytes.
    QTest::newRow("switches as UTF-8, empty arguments kept")
        << QList<QByteArray>{"launcher", ""} << QStringList{QStringLiteral("--lang=Gr\u00f6\u00dfe"), QString()}
        << QList<QByteArray>{"launcher", "", "--lang=Gr\xc3\xb6\xc3\x9f" "e", ""};
}

void TestStartup::argumentVector()
{
    QFETCH(QList<QByteArray>, processArguments);
    QFETCH(QStringList, switches);
    QFETCH(QList<QByteArray>, expected);

    std::vector<char *> argv;
    // Non-const data() hands out pointers into the list's own buffers, which stay valid while
    // processArguments lives.
    for (QByteArray &argument : processArguments)
        argv.push_back(argument.data());
    ArgumentVector arguments;
    arguments.appendProcessArguments(int(argv.size()), argv.data());
    arguments.appendSwitches(switches);

    QCOMPARE(arguments.count(), expected.size());
    QList<QByteArray> actual;
    for (int i = 0; i < arguments.count(); ++i)
        actual.append(QByteArray(arguments.data()[i]));
    QCOMPARE(actual, expected);
    // Like argv, the vector ends with a null pointer after its last entry.
    QCOMPARE(arguments.data()[arguments.count()], nullptr);
    // The vector holds copies, not the caller's strings.
    for (int i = 0; i < arguments.count() && i < int(argv.size()); ++i)
        QVERIFY(arguments.data()[i] != argv[size_t(i)]);
}

void TestStartup::argumentSlotsStayValid()
{
    ArgumentVector arguments;
    arguments.append("first-argument-long-enough-to-live-on-the-heap");
    arguments.append("x");
    // Pointers are taken before 100 more appends. They must not move, so the storage of earlier
    // slots never relocates as the vector fills.
    char *const first = arguments.data()[0];
    char *const second = arguments.data()[1];
    for (int i = 0; i < 100; ++i)
        arguments.append(QByteArray(40, char('a' + i % 26)));
    // Appends beyond the cap are dropped without changing earlier entries.
    QCOMPARE(arguments.count(), ArgumentVector::maxCount);
    QCOMPARE(arguments.data()[0], first);
    QCOMPARE(arguments.data()[1], second);
    QCOMPARE(QByteArray(first), QByteArray("first-argument-long-enough-to-live-on-the-heap"));
    QCOMPARE(QByteArray(second), QByteArray("x"));
    // The application object lowers the count when it takes arguments away; nothing more gets in.
    arguments.count() = 3;
    arguments.append("late");
    QCOMPARE(arguments.count(), 3);
}

void TestStartup::screenResolution_data()
{
    QTest::addColumn<ScreenResolution>("resolution");
    QTest::addColumn<bool>("resized");
    // Only a resolution with a positive width and a positive height resizes the window; unset,
    // zero or negative sizes leave it alone.
    QTest::newRow("1024x768") << ScreenResolution(1024, 768) << true;
    QTest::newRow("unset") << ScreenResolution() << false;
    QTest::newRow("zero width") << ScreenResolution(0, 768) << false;
    QTest::newRow("zero height") << ScreenResolution(1024, 0) << false;
    QTest::newRow("negative") << ScreenResolution(-1024, 768) << false;
}

void TestStartup::screenResolution()
{
    QFETCH(ScreenResolution, resolution);
    QFETCH(bool, resized);
    QWidget window;
    // An initial size unlike every row's, so a window left unchanged can be told apart.
    const QSize initial(333, 222);
    window.resize(initial);
    applyScreenResolution(&window, resolution);
    QCOMPARE(window.size(), resized ? QSize(resolution.width(), resolution.height()) : initial);
}

void TestStartup::restoringAMaximizedWindowGivesTheConfiguredSize()
{
    QWidget window;
    applyScreenResolution(&window, ScreenResolution(1024, 768));
    window.show();
    // The window is shown before it is maximized. The QTRY waits are needed because the window
    // system applies state changes asynchronously.
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    window.showNormal();
    QTRY_VERIFY(!window.isMaximized());
    // Leaving the maximized state must bring back the configured size as the window's normal size.
    QTRY_COMPARE(window.size(), QSize(1024, 768));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
