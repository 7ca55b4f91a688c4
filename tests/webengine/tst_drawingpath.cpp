/*
 * Checks how the launcher picks its drawing path: OpenGL, or software with or without WebGL. Small
 * cases cover the parsing of request and switch words, and which OpenGL renderer names count as
 * CPU rasterizers. choose() is then exercised with an environment request, a settings request, two
 * WebGL switches and a probe it may or may not call, along with the engine switches it produces.
 * Two tests run a real engine: one starts the demo launcher binary with an isolated home and reads
 * its log and its render processes' command lines from /proc; the last applies the software path
 * in this process, so it is declared last and QtTest runs it last.
 */
#include "webengine/drawingpath.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSettings>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QtTest>

// How the launcher draws: the choice between the OpenGL path and the software path (Qt Quick's
// software backend, Chromium's GPU off), what overrides it, and that it reaches the real engine,
// in this process and in the real demo launcher.
class TestDrawingPath : public QObject
{
    Q_OBJECT
private slots:
    void parseRequest_data();
    void parseRequest();
    void softwareRenderer_data();
    void softwareRenderer();
    void parseSwitch_data();
    void parseSwitch();
    void choice_data();
    void choice();
    void probeFindsTheDisplaysRenderer();
    void launcherChoosesAndTellsTheEngine_data();
    void launcherChoosesAndTellsTheEngine();
    // Last: it switches this process's engine to the software path.
    void softwarePathReachesQtQuickAndChromium();

private:
    // The command lines of the launcher's render processes (the zygote's children).
    static QStringList rendererCommandLines(qint64 launcherPid);
};

void TestDrawingPath::parseRequest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // Empty text and unknown words both fall back to Automatic. Matching ignores surrounding
    // spaces and case.
    QTest::newRow("unset") << QString() << int(DrawingPath::Request::Automatic);
    QTest::newRow("auto") << "auto" << int(DrawingPath::Request::Automatic);
    QTest::newRow("software") << "software" << int(DrawingPath::Request::Software);
    QTest::newRow("case and spaces") << " Software " << int(DrawingPath::Request::Software);
    QTest::newRow("hardware") << "hardware" << int(DrawingPath::Request::Hardware);
    QTest::newRow("unknown word") << "gpu" << int(DrawingPath::Request::Automatic);
}

void TestDrawingPath::parseRequest()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(int(DrawingPath::parseRequest(text)), expected);
}

void TestDrawingPath::softwareRenderer_data()
{
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<bool>("software");
    // An empty renderer, meaning no OpenGL at all, counts as software. Neither "LLVM" (the AMD
    // row) nor "Mesa" (the Intel row) alone makes a renderer software, and a virtual GPU backed by
    // a host driver counts as hardware.
    QTest::newRow("no OpenGL") << QString() << true;
    QTest::newRow("Mesa llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
    QTest::newRow("Mesa softpipe") << "softpipe" << true;
    QTest::newRow("Mesa swrast") << "Mesa X11 swrast" << true;
    QTest::newRow("SwiftShader") << "Google SwiftShader" << true;
    QTest::newRow("ANGLE on SwiftShader") << "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)" << true;
    QTest::newRow("Windows without a driver") << "GDI Generic" << true;
    QTest::newRow("Windows basic driver") << "Microsoft Basic Render Driver" << true;
    QTest::newRow("Intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
    QTest::newRow("AMD, compiled by LLVM") << "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)" << false;
    QTest::newRow("NVIDIA") << "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2" << false;
    QTest::newRow("virtual GPU with a host driver") << "virgl (Mesa Intel(R) Iris(R) Xe Graphics)" << false;
}

void TestDrawingPath::softwareRenderer()
{
    QFETCH(QString, renderer);
    QFETCH(bool, software);
    QCOMPARE(DrawingPath::isSoftwareRenderer(renderer), software);
}

void TestDrawingPath::parseSwitch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    using S = DrawingPath::Switch;
    // Unknown words, like empty text, give Unset, so a later source can still decide.
    QTest::newRow("unset") << QString() << int(S::Unset);
    QTest::newRow("0") << "0" << int(S::Off);
    QTest::newRow("false") << "false" << int(S::Off);
    QTest::newRow("off, case and spaces") << " Off " << int(S::Off);
    QTest::newRow("no") << "no" << int(S::Off);
    QTest::newRow("1") << "1" << int(S::On);
    QTest::newRow("true") << "true" << int(S::On);
    QTest::newRow("on") << "on" << int(S::On);
    QTest::newRow("yes") << "YES" << int(S::On);
    QTest::newRow("unknown word") << "maybe" << int(S::Unset);
}

void TestDrawingPath::parseSwitch()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(int(DrawingPath::parseSwitch(text)), expected);
}

