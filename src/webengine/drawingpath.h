#pragma once

#include <QString>

#include <functional>

// How the window and the pages are drawn. Where OpenGL is done in software (virtual machines,
// remote desktops, missing drivers), Qt Quick's OpenGL scene graph and Chromium's GPU compositing
// only add copies: there Qt Quick's software backend with Chromium's GPU off draws a canvas game
// at twice the frame rate for half the CPU. Where OpenGL is real, nothing changes.
class DrawingPath
{
public:
    enum class Request { Automatic, Software, Hardware };

    // The engine's own defaults, chosen by nobody.
    DrawingPath() = default;

    // "software", "hardware"; anything else (empty, "auto") leaves the choice to the probe.
    static Request parseRequest(const QString &text);
    // Renderer strings of OpenGL done on the CPU; empty means no OpenGL at all.
    static bool isSoftwareRenderer(const QString &renderer);
    // The GL_RENDERER string of a context made for the purpose; empty when none can be made.
    // Needs the application object.
    static QString probeOpenGLRenderer();

    // The environment variable wins over the setting, the setting over the probe, which runs only
    // when both leave the choice open.
    static DrawingPath choose(Request fromEnvironment, Request fromSetting, const std::function<QString()> &probe);
    // choose() with LAUNCHER_DRAWING_PATH, the "view/drawingPath" setting and the real probe.
    static DrawingPath chooseForThisMachine();

    // Before the first web view and before the web engine starts: sets QT_QUICK_BACKEND and adds
    // --disable-gpu to QTWEBENGINE_CHROMIUM_FLAGS for the software path; logs the choice.
    void apply() const;
    // What apply() last applied; the engine's defaults when it was never called.
    static DrawingPath applied();

    bool isSoftware() const { return m_software; }
    // "software: OpenGL renderer llvmpipe (LLVM 15.0.6, 256 bits)", for the log and diagnostics.
    QString description() const;

private:
    DrawingPath(bool software, const QString &reason);

    bool m_software = false;
    QString m_reason = QStringLiteral("not chosen: the engine's defaults");
};
