/*
 * Drives the launcher window's "?" menu About box and its Settings menu through their real
 * actions. initTestCase sets up a temporary settings store, a log file in a temporary folder, and
 * a loopback HTTP sink standing in for the analytics service, whose URL goes into the game
 * configuration. Before every test, init restores that configuration, clears the settings, seeds a
 * user id and instance, turns tracking on and deletes leftover About boxes. Tests read the About
 * text as plain text, take the diagnostics report from the clipboard and compare it with the
 * profile folders, settings file, log file and stored logins. They also count the requests
 * reaching the sink to see whether tracking sends.
 */
#include "config/launcherconfig.h"
#include "config/settingskeys.h"
#include "credentials/datakeyvault.h"
#include "flashplayer/flashplayerfiles.h"
#include "login/passwordmanager.h"
#include "platform/launcherlog.h"
#include "texts/interfacetext.h"
#include "tracking/funnelsteps.h"
#include "tracking/tracking.h"
#include "tracking/trackingevents.h"
#include "webengine/drawingpath.h"
#include "webengine/launcherprofile.h"
#include "window/aboutdialog.h"
#include "window/launcherwindow.h"
#include "window/softwareversions.h"

#include "loopbackhttpserver.h"
#include "testsettings.h"
#include "toplevelwidgets.h"
#include "webenginetestmain.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QWebEngineProfile>
#include <memory>

