#pragma once

#include "flashplayer/flashplayerscheme.h"
#include "webengine/engineswitches.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QtTest>

// main() for QtTest executables that build Qt WebEngine widgets: WebEngine needs shared OpenGL
// contexts requested before the application object exists (QTEST_MAIN cannot do that).
#define LAUNCHER_WEBENGINE_TEST_MAIN(TestObject)                                                   \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                \
        FlashPlayerScheme::registerScheme();                                                       \
        EngineSwitches::apply();                                                                   \
        QApplication app(argc, argv);                                                              \
        /* Xvfb runs without a window manager: focus requests on unmapped windows fail there. */  \
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.xcb.warning=false"));              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject testObject;                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&testObject, argc, argv);                                              \
    }
