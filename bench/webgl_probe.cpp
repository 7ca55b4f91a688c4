// What WebGL a page gets from the engine as configured by the environment (QT_QUICK_BACKEND,
// QTWEBENGINE_CHROMIUM_FLAGS): loads the address given, which must set its title to a line that
// starts with "webgl", prints that title and ends. Used to try engine switches by experiment.
//
//   webgl_probe URL [TIMEOUT_MS]
#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QWebEngineView view;
    view.resize(640, 480);
    QObject::connect(&view, &QWebEngineView::titleChanged, &app, [](const QString &title) {
        if (!title.startsWith(QLatin1String("webgl")))
            return;
        std::printf("%s\n", qPrintable(title));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 30000, &app, [] {
        std::printf("webgl probe: no answer\n");
        QCoreApplication::exit(1);
    });
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    view.show();
    return app.exec();
}