void TestDrawingPath::choice_data()
{
    using R = DrawingPath::Request;
    using S = DrawingPath::Switch;
    using K = DrawingPath::Kind;
    // environment and setting are Request values, the two WebGL columns are Switch values, and
    // renderer is what the probe returns. probed says whether the probe must be called, and reason
    // is a substring expected in the description.
    QTest::addColumn<int>("environment");
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("webGLEnvironment");
    QTest::addColumn<int>("webGLSetting");
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("probed");
    QTest::addColumn<QString>("reason");
    const QString llvmpipe = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
    const QString nvidia = QStringLiteral("NVIDIA GeForce GTX 1060/PCIe/SSE2");
    // Example: nothing requested and both switches unset, so choose must probe. The probe returns
    // llvmpipe, a CPU rasterizer, which gives software with WebGL.
    QTest::newRow("probe: software GL") << int(R::Automatic) << int(R::Automatic) << int(S::Unset) << int(S::Unset) << llvmpipe
                                        << int(K::SoftwareWithWebGL) << true << "OpenGL renderer llvmpipe (LLVM 15.0.6, 256 bits)";
    QTest::newRow("probe: real GL") << int(R::Automatic) << int(R::Automatic) << int(S::Unset) << int(S::Unset) << nvidia
                                    << int(K::Hardware) << true << "OpenGL renderer NVIDIA GeForce GTX 1060/PCIe/SSE2";
    // WebGL switches do not turn a real GPU into a software path.
    QTest::newRow("probe: real GL, WebGL asked for") << int(R::Automatic) << int(R::Automatic) << int(S::On) << int(S::On) << nvidia
                                                     << int(K::Hardware) << true << "OpenGL renderer NVIDIA";
    // Without OpenGL there is no WebGL path, even when the environment asks for it.
    QTest::newRow("probe: no GL") << int(R::Automatic) << int(R::Automatic) << int(S::Unset) << int(S::Unset) << QString()
                                  << int(K::Software) << true << "no OpenGL";
    QTest::newRow("probe: no GL, WebGL asked for") << int(R::Automatic) << int(R::Automatic) << int(S::On) << int(S::Unset)
                                                   << QString() << int(K::Software) << true << "no OpenGL";
    // Between the WebGL switches, the environment wins over the setting in both directions, as the
    // four rows from here show.
    QTest::newRow("WebGL off by the environment") << int(R::Automatic) << int(R::Automatic) << int(S::Off) << int(S::Unset)
                                                  << llvmpipe << int(K::Software) << true << "WebGL off by LAUNCHER_FLASH_WEBGL";
    QTest::newRow("WebGL off by the setting") << int(R::Automatic) << int(R::Automatic) << int(S::Unset) << int(S::Off)
                                              << llvmpipe << int(K::Software) << true << "WebGL off by the setting view/softwareWebGL";
    QTest::newRow("environment on over setting off") << int(R::Automatic) << int(R::Automatic) << int(S::On) << int(S::Off)
                                                     << llvmpipe << int(K::SoftwareWithWebGL) << true << "OpenGL renderer llvmpipe";
    QTest::newRow("environment off over setting on") << int(R::Automatic) << int(R::Automatic) << int(S::Off) << int(S::On)
                                                     << llvmpipe << int(K::Software) << true << "WebGL off by LAUNCHER_FLASH_WEBGL";
    // An explicit request skips the probe (probed false), whatever the renderer would have been. A
    // software request never gets WebGL, and the environment request beats the setting.
    QTest::newRow("setting over real GL") << int(R::Automatic) << int(R::Software) << int(S::Unset) << int(S::Unset) << "NVIDIA"
                                          << int(K::Software) << false << "chosen by the setting view/drawingPath";
    QTest::newRow("setting over software GL") << int(R::Automatic) << int(R::Hardware) << int(S::Unset) << int(S::Unset) << llvmpipe
                                              << int(K::Hardware) << false << "chosen by the setting view/drawingPath";
    QTest::newRow("software asked for: no WebGL") << int(R::Automatic) << int(R::Software) << int(S::On) << int(S::On) << llvmpipe
                                                  << int(K::Software) << false << "chosen by the setting view/drawingPath";
    QTest::newRow("environment over setting") << int(R::Hardware) << int(R::Software) << int(S::Unset) << int(S::Unset) << llvmpipe
                                              << int(K::Hardware) << false << "chosen by LAUNCHER_DRAWING_PATH";
    QTest::newRow("environment alone") << int(R::Software) << int(R::Automatic) << int(S::Unset) << int(S::Unset) << "NVIDIA"
                                       << int(K::Software) << false << "chosen by LAUNCHER_DRAWING_PATH";
}

