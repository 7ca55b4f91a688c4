// The yardstick for the launcher's start-up: the least a Qt WebEngine program does to show a page.
// It opens one window and loads the address given on the command line, nothing else.
//
//   minimal_browser URL [WIDTHxHEIGHT]
//
// The size gives the window the launcher's normal size before it is shown maximized, so that
// both programs render the same area (under Xvfb there is no window manager to maximize them).
#include "webengine/drawingpath.h"

#include <QApplication>
#include <QQuickWindow>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineView>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    // The launcher's own choice of drawing path for this machine, so that the comparison is of
    // what the launcher adds, not of how the engine draws: its switches before the engine starts,
    // Qt Quick's backend once it has.
    const DrawingPath path = DrawingPath::chooseForThisMachine();
    path.apply();
    QWebEngineProfile::defaultProfile();
    if (path.kind() == DrawingPath::Kind::SoftwareWithWebGL)
        QQuickWindow::setSceneGraphBackend(QStringLiteral("software"));
    QWebEngineView view;
    if (argc > 2) {
        const QStringList size = QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x'));
        if (size.size() == 2)
            view.resize(size.at(0).toInt(), size.at(1).toInt());
    }
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    view.showMaximized();
    return app.exec();
}
