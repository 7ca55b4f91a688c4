/*
 * Checks the launcher's numbered interface texts against a copy of the catalogue kept here.
 * interfaceText must give "unknown" for ids outside 1 to 144 and each id's source text when no
 * translator is installed. The German and French .qm files must cover every text. Translations are
 * looked up by source text in the "QObject" context, so ids with equal source text must share one
 * translation, while texts that differ only in capitals stay apart. The translation tests install
 * a QTranslator into the application and remove it again at the end.
 */
#include "texts/interfacetext.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

#include <climits>
#include <memory>

namespace {

// One catalogue row: the id passed to interfaceText and the exact English text it must give
// untranslated. That text is also the key used to search the .qm files.
struct Entry
{
    int id;
    const char *source;
};

// Ids run from 1 to 144 in order. Several repeat a text: 8 and 15 "Edit", 19 and 23 "Cancel", and
// 20, 38 and 52 "Set Primary Password".
const Entry kCatalogue[] = {
    {1, "An update is available. Please update the application before proceeding."},
    {2, "Loading..."},
    {3, "View Saved Logins"},
    {4, "My Credentials"},
    {5, "Manage Saved Passwords"},
    {6, "Delete Saved Passwords"},
    {7, "Are you sure you want to delete all saved passwords?"},
    {8, "Edit"},
    {9, "Remove"},
    {10, "Are you sure?"},
    {11, "Save Password"},
    {12, "Do you want to save the password for this user?"},
    {13, "You can change your decision from the Password Manager under file menu"},
    {14, "Confirm"},
    {15, "Edit"},
    {16, "Username"},
    {17, "Password"},
    {18, "Add"},
    {19, "Cancel"},
    {20, "Set Primary Password"},
    {21, "Set a Primary Password to protect your credentials on this computer."},
    {22, "Set"},
    {23, "Cancel"},
    {24, "New Primary Password"},
    {25, "Confirm Primary Password"},
    {26, "Primary Passwords entered do not match"},
    {27, "Password Required"},
    {28, "Please enter your Primary Password"},
    {29, "Forgot Primary Password?"},
    {30, "Ok"},
    {31, "Enter Primary Password"},
    {32, "Incorrect Primary Password entered"},
    {33, "Forgot Primary Password"},
    {34, "You can reset the Primary Password."},
    {35, "Remember My Credentials"},
    {36, "We can save usernames and passwords that you use to access the game."},
    {37, "Continue without Primary Password"},
    {38, "Set Primary Password"},
    {39, "&File"},
    {40, "Home"},
    {41, "Quit"},
    {42, "&View"},
    {43, "Full Screen"},
    {44, "Zoom In"},
    {45, "Zoom Out"},
    {46, "Minimize"},
    {47, "&Settings"},
    {48, "Passwords"},
    {49, "Clear Cache"},
    {50, "Cache is cleared"},
    {51, "Reload current page"},
    {52, "Set Primary Password"},
    {53, "If you share your computer with anyone, it is recommended that you use a primary password."},
    {54, "Manage Primary Password"},
    {55, "Add Credentials"},
    {56, "Primary Password"},
    {57, "Remove Primary Password"},
    {58, "Change Primary Password"},
    {59, "Yes, Remove it"},
    {60, "Resetting your Primary Password will remove all of your saved usernames and passwords."},
    {61, "Do you want to proceeed?"},
    {62, "No"},
    {63, "Yes, Reset"},
    {64, "If you share your computer with anyone, it is recommended that you use a Primary Password."},
    {65, "Yes"},
    {66, "Save"},
    {67, "Error"},
    {68, "Error loading credentials. Please clear all your credentials and try again."},
    {69, "If you remove your Primary Password your credentials will not be protected in case your computer is compromised."},
    {70, "Close"},
    {71, "No Primary Password entered"},
    {72, "Forward"},
    {73, "Back"},
    {74, "Reload"},
    {75, "Stop"},
    {76, "Copy"},
    {77, "Paste"},
    {78, "Checking the Primary Password, please wait..."},
    {79, "Protecting your saved logins, please wait..."},
    {80, "The saved logins are damaged and cannot be opened. This does not mean that the Primary Password is wrong."},
    {81, "The system's credential store did not answer or refused access, so nothing was saved. Make sure that it is "
         "running and unlocked, then try again."},
    {82, "Retry"},
    {83, "Protect Your Primary Password"},
    {84, "Your saved logins are now stored in a stronger format. Copies of the settings file written by earlier "
         "versions of the launcher (for example in backups) still reveal your Primary Password to anyone who has "
         "them. If such a copy may exist, change your Primary Password now."},
    {85, "Press F11 to leave full screen"},
    {86, "Primary Password set"},
    {87, "Primary Password changed"},
    {88, "Primary Password removed"},
    {89, "Saved logins and Primary Password reset"},
    {90, "Mute"},
    {91, "Stay"},
    {92, "The game is still running. Do you really want to quit?"},
    {93, "Keyboard Shortcuts"},
    {94, "Actual Size"},
    {95, "Zoom %1%"},
    {96, "Leave the page's full screen"},
    {97, "Reload the page (not during the game)"},
    {98, "Ctrl+Mouse Wheel"},
    {99, "Zoom In or Out"},
    {100, "Don't Save"},
    {101, "Update Saved Password"},
    {102, "You logged in as %1 with a different password than the saved one. Do you want to update the saved "
         "password?"},
    {103, "Update"},
    {104, "Keep the Saved One"},
    {105, "Protect Your Saved Logins"},
    {106, "This computer has no credential store, so the key that protects your saved logins is kept in the "
         "launcher's settings file. Anyone who can read your files can read your saved passwords. Set a "
         "Primary Password to protect them."},
    {107, "No saved logins yet. The launcher offers to save a login when you log in to the game."},
    {108, "Show"},
    {109, "Hide"},
    {110, "About %1"},
    {111, "Copy Diagnostics"},
    {112, "The diagnostics are on the clipboard."},
    {113, "Send Usage Statistics"},
    {114, "Trying again in %1 s"},
    {115, "Trying again..."},
    {116, "Launcher version %1"},
    {117, "Flash player: %1"},
    {118, "Software Licences"},
    {119, "Usage Statistics"},
    {120, "While usage statistics are on, the launcher sends these events to %1:"},
    {121, "Usage statistics are off: the launcher sends nothing."},
    {122, "The user ID is the instance and user number from the installer. No name, password or page content is sent."},
    {123, "You can turn them on or off under Settings > Send Usage Statistics."},
    {124, "This build names no analytics service, so nothing is sent."},
    {125, "Leave"},
    {126, "Leave the game and go back?"},
    {127, "Leave the game and go forward?"},
    {128, "Leave the game and reload it?"},
    {129, "Leave the game and go to the home page?"},
    {130, "Leave the game and open another page?"},
    {131, "Leave the game and close its tab?"},
    {132, "Reload is off during the game. Press %1 again to reload anyway."},
    {133, "Sound off"},
    {134, "Sound on"},
    {135, "%1 (sound off)"},
    {136, "The game stopped."},
    {137, "Version %1 is available; your system's software updates will install it."},
    {138, "Loading the game... %1 s"},
    {139, "The game has not started after %1 s."},
    {140, "Fit Game to Window"},
    {141, "Save the password for %1?"},
    {142, "Never for This Account"},
    {143, "Saved password"},
    {144, "Never saved"},
};

// Toolbar texts are translated in the "LauncherWindow" context, not "QObject", and are only
// checked to be present in each .qm file.
const char *const kToolbarTexts[] = {"Navigation", "Go back in history", "Go forward in history"};

// Builds the path of a compiled translation in the build tree from a language code: "de" gives
// .../bin/src/languages/launcher_de.qm under LAUNCHER_BINARY_DIR.
QString qmFile(const QString &language)
{
    return QStringLiteral(LAUNCHER_BINARY_DIR "/bin/src/languages/launcher_%1.qm").arg(language);
}

} // namespace