void TestDrawingPath::choice()
{
    QFETCH(int, environment);
    QFETCH(int, setting);
    QFETCH(int, webGLEnvironment);
    QFETCH(int, webGLSetting);
    QFETCH(QString, renderer);
    QFETCH(int, kind);
    QFETCH(bool, probed);
    QFETCH(QString, reason);
    // Counts calls to the probe, so the test can tell whether choose made an OpenGL context.
    int probes = 0;
    const DrawingPath path = DrawingPath::choose(DrawingPath::Request(environment), DrawingPath::Request(setting),
                                                 DrawingPath::Switch(webGLEnvironment), DrawingPath::Switch(webGLSetting), [&] {
                                                     ++probes;
                                                     return renderer;
                                                 });
    QCOMPARE(int(path.kind()), kind);
    // Making an OpenGL context costs start-up time; an override spares it.
    QCOMPARE(probes, probed ? 1 : 0);
    QVERIFY2(path.description().contains(reason), qPrintable(path.description()));
    // Indexed by kind, so these three prefixes rely on Kind's values being 0, 1 and 2 in the order
    // Hardware, Software, SoftwareWithWebGL.
    const char *const words[] = {"hardware: ", "software: ", "software with WebGL: "};
    QVERIFY2(path.description().startsWith(QLatin1String(words[kind])), qPrintable(path.description()));
    // The engine's block list is ignored only on a software rasterizer that the probe saw.
    const QByteArray flags = path.withEngineSwitches("--enable-logging");
    QCOMPARE(flags.contains("--ignore-gpu-blocklist"), kind == int(DrawingPath::Kind::SoftwareWithWebGL));
    // The same rule, worked out independently of kind. Example: the row "environment on over
    // setting off" has On and Off with llvmpipe probed, so the result is true.
    QCOMPARE(flags.contains("--ignore-gpu-blocklist"), probed && DrawingPath::isSoftwareRenderer(renderer) && !renderer.isEmpty()
                                                           && webGLEnvironment != int(DrawingPath::Switch::Off)
                                                           && (webGLEnvironment == int(DrawingPath::Switch::On)
                                                               || webGLSetting != int(DrawingPath::Switch::Off)));
    // Split into words, so that "--disable-gpu" is not matched inside "--disable-gpu-compositing".
    QCOMPARE(flags.split(' ').contains("--disable-gpu"), kind == int(DrawingPath::Kind::Software));
    QCOMPARE(flags.contains("--disable-gpu-compositing"), kind == int(DrawingPath::Kind::SoftwareWithWebGL));
    // Flags that were already there stay at the front.
    QVERIFY(flags.startsWith("--enable-logging"));
    // Applied twice, nothing is added twice.
    QCOMPARE(path.withEngineSwitches(flags), flags);
}

void TestDrawingPath::probeFindsTheDisplaysRenderer()
{
    // Xvfb's OpenGL is Mesa's, done on the CPU.
    const QString renderer = DrawingPath::probeOpenGLRenderer();
    // An empty name would mean the probe could not make a context at all.
    QVERIFY2(!renderer.isEmpty(), "no OpenGL context on the test display");
    QVERIFY2(DrawingPath::isSoftwareRenderer(renderer), qPrintable(renderer));
}

