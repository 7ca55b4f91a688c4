#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// How the window and the pages are drawn. Where OpenGL is done in software (virtual machines,
// remote desktops, missing drivers), Qt Quick's OpenGL scene graph and Chromium's GPU compositing
// only add copies: there Qt Quick's software backend with Chromium's GPU off draws a canvas game
// at twice the frame rate for half the CPU. Where OpenGL is real, nothing changes.
//
// The software path leaves pages without WebGL, and the Flash player without WebGL draws blend
// modes, filters and BitmapData.draw() wrong. Where the OpenGL seen is a software rasterizer, the
// launcher therefore lets WebGL run on it, unless LAUNCHER_FLASH_WEBGL=0 or the setting
// view/softwareWebGL=false says no.
class DrawingPath
{
public:
    enum class Request { Automatic, Software, Hardware };
    // LAUNCHER_FLASH_WEBGL and view/softwareWebGL: unset, on or off.
    enum class Switch { Unset, On, Off };
    enum class Kind {
        // The engine's own way: Qt Quick's OpenGL scene graph, Chromium's GPU process as it sees fit.
        Hardware,
        // Qt Quick's software backend, Chromium's GPU off: no WebGL.
        Software,
        // The software path for the window and Chromium's compositing, with a GPU process kept
        // for WebGL alone on the software rasterizer the probe saw.
        SoftwareWithWebGL,
    };

    // The engine's own defaults, chosen by nobody.
    DrawingPath() = default;

    // "software", "hardware"; anything else (empty, "auto") leaves the choice to the probe.
    static Request parseRequest(const QString &text);
    // "1", "true", "on", "yes" and "0", "false", "off", "no"; anything else is unset.
    static Switch parseSwitch(const QString &text);
    // Renderer strings of OpenGL done on the CPU; empty means no OpenGL at all.
    static bool isSoftwareRenderer(const QString &renderer);
    // The GL_RENDERER string of a context made for the purpose; empty when none can be made.
    // Needs the application object.
    static QString probeOpenGLRenderer();

    // The environment variable wins over the setting, the setting over the probe, which runs only
    // when both leave the choice open. WebGL on a software rasterizer comes only with the probe's
    // own choice of the software path and a software rasterizer it saw, never for no OpenGL or a
    // real driver; its switches, environment over setting, can only turn it off.
    static DrawingPath choose(Request fromEnvironment, Request fromSetting, Switch webGLFromEnvironment,
                              Switch webGLFromSetting, const std::function<QString()> &probe);
    // choose() with LAUNCHER_DRAWING_PATH, "view/drawingPath", LAUNCHER_FLASH_WEBGL,
    // "view/softwareWebGL" and the real probe.
    static DrawingPath chooseForThisMachine();

    // The engine switches of the path added to flags (QTWEBENGINE_CHROMIUM_FLAGS); switches
    // already there are not repeated.
    QByteArray withEngineSwitches(const QByteArray &flags) const;
    // Before the first web view and before the web engine starts: sets QT_QUICK_BACKEND and adds
    // the path's switches to QTWEBENGINE_CHROMIUM_FLAGS; logs the choice.
    void apply() const;
    // Once the engine has started on OpenGL and before the first web view: the path with WebGL
    // switches Qt Quick to its software backend here, as the engine, told so before it started,
    // would turn its GPU off and with it WebGL. Starts the engine if nothing has yet.
    void applyAfterEngineStart() const;
    // What apply() last applied; the engine's defaults when it was never called.
    static DrawingPath applied();

    Kind kind() const { return m_kind; }
    bool isSoftware() const { return m_kind != Kind::Hardware; }
    // "software: OpenGL renderer llvmpipe (LLVM 15.0.6, 256 bits)", for the log and diagnostics.
    QString description() const;

private:
    DrawingPath(Kind kind, const QString &reason);

    Kind m_kind = Kind::Hardware;
    QString m_reason = QStringLiteral("not chosen: the engine's defaults");
};