namespace {

const QString UserName = QStringLiteral("anne.bonny");
const QString Password = QStringLiteral("Kr4ken-Tide!77");
const QString PrimaryPasswordText = QStringLiteral("Jolly Roger at dawn 42");

// Matches the menu-bar entry by its exact text, mnemonic ampersand included, so the "?" menu must
// be asked for as "&?"; returns null when no entry matches.
QMenu *menuTitled(QMainWindow *window, const QString &title)
{
    for (QAction *action : window->menuBar()->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

QAction *actionTitled(QMenu *menu, const QString &text)
{
    // A null menu gives an empty loop, so a failed menuTitled lookup chains into a null result
    // instead of a crash.
    for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Loading the HTML into a QTextDocument drops tags and resolves entities, so checks see the text
// the player reads.
QString plainText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// As the report writes paths.
QString shown(const QString &path)
{
    QString text = QDir::toNativeSeparators(path);
    // Home is replaced by "~" only when its path is longer than one character, so a home of "/"
    // does not turn every slash into "~"; with home "/home/u", "/home/u/.cache/x" becomes
    // "~/.cache/x".
    if (QDir::homePath().size() > 1)
        text.replace(QDir::homePath(), QStringLiteral("~"));
    return text;
}

QStringList linesOf(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty list; empty lines are dropped, so the count can be lower
    // than the file's number of newlines.
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// The "?" menu's About box and its diagnostics, and Settings > Send Usage Statistics: the real
// window, engine, saved logins in a temporary settings store, the log in a temporary file and the
// tracking service posting to a loopback sink.
class TestAboutDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void chromiumVersionFromUserAgent_data();
    void chromiumVersionFromUserAgent();
    void aboutEntryOpensTheAboutBox();
    void aboutBoxSaysWhatIsSentAndToWhom_data();
    void aboutBoxSaysWhatIsSentAndToWhom();
    void diagnosticsHoldVersionsFoldersAndLogButNoSecret_data();
    void diagnosticsHoldVersionsFoldersAndLogButNoSecret();
    void usageStatisticsEntryIsKeptAndStopsSending();

private:
    AboutDialog *openAboutBox(LauncherWindow *window);

    // Cleared by init before every test.
    std::unique_ptr<TestSettings> m_settings;
    // Declared before m_log, so the log object is destroyed before its folder is removed.
    QTemporaryDir m_logDir;
    std::unique_ptr<LauncherLog> m_log;
    // Every request reaching it is recorded; tests clear and count them.
    LoopbackHttpServer m_sink;
    // Copy of the configuration as initTestCase left it; init writes it back, so a row that clears
    // the analytics URL affects only itself.
    GameConfig m_config;
};

void TestAboutDialog::initTestCase()
{
    m_settings = std::make_unique<TestSettings>(QStringLiteral("VeltrixTest"), QStringLiteral("AboutTest"));
    m_log = std::make_unique<LauncherLog>(m_logDir.filePath(QStringLiteral("launcher.log")));
    QVERIFY(m_sink.listen());
    // Every request gets an empty text reply; tests only count and read what arrives.
    m_sink.setHandler([](const LoopbackHttpServer::Request &) { return LoopbackHttpServer::Response::text(""); });
    GameConfig &config = LauncherConfig::instance()->gameConfig;
    config.setGameName(QStringLiteral("Corsairgale"));
    config.setVersion(QStringLiteral("4.5.6"));
    config.setCopyright(QStringLiteral("Copyright (C) 2017 - 2026 Veltrix GmbH. All rights reserved."));
    config.setGameUrl(QStringLiteral("http://127.0.0.1:9/"));
    // Taken by the tracking service when it is first used.
    config.setDdnaUrl(m_sink.url(QStringLiteral("/")).toString(QUrl::StripTrailingSlash));
    config.setDdnaEnvKeyLive(QStringLiteral("live-key"));
    m_config = config;
    // Key wrapping is set to the lowest cost the wrapped key allows, so setting the primary
    // password in the diagnostics test costs the least time.
    DataKeyVault::setWrapCost(WrappedDataKey::minimumCost());
}

void TestAboutDialog::init()
{
    LauncherConfig::instance()->gameConfig = m_config;
    m_settings->clear();
    QSettings settings;
    // The settings were just cleared, so the user id and instance are written again for each test.
    settings.setValue(QStringLiteral("userId"), QStringLiteral("12345"));
    settings.setValue(QStringLiteral("instance"), QStringLiteral("7"));
    // A test that turns statistics off must not leave tracking off for the next one.
    Tracking::instance()->setEnabled(true);
    // A leftover About box would make openAboutBox find two boxes and return null.
    deleteTopLevelWidgetsOf<AboutDialog>();
}

void TestAboutDialog::cleanupTestCase()
{
    deleteTopLevelWidgetsOf<AboutDialog>();
    Tracking::instance()->shutdown();
    m_log.reset();
}

// Opens the box the way the player does, through the "?" menu entry named after the game and its
// version. It returns null if the entry is missing, if not exactly one About box exists afterwards
// or if that box is not visible.
AboutDialog *TestAboutDialog::openAboutBox(LauncherWindow *window)
{
    QMenu *menu = menuTitled(window, QStringLiteral("&?"));
    QAction *entry = actionTitled(menu, QStringLiteral("Corsairgale 4.5.6"));
    if (!entry)
        return nullptr;
    entry->trigger();
    const QList<AboutDialog *> boxes = topLevelWidgetsOf<AboutDialog>();
    return boxes.size() == 1 && boxes.first()->isVisible() ? boxes.first() : nullptr;
}

void TestAboutDialog::chromiumVersionFromUserAgent_data()
{
    QTest::addColumn<QString>("userAgent");
    QTest::addColumn<QString>("version");
    QTest::newRow("Qt WebEngine 5.15")
        << "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) QtWebEngine/5.15.13 "
           "Chrome/87.0.4280.144 Safari/537.36"
        << "87.0.4280.144";
    QTest::newRow("Windows") << "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/83.0.4103.122 Safari/537.36"
                             << "83.0.4103.122";
    // A user agent with no "Chrome/" token, such as the launcher's own, must give an empty string.
    QTest::newRow("the launcher's own") << " VeltrixClient/1.6.9" << "";
    // "HeadlessChrome/" holds "Chrome/" as a substring, so this row requires the token to match
    // only as a whole word.
    QTest::newRow("HeadlessChrome is not Chrome") << "HeadlessChrome/90.0.1" << "";
}

void TestAboutDialog::chromiumVersionFromUserAgent()
{
    QFETCH(QString, userAgent);
    QFETCH(QString, version);
    QCOMPARE(SoftwareVersions::chromiumFromUserAgent(userAgent), version);
}

void TestAboutDialog::aboutEntryOpensTheAboutBox()
{
    LauncherWindow window;
    QVERIFY(showExposed(&window, QSize(900, 600)));
    AboutDialog *about = openAboutBox(&window);
    QVERIFY(about);
    QCOMPARE(about->windowTitle(), QStringLiteral("About Corsairgale"));
    QVERIFY(about->isModal());

    auto *label = about->findChild<QLabel *>(QStringLiteral("aboutText"));
    QVERIFY(label);
    const QString text = plainText(label->text());
    QVERIFY2(text.contains(QLatin1String("Corsairgale")), qPrintable(label->text()));
    QVERIFY(text.contains(QLatin1String("Launcher version 4.5.6")));
    QVERIFY2(text.contains(QLatin1String("Qt ") + QString::fromLatin1(qVersion())), qPrintable(text));
    QVERIFY(text.contains(QLatin1String("Qt WebEngine ") + SoftwareVersions::webEngine()));
    // The engine's real version, not the launcher's user agent.
    const QString chromium = SoftwareVersions::chromium();
    // The version must be four dot-separated numbers, as in "87.0.4280.144".
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(chromium).hasMatch(), qPrintable(chromium));
    // The profile's user agent must not hold this version, so the About box cannot have taken it
    // from there.
    QVERIFY(!LauncherProfile::profile()->httpUserAgent().contains(chromium));
    QVERIFY(text.contains(QLatin1String("Chromium ") + chromium));
    // Ruffle's version and licence lines must appear exactly when the flash player files are
    // available.
    if (FlashPlayerFiles::isAvailable()) {
        QVERIFY(text.contains(QLatin1String("Flash player: Ruffle ") + FlashPlayerFiles::version()));
        QVERIFY(text.contains(QLatin1String("Ruffle: MIT or Apache License 2.0")));
    } else {
        QVERIFY(!text.contains(QLatin1String("Ruffle")));
    }
    for (const char *licence : {"Veltrix GmbH. All rights reserved.", "GNU LGPL v3", "libsodium: ISC", "QtKeychain: BSD"})
        QVERIFY2(text.contains(QLatin1String(licence)), licence);

    auto *copy = about->findChild<QPushButton *>(QStringLiteral("copyDiagnostics"));
    QVERIFY(copy);
    QCOMPARE(copy->text(), interfaceText(TextId::CopyDiagnostics));
    auto *copied = about->findChild<QLabel *>(QStringLiteral("diagnosticsCopied"));
    // The "copied" note starts hidden; only the click below may show it.
    QVERIFY(copied && !copied->isVisible());
    QGuiApplication::clipboard()->clear();
    copy->click();
    QVERIFY(copied->isVisible());
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QLatin1String("Corsairgale launcher diagnostics\n")));
    about->reject();
    // QTRY_VERIFY keeps running the event loop until no About box is left among the top-level
    // widgets.
    QTRY_VERIFY(topLevelWidgetsOf<AboutDialog>().isEmpty());
}

void TestAboutDialog::aboutBoxSaysWhatIsSentAndToWhom_data()
{
    QTest::addColumn<bool>("withService");
    QTest::addColumn<bool>("sendStatistics");
    QTest::addColumn<int>("stateText");
    // A stateText of 0 means neither the "off" text nor the "no service" text may appear.
    QTest::newRow("sent") << true << true << 0;
    QTest::newRow("turned off") << true << false << int(TextId::UsageStatisticsOff);
    QTest::newRow("no service in this build") << false << true << int(TextId::NoAnalyticsService);
}

void TestAboutDialog::aboutBoxSaysWhatIsSentAndToWhom()
{
    QFETCH(bool, withService);
    QFETCH(bool, sendStatistics);
    QFETCH(int, stateText);
    // An empty analytics URL stands for a build without the service; init restores it before the
    // next row.
    if (!withService)
        LauncherConfig::instance()->gameConfig.setDdnaUrl(QString());
    Tracking::instance()->setEnabled(sendStatistics);
    const QString text = plainText(AboutDialog::aboutHtml(Tracking::instance()));

    QVERIFY(text.contains(interfaceText(TextId::UsageStatistics)));
    for (const int id : {int(TextId::UsageStatisticsOff), int(TextId::NoAnalyticsService)})
        QCOMPARE(text.contains(interfaceText(id)), id == stateText);
    // To whom: the collect service's host.
    const QString host = QUrl(m_config.ddnaUrl()).host();
    // The host comes from m_config because the live configuration's URL is empty in the no-service
    // row, where the host line must then be absent.
    QCOMPARE(text.contains(interfaceText(TextId::UsageStatisticsEvents).arg(host)), withService);
    // What: every event with every field it carries, and every funnel step.
    for (const TrackingEvents::EventOutline &event : TrackingEvents::eventOutlines()) {
        // An event "x" with fields "a" and "b" must appear as the line "x: a, b".
        const QString line = event.name + QStringLiteral(": ") + event.fields.join(QStringLiteral(", "));
        QVERIFY2(text.contains(line), qPrintable(line));
    }
    // The funnel steps must appear as one parenthesised, comma-separated list in FunnelStep::All's
    // order.
    QVERIFY(text.contains(QLatin1Char('(') + FunnelStep::All.join(QStringLiteral(", ")) + QLatin1Char(')')));
    QVERIFY(text.contains(interfaceText(TextId::UsageStatisticsIdentity)));
    QVERIFY(text.contains(interfaceText(TextId::UsageStatisticsSwitch)));
}

void TestAboutDialog::diagnosticsHoldVersionsFoldersAndLogButNoSecret_data()
{
    QTest::addColumn<bool>("primaryPassword");
    QTest::newRow("key in the settings file (no credential store here)") << false;
    QTest::newRow("key wrapped by the primary password") << true;
}

void TestAboutDialog::diagnosticsHoldVersionsFoldersAndLogButNoSecret()
{
    QFETCH(bool, primaryPassword);
    PasswordManager credentials;
    // Both this call and the primary password's set must return 0 for the rows to go on.
    QCOMPARE(credentials.store()->addLogin(UserName, Password), 0);
    if (primaryPassword)
        QCOMPARE(credentials.store()->primaryPassword().set(PrimaryPasswordText), 0);
    // The player logs in again on the site and the page asks for the saved password.
    credentials.submitLogin(UserName, Password);
    // Confirms the saved login really holds the password, so the secret checks below have
    // something to find.
    QCOMPARE(credentials.store()->loginFor(m_config.gameName(), UserName).password, Password);

    LauncherWindow window(&credentials);
    QVERIFY(showExposed(&window, QSize(900, 600)));
    // A known line written just before copying; the report's log tail must contain it, which shows
    // the tail reaches the newest lines.
    qInfo("a line just before the diagnostics are copied");
    AboutDialog *about = openAboutBox(&window);
    QVERIFY(about);
    QGuiApplication::clipboard()->clear();
    about->copyDiagnostics();
    const QString report = QGuiApplication::clipboard()->text();
    about->reject();

    // Versions and platform.
    for (const QString &expected :
         {QStringLiteral("Launcher: 4.5.6"), QStringLiteral("Qt: ") + QString::fromLatin1(qVersion()),
          QStringLiteral("Qt WebEngine: ") + SoftwareVersions::webEngine(),
          QStringLiteral("Chromium: ") + SoftwareVersions::chromium(),
          QStringLiteral("Flash player: ") + (FlashPlayerFiles::isAvailable() ? SoftwareVersions::flashPlayer() : QStringLiteral("none")),
          QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture(),
          QStringLiteral("Window system: ") + QGuiApplication::platformName(),
          QStringLiteral("Drawing path: ") + DrawingPath::applied().description()})
        QVERIFY2(report.contains(expected), qPrintable(expected + QStringLiteral("\n\n") + report));
    for (QScreen *screen : QGuiApplication::screens()) {
        // A screen named S at 1920 by 1080 at the origin with ratio 1 must appear as "  S:
        // 1920x1080 at 0,0, scale factor 1".
        const QString line = QStringLiteral("  %1: %2x%3 at %4,%5, scale factor %6")
                                 .arg(screen->name())
                                 .arg(screen->geometry().width())
                                 .arg(screen->geometry().height())
                                 .arg(screen->geometry().x())
                                 .arg(screen->geometry().y())
                                 .arg(screen->devicePixelRatio());
        QVERIFY2(report.contains(line), qPrintable(line));
    }
    // Where the state lives.
    const QWebEngineProfile *profile = LauncherProfile::profile();
    // Paths are compared through shown(), as the report writes them with native separators and "~"
    // for home.
    QVERIFY(report.contains(QStringLiteral("Settings file: ") + shown(QSettings().fileName())));
    QVERIFY(report.contains(QStringLiteral("Profile folder: ") + shown(profile->persistentStoragePath())));
    QVERIFY(report.contains(QStringLiteral("Cache folder: ") + shown(profile->cachePath())));
    QVERIFY(report.contains(QStringLiteral("Log file: ") + shown(m_log->filePath())));
    // How the saved logins are kept.
    QCOMPARE(CredentialStore::keyLocation(), primaryPassword ? DataKeyVault::Location::Primary : DataKeyVault::Location::Settings);
    // Both rows keep the key in the settings file; only the primary-password row wraps it.
    QVERIFY2(report.contains(primaryPassword ? QStringLiteral("Saved logins: 1, stored format version 4, primary password set, "
                                                              "key: settings file, wrapped by the primary password")
                                             : QStringLiteral("Saved logins: 1, stored format version 4, primary password not set, "
                                                              "key: settings file, unprotected")),
             qPrintable(report));
    // The host is the sink's loopback address, and init turned tracking on.
    QVERIFY(report.contains(QLatin1String("Usage statistics: on, to 127.0.0.1")));

    // The log's last lines, as the file holds them, the newest last.
    const QStringList fileLines = linesOf(m_log->filePath());
    QVERIFY(fileLines.size() > 1);
    // The tail begins at the heading ending in "lines of the log:"; mid(1) below drops the
    // heading's own line.
    const int tail = report.indexOf(QLatin1String("lines of the log:\n"));
    QVERIFY(tail > 0);
    const QStringList reported = report.mid(tail).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
    QVERIFY(!reported.isEmpty() && reported.size() <= 60);
    QCOMPARE(reported, fileLines.mid(fileLines.indexOf(reported.first()), reported.size()));
    QVERIFY(reported.join(QLatin1Char('\n')).contains(QLatin1String("info a line just before the diagnostics are copied")));

    // Nothing secret: no user name, password, primary password, key or sealed value.
    QStringList secrets{UserName, Password, PrimaryPasswordText};
    QSettings settings;
    for (const QString &key : settings.allKeys()) {
        const QString value = settings.value(key).toString();
        // Values under the three credential groups count as secrets only at 8 or more characters,
        // so short values that could appear in ordinary report text by chance are left out.
        if (key.startsWith(CredentialSettings::CredentialsGroup) || key.startsWith(CredentialSettings::PlainDataKeyGroup)
            || key.startsWith(CredentialSettings::WrappedDataKeyGroup))
            if (value.size() >= 8)
                secrets << value;
    }
    // The three typed secrets plus at least two stored values must be found, or the check below
    // would prove little.
    QVERIFY(secrets.size() >= 5);
    for (const QString &secret : qAsConst(secrets))
        QVERIFY2(!report.contains(secret, Qt::CaseInsensitive), qPrintable(QStringLiteral("the report holds ") + secret.left(3)));
    // Nor does the log file itself.
    const QString log = linesOf(m_log->filePath()).join(QLatin1Char('\n'));
    for (const QString &secret : qAsConst(secrets))
        QVERIFY(!log.contains(secret, Qt::CaseInsensitive));
}

void TestAboutDialog::usageStatisticsEntryIsKeptAndStopsSending()
{
    QMenu *settingsMenu = nullptr;
    LauncherWindow first;
    settingsMenu = menuTitled(&first, interfaceText(TextId::SettingsMenu));
    QAction *entry = actionTitled(settingsMenu, interfaceText(TextId::SendUsageStatistics));
    QVERIFY(entry);
    QVERIFY(entry->isCheckable());
    // Checked because init turned tracking on.
    QVERIFY(entry->isChecked());  // on by default

    // Triggering the entry unchecks it, turns tracking off and saves false under
    // "usageStatistics".
    entry->trigger();
    QVERIFY(!entry->isChecked());
    QVERIFY(!Tracking::instance()->isEnabled());
    QCOMPARE(QSettings().value(QStringLiteral("usageStatistics")), QVariant(false));
    QTest::qWait(1500);  // anything the window's start queued has gone or been dropped
    // Cleared after the wait, so only the events added below could show up.
    m_sink.clearRequests();
    Tracking::instance()->addFunnelEvent(FunnelStep::MasterSelected);
    Tracking::instance()->addDeviceEvent();
    // Two seconds with tracking off, during which no request may reach the sink.
    QTest::qWait(2000);
    QCOMPARE(m_sink.requests().size(), 0);

    // Another window shows the same choice, and turning it on there turns it on everywhere.
    LauncherWindow second;
    QAction *secondEntry = actionTitled(menuTitled(&second, interfaceText(TextId::SettingsMenu)),
                                        interfaceText(TextId::SendUsageStatistics));
    // The second window reads the saved choice, so its entry starts unchecked.
    QVERIFY(secondEntry && !secondEntry->isChecked());
    secondEntry->trigger();
    // The first window's entry must follow the change made in the second.
    QVERIFY(entry->isChecked());
    QVERIFY(Tracking::instance()->isEnabled());
    QCOMPARE(QSettings().value(QStringLiteral("usageStatistics")), QVariant(true));
    m_sink.clearRequests();
    Tracking::instance()->addFunnelEvent(FunnelStep::MasterOptout);
    // Exactly one request must arrive within 8 seconds, and its body must name the opt-out step.
    QTRY_COMPARE_WITH_TIMEOUT(m_sink.requests().size(), 1, 8000);
    QVERIFY(m_sink.requests().first().body.contains("master_optout"));
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