QStringList TestDrawingPath::rendererCommandLines(qint64 launcherPid)
{
    // Render processes are forked by a zygote: the launcher's grandchildren.
    QHash<qint64, qint64> parents;
    QHash<qint64, QByteArray> commandLines;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        // Skips /proc entries that are not process ids.
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // A process can exit between the listing and the open. It is then skipped.
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        // The command name in stat is in parentheses and may contain spaces. Taking the text after
        // the last ')' leaves the state as fields[0] and the parent pid as fields[1].
        const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
        if (fields.size() < 2)
            continue;
        parents.insert(pid, fields.at(1).toLongLong());
        // cmdline separates its arguments with NUL bytes. They become spaces so the flags can be
        // searched as one string.
        commandLines.insert(pid, cmdline.readAll().replace('\0', ' '));
    }
    QStringList found;
    for (auto it = commandLines.cbegin(); it != commandLines.cend(); ++it) {
        // A render process counts only if its parent's parent is the launcher.
        if (it.value().contains("--type=renderer") && parents.value(parents.value(it.key())) == launcherPid)
            found << QString::fromLocal8Bit(it.value());
    }
    return found;
}

void TestDrawingPath::launcherChoosesAndTellsTheEngine_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("webGL");
    QTest::addColumn<QString>("webGLSetting");
    QTest::addColumn<bool>("software");
    QTest::addColumn<QString>("logLine");
    // The expected log lines, each followed by its reason. The probed rows end at "OpenGL renderer
    // ", since the renderer name depends on the display.
    const QString withWebGL = QStringLiteral("Drawing path: software with WebGL: Qt Quick's software backend, Chromium's compositing on "
                                             "the CPU, its GPU thread for WebGL (OpenGL renderer ");
    const QString software = QStringLiteral("Drawing path: software: Qt Quick's software backend, Chromium's GPU off (");
    QTest::newRow("probed on Xvfb") << QString() << QString() << QString() << QString() << true << withWebGL;
    QTest::newRow("probed on Xvfb, WebGL off") << QString() << QString() << "0" << QString() << true
                                               << software + QStringLiteral("OpenGL renderer ");
    QTest::newRow("probed on Xvfb, WebGL off by the setting") << QString() << QString() << QString() << "false" << true
                                                              << software + QStringLiteral("OpenGL renderer ");
    QTest::newRow("environment: hardware") << "hardware" << QString() << QString() << QString() << false << "Drawing path: hardware: OpenGL (chosen by LAUNCHER_DRAWING_PATH)";
    QTest::newRow("setting: hardware") << QString() << "hardware" << QString() << QString() << false << "Drawing path: hardware: OpenGL (chosen by the setting view/drawingPath)";
    QTest::newRow("environment over setting") << "software" << "hardware" << QString() << QString() << true
                                              << software + QStringLiteral("chosen by LAUNCHER_DRAWING_PATH)");
}