class TestInterfaceText : public QObject
{
    Q_OBJECT
private slots:
    void catalogueHas144Entries();
    void idsOutsideTheCatalogueGiveUnknown_data();
    void idsOutsideTheCatalogueGiveUnknown();
    void untranslatedIdsGiveTheirSourceText_data();
    void untranslatedIdsGiveTheirSourceText();
    void translationFilesCoverEveryText_data();
    void translationFilesCoverEveryText();
    void sharedIdsShareOneTranslation();
};

// Both the launcher's count and the length of the table here must be 144, so a text added on only
// one side fails here.
void TestInterfaceText::catalogueHas144Entries()
{
    QCOMPARE(interfaceTextCount, 144);
    QCOMPARE(int(sizeof(kCatalogue) / sizeof(kCatalogue[0])), interfaceTextCount);
}

void TestInterfaceText::idsOutsideTheCatalogueGiveUnknown_data()
{
    QTest::addColumn<int>("id");
    // Ids start at 1, so 0 and -1 lie below the range and interfaceTextCount + 1, which is 145,
    // lies just above it. INT_MIN and INT_MAX are the extremes of int.
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("one past the last") << interfaceTextCount + 1;
    QTest::newRow("INT_MIN") << INT_MIN;
    QTest::newRow("INT_MAX") << INT_MAX;
}

