/*
 * Tests how the launcher picks an interface language from the system locale and the "-locale:"
 * option, which compiled translation files it loads below the working directory, and that a full
 * locale setup translates texts, pages and dialogs. main starts the application with "-locale:de"
 * appended, so the last test sees German, while the data-driven tests install their own
 * translators row by row. init records the translators and working directory present before each
 * test function. cleanup deletes each translator parented to the application since then, restores
 * the directory and resets the interface language, so the next function starts from the texts as
 * written.
 */
#include "app/localesetup.h"
#include "browser/errorpage.h"
#include "login/passwordmanager.h"
#include "texts/interfacetext.h"

#include "modalanswerer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <vector>

namespace {

using Files = QMap<QString, QString>;

QString qmFile(const QString &language)
{
    // LAUNCHER_BINARY_DIR is fixed at build time, so the file comes from the build tree whatever
    // the working directory is; "de" gives .../bin/src/languages/launcher_de.qm.
    return QStringLiteral(LAUNCHER_BINARY_DIR "/bin/src/languages/launcher_%1.qm").arg(language);
}

// Restores the working directory and takes the test's translators away again.
class TranslatorScope
{
public:
    explicit TranslatorScope(const InstalledTranslators &translators) : m_translators(translators) {}
    ~TranslatorScope()
    {
        // The application lets go of each translator before it is deleted.
        QCoreApplication::removeTranslator(m_translators.qt);
        QCoreApplication::removeTranslator(m_translators.launcher);
        delete m_translators.qt;
        delete m_translators.launcher;
    }

private:
    InstalledTranslators m_translators;
};

} // namespace

class TestLocale : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void chooseLanguageCode_data();
    void chooseLanguageCode();
    void translationFiles_data();
    void translationFiles();
    void localeOptionTranslatesTheInterface();

private:
    static QList<QTranslator *> applicationTranslators();

    QString m_workingDirectory;
    QList<QTranslator *> m_translators;
};

QList<QTranslator *> TestLocale::applicationTranslators()
{
    // Only direct children are listed: the translators the start-up step parents to the
    // application, compared against the list taken in init.
    return qApp->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly);
}

void TestLocale::init()
{
    m_workingDirectory = QDir::currentPath();
    m_translators = applicationTranslators();
}

void TestLocale::cleanup()
{
    // The start-up step hands its translators to the application for good: the next test
    // function must see the texts as written again.
    for (QTranslator *translator : applicationTranslators()) {
        // Translators that existed at init are kept; only those added during the test function are
        // freed.
        if (!m_translators.contains(translator))
            delete translator;
    }
    QDir::setCurrent(m_workingDirectory);
    // The empty code resets the interface language; the check for "en" at the start of
    // localeOptionTranslatesTheInterface relies on this reset.
    setInterfaceLanguage(QString());
}

void TestLocale::chooseLanguageCode_data()
{
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("code");

    const QString program = QStringLiteral("/opt/launcher/launcher");
    QTest::newRow("system locale de_DE") << "de_DE" << QStringList{program} << "de";
    QTest::newRow("option wins over the system") << "de_DE" << QStringList{program, "-locale:fr"} << "fr";
    QTest::newRow("first of two options wins") << "de_DE" << QStringList{program, "-locale:fr", "-locale:es"} << "fr";
    // An empty option still wins over the system locale and yields an empty code.
    QTest::newRow("empty option") << "de_DE" << QStringList{program, "-locale:"} << "";
    QTest::newRow("locale without underscore") << "C" << QStringList{program} << "";
    // Everything before the last underscore is kept, so "zh_Hant_TW" gives "zh_Hant"; a name
    // without one, like "C", gives an empty code.
    QTest::newRow("cut at the last underscore") << "zh_Hant_TW" << QStringList{program} << "zh_Hant";
    QTest::newRow("option after the browser switches")
        << "en_US"
        << QStringList{program, "--ppapi-flash-path=./ZURUD32.dll", "--disable-bundled-ppapi-flash", "-locale:fr"}
        << "fr";
    QTest::newRow("option is case-sensitive") << "de_DE" << QStringList{program, "-LOCALE:fr", "--locale:it"} << "de";
    // With no program path first, "-locale:it" at index 0 is still read, so no argument is skipped
    // by position.
    QTest::newRow("the program path counts as an argument") << "de_DE" << QStringList{"-locale:it"} << "it";
    QTest::newRow("no arguments at all") << "fr_CA" << QStringList() << "fr";
}

void TestLocale::chooseLanguageCode()
{
    QFETCH(QString, localeName);
    QFETCH(QStringList, arguments);
    QFETCH(QString, code);
    QCOMPARE(::chooseLanguageCode(localeName, arguments), code);
}