void TestDrawingPath::launcherChoosesAndTellsTheEngine()
{
    QFETCH(QString, environment);
    QFETCH(QString, setting);
    QFETCH(QString, webGL);
    QFETCH(QString, webGLSetting);
    QFETCH(bool, software);
    QFETCH(QString, logLine);
    // LAUNCHER_DEMO_BINARY is a path fixed at build time. The test needs that binary to exist.
    QVERIFY(QFile::exists(QStringLiteral(LAUNCHER_DEMO_BINARY)));

    // The launcher runs with a fresh home, so it reads no existing settings, and the config
    // written below is the only one.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
    // TMPDIR too: the single-instance lock file lives there, and other tests start launchers.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const QString dir = home.filePath(QString::fromLatin1(name).toLower());
        QVERIFY(QDir().mkpath(dir));
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        processEnvironment.insert(QString::fromLatin1(name), dir);
    }
    // Removed so that overrides in the test's own environment cannot reach the launcher and decide
    // the path for it.
    processEnvironment.remove(QStringLiteral("QT_QUICK_BACKEND"));
    processEnvironment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    // An empty column means the variable is absent, not set to an empty value.
    if (webGL.isEmpty())
        processEnvironment.remove(QStringLiteral("LAUNCHER_FLASH_WEBGL"));
    else
        processEnvironment.insert(QStringLiteral("LAUNCHER_FLASH_WEBGL"), webGL);
    if (environment.isEmpty())
        processEnvironment.remove(QStringLiteral("LAUNCHER_DRAWING_PATH"));
    else
        processEnvironment.insert(QStringLiteral("LAUNCHER_DRAWING_PATH"), environment);
    if (!setting.isEmpty() || !webGLSetting.isEmpty()) {
        // The INI file under the isolated XDG_CONFIG_HOME that the test expects the demo launcher
        // to read its view settings from.
        QSettings settings(processEnvironment.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/Veltrix GmbH/Corsairgale Demo.conf"),
                           QSettings::IniFormat);
        if (!setting.isEmpty())
            settings.setValue(QStringLiteral("view/drawingPath"), setting);
        if (!webGLSetting.isEmpty())
            settings.setValue(QStringLiteral("view/softwareWebGL"), webGLSetting);
    }

    QProcess launcher;
    launcher.setProcessEnvironment(processEnvironment);
    // Merged, so that log lines written to stderr also end up in output.
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    launcher.start(QStringLiteral(LAUNCHER_DEMO_BINARY), QStringList());
    QVERIFY(launcher.waitForStarted(10000));
    QString output;
    QStringList renderers;
    // Nothing answers on the demo site's port: the launcher shows its offline page, which is
    // drawn by a render process all the same.
    const bool started = QTest::qWaitFor([&] {
        output += QString::fromLocal8Bit(launcher.readAll());
        renderers = rendererCommandLines(launcher.processId());
        return output.contains(logLine) && !renderers.isEmpty();
    }, 60000);
    // Killed before the checks, so a failing QVERIFY, which returns at once, still does not leave
    // the launcher running.
    launcher.kill();
    launcher.waitForFinished(10000);
    QVERIFY2(started, qPrintable(output));
    for (const QString &commandLine : qAsConst(renderers))
        QVERIFY2(commandLine.contains(QLatin1String("--disable-gpu-compositing")) == software, qPrintable(commandLine));
}

void TestDrawingPath::softwarePathReachesQtQuickAndChromium()
{
    // Switches the player put there themselves stay.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--enable-logging");
    // The software request means the probe is never called, so it just returns an empty string.
    DrawingPath::choose(DrawingPath::Request::Software, DrawingPath::Request::Automatic, DrawingPath::Switch::Unset,
                        DrawingPath::Switch::Unset, [] { return QString(); }).apply();
    QVERIFY(DrawingPath::applied().isSoftware());
    // The software path adds only "--disable-gpu", after the existing flag.
    QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), QByteArray("--enable-logging --disable-gpu"));

    QWebEngineView view;
    view.resize(320, 200);
    view.setHtml(QStringLiteral("<html><body style='background:#3a7'>drawn</body></html>"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QQuickWidget *surface = nullptr;
    // The view draws through a QQuickWidget child whose window and renderer appear only after the
    // first frame, so the test polls for them.
    QVERIFY(QTest::qWaitFor([&] {
        surface = view.findChild<QQuickWidget *>();
        return surface && surface->quickWindow() && surface->quickWindow()->rendererInterface();
    }, 20000));
    // Qt Quick really uses its software backend.
    QCOMPARE(surface->quickWindow()->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    QStringList renderers;
    QVERIFY(QTest::qWaitFor([&] {
        // Render processes are grandchildren of this test process.
        renderers = rendererCommandLines(QCoreApplication::applicationPid());
        return !renderers.isEmpty();
    }, 20000));
    for (const QString &commandLine : qAsConst(renderers)) {
        // Both the path's switch and the player's own flag reach each render process.
        QVERIFY2(commandLine.contains(QLatin1String("--disable-gpu-compositing")), qPrintable(commandLine));
        QVERIFY2(commandLine.contains(QLatin1String("--enable-logging")), qPrintable(commandLine));
    }
}

// QTEST_MAIN creates a QApplication here, which the widgets and the web view need.
QTEST_MAIN(TestDrawingPath)
#include "tst_drawingpath.moc"
