// A second yardstick for the launcher's start-up: the bare engine inside the frame that the
// launcher's window has to have, and nothing of the launcher itself. A main window with four menus
// in its menu bar, a one-pixel progress line over a tab container with one closable tab holding
// the view, shown at its normal size before the page is loaded and then maximized, in the order
// the launcher's start-up follows. No scripts, web channel, interceptor, settings or analytics.
//
//   framed_browser URL [WIDTHxHEIGHT]
#include "webengine/drawingpath.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QQuickWindow>
#include <QUrl>
#include <QVBoxLayout>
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

    QMainWindow window;
    for (const char *title : {"&File", "&View", "&Settings", "&About"}) {
        QMenu *menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        menu->addAction(QStringLiteral("First"));
        menu->addAction(QStringLiteral("Second"));
    }
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *progress = new QProgressBar;
    progress->setMaximumHeight(1);
    progress->setTextVisible(false);
    layout->addWidget(progress);
    auto *tabs = new QTabWidget;
    tabs->setDocumentMode(true);
    tabs->tabBar()->setTabsClosable(true);
    auto *view = new QWebEngineView;
    QObject::connect(view, &QWebEngineView::loadProgress, progress, &QProgressBar::setValue);
    tabs->addTab(view, QStringLiteral("Loading"));
    layout->addWidget(tabs);
    window.setCentralWidget(central);

    if (argc > 2) {
        const QStringList size = QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x'));
        if (size.size() == 2)
            window.resize(size.at(0).toInt(), size.at(1).toInt());
    }
    window.show();
    view->load(QUrl(QString::fromLocal8Bit(argv[1])));
    window.showMaximized();
    return app.exec();
}
