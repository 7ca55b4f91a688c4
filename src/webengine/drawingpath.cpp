/*
 * Chooses how Qt Quick and Chromium draw, and applies that choice. choose is a pure decision over
 * parsed environment values, settings and a probe callback, and chooseForThisMachine feeds it the
 * real inputs. apply writes the environment variables before the engine starts and records the
 * path in a process-wide static that applied() returns. applyAfterEngineStart then finishes the
 * WebGL variant once the engine is up, so it must come after apply.
 */
#include "webengine/drawingpath.h"

#include "config/settingskeys.h"
#include "webengine/launcherprofile.h"

#include <QDebug>
#include <QList>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSettings>

namespace {

const char environmentVariable[] = "LAUNCHER_DRAWING_PATH";
const char webGLEnvironmentVariable[] = "LAUNCHER_FLASH_WEBGL";

// A function-local static gives applied() a value, the engine's defaults, before apply() has ever
// run; apply overwrites it with a copy.
DrawingPath &appliedPath()
{
    static DrawingPath path;
    return path;
}

// Hardware adds no switch, so its flags keep their content and are only tidied by
// withEngineSwitches.
QList<QByteArray> engineSwitches(DrawingPath::Kind kind)
{
    switch (kind) {
    case DrawingPath::Kind::Hardware:
        return {};
    case DrawingPath::Kind::Software:
        return {"--disable-gpu"};
    case DrawingPath::Kind::SoftwareWithWebGL:
        // Pages and the window composited on the CPU as on the software path; the GPU thread
        // stays for WebGL, which the engine's block list would refuse on a software rasterizer.
        return {"--disable-gpu-compositing", "--ignore-gpu-blocklist"};
    }
    // Reached only for a value outside the three kinds.
    return {};
}

} // namespace

DrawingPath::DrawingPath(Kind kind, const QString &reason)
    : m_kind(kind)
    , m_reason(reason)
{
}

DrawingPath::Request DrawingPath::parseRequest(const QString &text)
{
    // Case and surrounding spaces are ignored: " Software " gives Software, while "auto" or an
    // empty string gives Automatic.
    const QString request = text.trimmed().toLower();
    if (request == QLatin1String("software"))
        return Request::Software;
    if (request == QLatin1String("hardware"))
        return Request::Hardware;
    return Request::Automatic;
}

DrawingPath::Switch DrawingPath::parseSwitch(const QString &text)
{
    const QString value = text.trimmed().toLower();
    // For example, "Yes" gives On and "2" gives Unset.
    for (const char *on : {"1", "true", "on", "yes"}) {
        if (value == QLatin1String(on))
            return Switch::On;
    }
    for (const char *off : {"0", "false", "off", "no"}) {
        if (value == QLatin1String(off))
            return Switch::Off;
    }
    return Switch::Unset;
}