void TestLocale::translationFiles_data()
{
    // Files placed below the working directory (target -> compiled translation of that language).
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("quit");

    QTest::newRow("launcher file of the code")
        << Files{{"src/languages/launcher_de.qm", "de"}} << "de" << "Beenden";
    QTest::newRow("other code, other file")
        << Files{{"src/languages/launcher_de.qm", "de"}, {"src/languages/launcher_fr.qm", "fr"}} << "fr" << "Quitter";
    // The qt_de.qm slot holds the French catalogue; "Quitter" shows that the Qt file answers
    // before launcher_de.qm.
    QTest::newRow("qt file is consulted first")
        << Files{{"src/languages/launcher_de.qm", "de"}, {"translations/qt_de.qm", "fr"}} << "de" << "Quitter";
    QTest::newRow("empty code falls back to launcher.qm")
        << Files{{"src/languages/launcher.qm", "fr"}} << "" << "Quitter";
    QTest::newRow("empty code falls back to qt.qm") << Files{{"translations/qt.qm", "de"}} << "" << "Beenden";
    QTest::newRow("missing launcher_de.qm falls back to launcher.qm")
        << Files{{"src/languages/launcher.qm", "fr"}} << "de" << "Quitter";
    QTest::newRow("no files: texts as written") << Files() << "de" << "Quit";
    // Only src/languages and translations below the working directory are searched.
    QTest::newRow("files outside the two folders are not used")
        << Files{{"launcher_de.qm", "de"}, {"languages/launcher_de.qm", "de"}, {"qt_de.qm", "de"}} << "de" << "Quit";
}

void TestLocale::translationFiles()
{
    QFETCH(Files, files);
    QFETCH(QString, code);
    QFETCH(QString, quit);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString target = dir.filePath(it.key());
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        // The value names the language whose built catalogue is copied, so a file's name and its
        // content can differ on purpose.
        QVERIFY2(QFile::copy(qmFile(it.value()), target), qPrintable(qmFile(it.value())));
    }
    const QString previous = QDir::currentPath();
    // installTranslators reads both folders relative to the working directory, so it switches
    // there only for the install and back at once; the scope keeps the translators installed until
    // the comparison below has run.
    QVERIFY(QDir::setCurrent(dir.path()));
    const TranslatorScope scope(installTranslators(code));
    QVERIFY(QDir::setCurrent(previous));

    // Text 41 is the Quit entry: "Quit" as written, "Beenden" or "Quitter" when a catalogue
    // answers.
    QCOMPARE(interfaceText(41), quit);
}

void TestLocale::localeOptionTranslatesTheInterface()
{
    QCOMPARE(interfaceText(41), QStringLiteral("Quit"));
    // A first start resets the saved logins before the translators are installed.
    PasswordManager credentials;
    credentials.store()->clearAllLogins();
    // The built language folders lie under the executable's directory, and setupLocale looks for
    // them relative to the working directory.
    QVERIFY(QDir::setCurrent(QCoreApplication::applicationDirPath()));
    QCOMPARE(interfaceLanguage(), QStringLiteral("en"));
    // setupLocale takes the "-locale:de" that main appended to the application's arguments.
    setupLocale(*qApp);
    // The launcher's own pages say which language they are in.
    QCOMPARE(interfaceLanguage(), QStringLiteral("de"));
    QVERIFY(ErrorPage::html(QStringLiteral("Corsairgale"), ErrorPage::Reason::TimedOut, QUrl(QStringLiteral("https://game.example/")))
                .contains(QLatin1String("<html lang=\"de\">")));

    // The credential dialogs built after that speak the player's language.
    ModalAnswerer answer([](QWidget *dialog) { ModalAnswerer::rejectDialog(dialog); });
    // The answerer rejects the dialog this call opens and keeps its title, so the call returns
    // without anyone clicking.
    credentials.showPrimaryPasswordSettings();
    QVERIFY(answer.answered());
    QCOMPARE(answer.seenTitle(), QStringLiteral("Hauptpasswort festlegen"));

    QCOMPARE(interfaceText(41), QStringLiteral("Beenden"));
    QCOMPARE(interfaceText(39), QStringLiteral("&Datei"));
    QCOMPARE(QCoreApplication::translate("LauncherWindow", "Go back in history"), QStringLiteral("Im Verlauf zurück"));
    QCOMPARE(interfaceText(0), QStringLiteral("unknown"));
    // Qt's own catalogue, shipped under translations/, turns the standard buttons German too.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    // The option stays among the arguments.
    QVERIFY(QCoreApplication::arguments().contains(QStringLiteral("-locale:de")));
}

// The application gets "-locale:de" on its command line, as the launcher would; the test runner
// gets the arguments it was started with.
int main(int argc, char **argv)
{
    // argv is copied so that the test runner's own arguments stay untouched.
    std::vector<char *> applicationArguments(argv, argv + argc);
    char localeOption[] = "-locale:de";
    applicationArguments.push_back(localeOption);
    // The count leaves out the terminating null pushed next; QApplication keeps a reference to
    // this count and to the array, and both live until main returns, as does localeOption.
    int applicationArgc = int(applicationArguments.size());
    applicationArguments.push_back(nullptr);
    QApplication app(applicationArgc, applicationArguments.data());
    TestLocale test;
    // The runner gets the original argc and argv, so "-locale:de" is never taken as a test
    // function name or a test option.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_locale.moc"
