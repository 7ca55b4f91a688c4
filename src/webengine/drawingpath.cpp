#include "webengine/drawingpath.h"

#include "config/settingskeys.h"

#include <QByteArray>
#include <QDebug>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSettings>

namespace {

const char environmentVariable[] = "LAUNCHER_DRAWING_PATH";

DrawingPath &appliedPath()
{
    static DrawingPath path;
    return path;
}

} // namespace

DrawingPath::DrawingPath(bool software, const QString &reason)
    : m_software(software)
    , m_reason(reason)
{
}

DrawingPath::Request DrawingPath::parseRequest(const QString &text)
{
    const QString request = text.trimmed().toLower();
    if (request == QLatin1String("software"))
        return Request::Software;
    if (request == QLatin1String("hardware"))
        return Request::Hardware;
    return Request::Automatic;
}

bool DrawingPath::isSoftwareRenderer(const QString &renderer)
{
    if (renderer.trimmed().isEmpty())
        return true;
    // Mesa's CPU drivers, Chromium's and ANGLE's, and Windows' fallbacks.
    static const char *const softwareNames[] = {"llvmpipe", "softpipe", "swrast", "swiftshader",
                                                "software rasterizer", "gdi generic", "basic render driver"};
    for (const char *name : softwareNames) {
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString DrawingPath::probeOpenGLRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return QString();
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return QString();
    const auto *renderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QString name = QString::fromLatin1(renderer);
    context.doneCurrent();
    return name;
}

DrawingPath DrawingPath::choose(Request fromEnvironment, Request fromSetting, const std::function<QString()> &probe)
{
    if (fromEnvironment != Request::Automatic) {
        return DrawingPath(fromEnvironment == Request::Software,
                           QStringLiteral("chosen by %1").arg(QLatin1String(environmentVariable)));
    }
    if (fromSetting != Request::Automatic) {
        return DrawingPath(fromSetting == Request::Software,
                           QStringLiteral("chosen by the setting %1").arg(SettingsKeys::DrawingPath));
    }
    const QString renderer = probe();
    if (renderer.isEmpty())
        return DrawingPath(true, QStringLiteral("no OpenGL"));
    return DrawingPath(isSoftwareRenderer(renderer), QStringLiteral("OpenGL renderer %1").arg(renderer));
}

DrawingPath DrawingPath::chooseForThisMachine()
{
    const Request fromEnvironment = parseRequest(qEnvironmentVariable(environmentVariable));
    const Request fromSetting = parseRequest(QSettings().value(SettingsKeys::DrawingPath).toString());
    return choose(fromEnvironment, fromSetting, &DrawingPath::probeOpenGLRenderer);
}

void DrawingPath::apply() const
{
    if (m_software) {
        qputenv("QT_QUICK_BACKEND", "software");
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.split(' ').contains("--disable-gpu"))
            flags += flags.isEmpty() ? "--disable-gpu" : " --disable-gpu";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    appliedPath() = *this;
    qInfo().noquote() << QStringLiteral("Drawing path: %1").arg(description());
}

DrawingPath DrawingPath::applied()
{
    return appliedPath();
}

QString DrawingPath::description() const
{
    return QStringLiteral("%1 (%2)").arg(m_software ? QStringLiteral("software: Qt Quick's software backend, Chromium's GPU off")
                                                    : QStringLiteral("hardware: OpenGL"),
                                         m_reason);
}