bool DrawingPath::isSoftwareRenderer(const QString &renderer)
{
    // A renderer made only of spaces passes choose's empty check and is then counted as software
    // here, which leads to the WebGL variant.
    if (renderer.trimmed().isEmpty())
        return true;
    // Mesa's CPU drivers, Chromium's and ANGLE's, and Windows' fallbacks.
    static const char *const softwareNames[] = {"llvmpipe", "softpipe", "swrast", "swiftshader",
                                                "software rasterizer", "gdi generic", "basic render driver"};
    for (const char *name : softwareNames) {
        // The match is a case-insensitive substring test, so "llvmpipe (LLVM 15.0.6, 256 bits)"
        // counts as software.
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString DrawingPath::probeOpenGLRenderer()
{
    QOpenGLContext context;
    // A context that cannot be created yields an empty name, which choose reads as no OpenGL.
    if (!context.create())
        return QString();
    QOffscreenSurface surface;
    // The surface takes the context's format so that makeCurrent can pair the two.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return QString();
    const auto *renderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QString name = QString::fromLatin1(renderer);
    // Released while both objects still exist; the surface is destroyed before the context at the
    // end of the scope.
    context.doneCurrent();
    return name;
}

DrawingPath DrawingPath::choose(Request fromEnvironment, Request fromSetting, Switch webGLFromEnvironment,
                                Switch webGLFromSetting, const std::function<QString()> &probe)
{
    // An explicit request ends the choice here and ignores both WebGL switches, so "software" from
    // the environment or the settings never yields SoftwareWithWebGL.
    if (fromEnvironment != Request::Automatic) {
        return DrawingPath(fromEnvironment == Request::Software ? Kind::Software : Kind::Hardware,
                           QStringLiteral("chosen by %1").arg(QLatin1String(environmentVariable)));
    }
    if (fromSetting != Request::Automatic) {
        return DrawingPath(fromSetting == Request::Software ? Kind::Software : Kind::Hardware,
                           QStringLiteral("chosen by the setting %1").arg(SettingsKeys::DrawingPath));
    }
    // The probe is called only when neither request decided.
    const QString renderer = probe();
    if (renderer.isEmpty())
        return DrawingPath(Kind::Software, QStringLiteral("no OpenGL"));
    const QString seen = QStringLiteral("OpenGL renderer %1").arg(renderer);
    if (!isSoftwareRenderer(renderer))
        return DrawingPath(Kind::Hardware, seen);
    // The environment switch wins whenever it is set. With renderer "llvmpipe", environment On and
    // setting Off give SoftwareWithWebGL, and environment Unset with setting Off gives Software.
    if (webGLFromEnvironment == Switch::Off) {
        return DrawingPath(Kind::Software,
                           QStringLiteral("%1; WebGL off by %2").arg(seen, QLatin1String(webGLEnvironmentVariable)));
    }
    if (webGLFromEnvironment == Switch::Unset && webGLFromSetting == Switch::Off) {
        return DrawingPath(Kind::Software,
                           QStringLiteral("%1; WebGL off by the setting %2").arg(seen, SettingsKeys::SoftwareWebGL));
    }
    return DrawingPath(Kind::SoftwareWithWebGL, seen);
}

DrawingPath DrawingPath::chooseForThisMachine()
{
    // Reads the application's default settings scope, the same one SettingsKeys values are written
    // to.
    const QSettings settings;
    return choose(parseRequest(qEnvironmentVariable(environmentVariable)),
                  parseRequest(settings.value(SettingsKeys::DrawingPath).toString()),
                  parseSwitch(qEnvironmentVariable(webGLEnvironmentVariable)),
                  parseSwitch(settings.value(SettingsKeys::SoftwareWebGL).toString()),
                  &DrawingPath::probeOpenGLRenderer);
}

QByteArray DrawingPath::withEngineSwitches(const QByteArray &flags) const
{
    // simplified collapses runs of whitespace, and an empty input splits into one empty element
    // that the next line removes. For example, "--a  --disable-gpu" on the software path stays
    // "--a --disable-gpu".
    QList<QByteArray> parts = flags.simplified().split(' ');
    parts.removeAll(QByteArray());
    for (const QByteArray &engineSwitch : engineSwitches(m_kind)) {
        if (!parts.contains(engineSwitch))
            parts.append(engineSwitch);
    }
    return parts.join(' ');
}

void DrawingPath::apply() const
{
    // The WebGL variant leaves QT_QUICK_BACKEND unset, so the engine starts on OpenGL;
    // applyAfterEngineStart switches the backend later.
    if (m_kind == Kind::Software)
        qputenv("QT_QUICK_BACKEND", "software");
    // The current value is read back, so flags already placed there by the user or by other code
    // are kept.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", withEngineSwitches(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
    appliedPath() = *this;
    qInfo().noquote() << QStringLiteral("Drawing path: %1").arg(description());
}

void DrawingPath::applyAfterEngineStart() const
{
    if (m_kind != Kind::SoftwareWithWebGL)
        return;
    // The returned profile is discarded; the call is made only so the engine exists before the
    // backend switch.
    LauncherProfile::profile();
    QQuickWindow::setSceneGraphBackend(QStringLiteral("software"));
}

DrawingPath DrawingPath::applied()
{
    return appliedPath();
}

QString DrawingPath::description() const
{
    QString what;
    switch (m_kind) {
    case Kind::Hardware:
        what = QStringLiteral("hardware: OpenGL");
        break;
    case Kind::Software:
        what = QStringLiteral("software: Qt Quick's software backend, Chromium's GPU off");
        break;
    case Kind::SoftwareWithWebGL:
        what = QStringLiteral("software with WebGL: Qt Quick's software backend, Chromium's compositing on the CPU, "
                              "its GPU thread for WebGL");
        break;
    }
    // For example, "hardware: OpenGL (OpenGL renderer X)", where the part in parentheses is the
    // reason given by choose.
    return QStringLiteral("%1 (%2)").arg(what, m_reason);
}
