#include "app/argumentvector.h"
#include "app/localesetup.h"
#include "app/packageupdatecheck.h"
#include "app/singleinstance.h"
#include "app/startup.h"
#include "app/startupwarmup.h"
#include "app/updatecheck.h"
#include "browser/webview.h"
#include "config/launcherconfig.h"
#include "flashplayer/flashplayerfiles.h"
#include "flashplayer/flashplayerscheme.h"
#include "login/passwordmanager.h"
#include "platform/launcherlog.h"
#include "relay/relaypolicy.h"
#include "relay/socketrelay.h"
#include "siterules/urlinterceptor.h"
#include "tracking/tracking.h"
#include "webengine/drawingpath.h"
#include "webengine/engineswitches.h"
#include "webengine/webenginedefaults.h"
#include "window/launcherwindow.h"
#include "window/launcherwindows.h"
#include "window/windowplacement.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>

#include <memory>

// Hybrid-graphics drivers look for these exported values and then run us on the discrete GPU.
extern "C" {
Q_DECL_EXPORT quint32 NvOptimusEnablement = 1;
Q_DECL_EXPORT quint32 AmdPowerXpressRequestHighPerformance = 1;
}

int main(int argc, char **argv)
{
    // The configuration is read before any application object exists: it names the settings store
    // and holds the browser switches that the application object must be built with.
    LauncherConfig *config = LauncherConfig::instance();
    QCoreApplication::setOrganizationName(config->gameConfig.organizationName());
    QCoreApplication::setApplicationName(config->gameConfig.gameName());

    // A second start only brings the running launcher to the front: it must not write settings,
    // send events or open the browser profile a second time.
    SingleInstance singleInstance(SingleInstance::serverName(config->gameConfig.organizationName(),
                                                             config->gameConfig.gameName(),
                                                             SingleInstance::currentUserName()));
    if (singleInstance.notifyRunningInstance())
        return 0;
    // Nobody answered; a launcher that is still closing holds its profile until it ends.
    if (!singleInstance.claim())
        return 0;
    // From here on the log is kept in a file too (a second start writes nothing, so not before).
    LauncherLog log(LauncherLog::defaultFilePath());

    // Before the first settings write and before the web engine makes its profile folders.
    protectSettingsFile();
    protectWebProfileFolders();

    QSettings settings;
    writeExecutionTimestamp(settings);
    writeUserIdentity(settings);

    const QStringList browserParameters = config->browserParameters;
    ArgumentVector arguments;
    arguments.appendProcessArguments(argc, argv);
    arguments.appendSwitches(browserParameters);

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 always scales to the screen.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
#endif
    FlashPlayerScheme::registerScheme();
    QApplication app(arguments.count(), arguments.data());
    // Needs the application object (its probe makes an OpenGL context) and must come before the
    // first web view and before the engine starts.
    DrawingPath::chooseForThisMachine().apply();
    EngineSwitches::apply();
    singleInstance.listen();
    // The window is gone at once, the process ends a moment later: a start in between must not be
    // handed to this launcher.
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &singleInstance, &SingleInstance::stopListening);
    // The plug-in switch and the maintenance tool are both relative to the application directory.
    const QString applicationDir = QCoreApplication::applicationDirPath();
    QDir::setCurrent(applicationDir);
    // The icon is set before the first window or message box, once the engine has started.
    StartupWarmUp warmUp(QStringLiteral(":/icons_256.ico"));

    PasswordManager *passwordManager = PasswordManager::instance();
    if (markCredentialReset(settings))
        passwordManager->store()->clearAllLogins();

    setupLocale(app);
    applyWebEngineDefaults();
    DrawingPath::applied().applyAfterEngineStart();
    QApplication::setWindowIcon(warmUp.windowIcon());

    QProcess *updateCheckProcess = nullptr;
    const bool updateStarted = runUpdateCheck(settings, updateCheckProcess);
    const std::unique_ptr<QProcess> updateCheckProcessOwner(updateCheckProcess);
    if (updateStarted)
        return 0;

    // The game's Flash content reaches its game servers over raw sockets, which a page cannot
    // open: the relay carries them, for the game site's pages and servers only, until the
    // launcher ends. Its addresses go to the player before the first page loads.
    std::unique_ptr<SocketRelay> socketRelay;
    if (FlashPlayerFiles::isAvailable()) {
        socketRelay = std::make_unique<SocketRelay>(RelayPolicy::fromConfiguration());
        if (socketRelay->start())
            FlashPlayerScheme::setSocketProxies(socketRelay->proxyEntries());
    }

    // Deletes itself when closed.
    auto *window = new LauncherWindow(passwordManager);
    URLInterceptor::VXRequestInterceptor::install(window, {FlashPlayerScheme::schemeName()});
    applyScreenResolution(window, config->gameConfig.screenResolution());
    addLauncherWindow(window);
    window->loadHomePage();
    WindowPlacement::show(window);
    QObject::connect(&singleInstance, &SingleInstance::activationRequested, window,
                     [window] { SingleInstance::bringToFront(window); });

    passwordManager->attachToWindow(window, window->currentPageFinder());
    Tracking::instance()->addDeviceEvent();
#ifdef Q_OS_LINUX
    // A Debian package learns of new versions from the system's package cache. apt-cache is asked
    // once the first page has loaded, not beside that load: it takes CPU the start needs (0.4 s of
    // it where apt keeps no cache file). The start never waits for its answer.
    auto firstLoad = std::make_shared<QMetaObject::Connection>();
    *firstLoad = QObject::connect(window->currentTab(), &QWebEngineView::loadFinished, window,
                                  [&settings, window, firstLoad] {
                                      QObject::disconnect(*firstLoad);
                                      startPackageUpdateCheck(settings, window);
                                  });
#endif

    return app.exec();
}