void TestInterfaceText::idsOutsideTheCatalogueGiveUnknown()
{
    QFETCH(int, id);
    QCOMPARE(interfaceText(id), QStringLiteral("unknown"));
}

void TestInterfaceText::untranslatedIdsGiveTheirSourceText_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("source");
    // Adds one row per catalogue entry, named by its id: row "41" expects "Quit". fromLatin1 fits
    // because every text here is plain ASCII.
    for (const Entry &entry : kCatalogue)
        QTest::addRow("%d", entry.id) << entry.id << QString::fromLatin1(entry.source);
}

void TestInterfaceText::untranslatedIdsGiveTheirSourceText()
{
    QFETCH(int, id);
    QFETCH(QString, source);
    // No translator is installed here, so the source text must come back unchanged.
    QCOMPARE(interfaceText(id), source);
}

void TestInterfaceText::translationFilesCoverEveryText_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("de") << QStringLiteral("de");
    QTest::newRow("fr") << QStringLiteral("fr");
}

// For one language, the .qm file must load and hold a non-empty "QObject" translation for every
// text. It must keep an '&' exactly where the source has one and translate all but at most two
// entries. It must also hold the toolbar texts, and once installed it must change what
// interfaceText returns.
void TestInterfaceText::translationFilesCoverEveryText()
{
    QFETCH(QString, language);
    QTranslator translator;
    // The path is the failure message, so a missing translation file shows where it was looked
    // for.
    QVERIFY2(translator.load(qmFile(language)), qPrintable(qmFile(language)));
    int differing = 0;
    for (const Entry &entry : kCatalogue) {
        // translate returns an empty string when the file has no entry for this context and text,
        // and the next check catches that.
        const QString translation = translator.translate("QObject", entry.source);
        QVERIFY2(!translation.isEmpty(), entry.source);
        // A translation equal to its source counts as untranslated: with 144 entries, at least 142
        // must differ.
        if (translation != QLatin1String(entry.source))
            ++differing;
        // Menu titles keep a mnemonic.
        QCOMPARE(translation.contains(QLatin1Char('&')), QByteArray(entry.source).contains('&'));
    }
    // Only words that the language borrows as they are may stay untranslated.
    QVERIFY(differing >= interfaceTextCount - 2);
    for (const char *text : kToolbarTexts)
        QVERIFY2(!translator.translate("LauncherWindow", text).isEmpty(), text);

    // Once the translator is installed, id 41 must give the translated "Quit", while an id outside
    // the catalogue still gives the English "unknown". After removal, id 41 gives "Quit" again.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    QCOMPARE(interfaceText(41), translator.translate("QObject", "Quit"));
    QCOMPARE(interfaceText(0), QStringLiteral("unknown"));
    QVERIFY(QCoreApplication::removeTranslator(&translator));
    QCOMPARE(interfaceText(41), QStringLiteral("Quit"));
}

void TestInterfaceText::sharedIdsShareOneTranslation()
{
    auto translator = std::make_unique<QTranslator>();
    QVERIFY(translator->load(qmFile(QStringLiteral("de"))));
    QVERIFY(QCoreApplication::installTranslator(translator.get()));

    // With the German file installed, ids sharing a text must give equal strings. The two checks
    // after these make sure those strings really are translated, so equality is not just two
    // untouched English texts.
    QCOMPARE(interfaceText(8), interfaceText(15));
    QCOMPARE(interfaceText(19), interfaceText(23));
    QCOMPARE(interfaceText(20), interfaceText(38));
    QCOMPARE(interfaceText(20), interfaceText(52));
    QVERIFY(interfaceText(8) != QLatin1String("Edit"));
    QVERIFY(interfaceText(20) != QLatin1String("Set Primary Password"));
    // Two entries that differ only in capitals remain two entries.
    QVERIFY(interfaceText(53) != interfaceText(64));

    QVERIFY(QCoreApplication::removeTranslator(translator.get()));
}

// Runs the tests under a QCoreApplication, which installTranslator needs, and builds no widgets.
QTEST_GUILESS_MAIN(TestInterfaceText)
#include "tst_interfacetext.moc"
