#include "browser/webview.h"
#include "config/launcherconfig.h"
#include "flashplayer/flashplayerfiles.h"
#include "flashplayer/flashplayerscheme.h"
#include "login/passwordmanager.h"
#include "webengine/drawingpath.h"
#include "webengine/engineswitches.h"
#include "siterules/urlinterceptor.h"
#include "tracking/tracking.h"
#include "window/launcherwindow.h"

#include "generatedswf.h"
#include "logcapture.h"
#include "loopbackhttpserver.h"
#include "pageinput.h"
#include "testsettings.h"
#include "toplevelwidgets.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <memory>

using Response = LoopbackHttpServer::Response;

// Movies that use blend modes, filters and BitmapData.draw(), drawn by the launcher on its own
// choice of drawing path on a display without a GPU (Xvfb: Mesa's llvmpipe), each compared at a
// few points with the picture a model of the movie gives.
namespace {

const QSize kStageSize(400, 300);
// The colours of scripts/swfgen.py's defaults for the kinds used here.
const QColor kStage(0x00, 0xa0, 0x50);
const QColor kLower(0xc0, 0x20, 0x70);
const QColor kUpper(0x60, 0xc0, 0xf0);
const QColor kGlow(0xff, 0xff, 0x00);
// A few levels of rounding in the player and the blending.
const int kTolerance = 12;

// What the movie shows, drawn by the test: QPainter's own blending stands for the player's.
struct Model
{
    QImage picture;
    // Where the picture is compared: named points, each at least a few pixels from any edge
    // that a renderer may draw soft, unless the point is about that edge.
    QList<QPair<QString, QPoint>> samples;
    // A point whose colour comes without any effect: once it and the stage show, the movie is there.
    QPoint plain;
};

QImage stagePicture()
{
    QImage picture(kStageSize, QImage::Format_ARGB32_Premultiplied);
    picture.fill(kStage);
    return picture;
}

// swfgen blend: the lower rectangle at 40-200 x 30-150; the group of the upper one at 120-280 x
// 90-210 and the inner one at 140-260 x 110-190, blended as a whole.
const QColor kInner(0xf0, 0xd0, 0x40);

QImage upperGroup()
{
    QImage group(kStageSize, QImage::Format_ARGB32_Premultiplied);
    group.fill(Qt::transparent);
    QPainter painter(&group);
    painter.fillRect(QRect(120, 90, 160, 120), kUpper);
    painter.fillRect(QRect(140, 110, 120, 80), kInner);
    return group;
}

Model blendModel(QPainter::CompositionMode mode)
{
    Model model{stagePicture(), {}, QPoint(60, 50)};
    QPainter painter(&model.picture);
    painter.fillRect(QRect(40, 30, 160, 120), kLower);
    painter.setCompositionMode(mode);
    painter.drawImage(0, 0, upperGroup());
    painter.end();
    model.samples = {{QStringLiteral("inner over lower"), QPoint(170, 130)},
                     {QStringLiteral("upper over lower"), QPoint(128, 98)},
                     {QStringLiteral("lower alone"), QPoint(60, 50)},
                     {QStringLiteral("inner alone"), QPoint(240, 170)},
                     {QStringLiteral("upper alone"), QPoint(270, 200)},
                     {QStringLiteral("stage"), QPoint(350, 260)}};
    return model;
}

// swfgen blend --mode erase: everything in a layer, the group erasing the lower rectangle.
Model eraseModel()
{
    QImage layer(kStageSize, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter inLayer(&layer);
    inLayer.fillRect(QRect(40, 30, 160, 120), kLower);
    inLayer.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    inLayer.drawImage(0, 0, upperGroup());
    inLayer.end();
    Model model{stagePicture(), {}, QPoint(60, 50)};
    QPainter painter(&model.picture);
    painter.drawImage(0, 0, layer);
    painter.end();
    model.samples = {{QStringLiteral("inner over lower"), QPoint(170, 130)},
                     {QStringLiteral("upper over lower"), QPoint(128, 98)},
                     {QStringLiteral("lower alone"), QPoint(60, 50)},
                     {QStringLiteral("upper alone"), QPoint(270, 200)}};
    return model;
}

// swfgen filter: the rectangle at 120-280 x 90-210.
const QRect kFiltered(120, 90, 160, 120);

// An outer glow of blur 16 and strength 100 is opaque wherever the blurred shape reaches more
// than a trace: within a few pixels of the outline it is the glow's colour.
Model glowModel()
{
    Model model{stagePicture(), {}, QPoint(200, 150)};
    QPainter painter(&model.picture);
    painter.fillRect(kFiltered.adjusted(-4, -4, 4, 4), kGlow);
    painter.fillRect(kFiltered, kLower);
    painter.end();
    model.samples = {{QStringLiteral("inside"), QPoint(200, 150)},
                     {QStringLiteral("ring left"), QPoint(117, 150)},
                     {QStringLiteral("ring right"), QPoint(282, 150)},
                     {QStringLiteral("ring top"), QPoint(200, 87)},
                     {QStringLiteral("ring bottom"), QPoint(200, 212)},
                     {QStringLiteral("stage"), QPoint(40, 40)}};
    return model;
}

// A black drop shadow 20 px away at 45 degrees, hardly blurred, under the rectangle.
Model shadowModel()
{
    Model model{stagePicture(), {}, QPoint(200, 150)};
    const double offset = 20.0 * std::cos(M_PI / 4);
    QPainter painter(&model.picture);
    painter.fillRect(QRectF(kFiltered).translated(offset, offset), Qt::black);
    painter.fillRect(kFiltered, kLower);
    painter.end();
    model.samples = {{QStringLiteral("inside"), QPoint(200, 150)},
                     {QStringLiteral("shadow right"), QPoint(287, 160)},
                     {QStringLiteral("shadow below"), QPoint(200, 217)},
                     {QStringLiteral("stage"), QPoint(40, 40)}};
    return model;
}

// A blur of 16 in one pass is a box 16 pixels wide in each direction: a pixel's share of the
// rectangle is the part of the box around its centre that the rectangle covers.
Model blurModel()
{
    Model model{stagePicture(), {}, QPoint(40, 40)};
    const auto share = [](double centre, double from, double to) {
        return qBound(0.0, (qMin(centre + 8, to) - qMax(centre - 8, from)) / 16, 1.0);
    };
    for (int y = 0; y < kStageSize.height(); ++y) {
        for (int x = 0; x < kStageSize.width(); ++x) {
            const double covered = share(x + 0.5, kFiltered.left(), kFiltered.left() + kFiltered.width())
                * share(y + 0.5, kFiltered.top(), kFiltered.top() + kFiltered.height());
            const auto mix = [covered](int over, int under) { return qRound(over * covered + under * (1 - covered)); };
            model.picture.setPixelColor(x, y, QColor(mix(kLower.red(), kStage.red()), mix(kLower.green(), kStage.green()),
                                                     mix(kLower.blue(), kStage.blue())));
        }
    }
    model.samples = {{QStringLiteral("inside"), QPoint(200, 150)},
                     {QStringLiteral("outside the left edge"), QPoint(116, 150)},
                     {QStringLiteral("inside the left edge"), QPoint(123, 150)},
                     {QStringLiteral("outside the top edge"), QPoint(200, 86)},
                     {QStringLiteral("corner"), QPoint(121, 91)},
                     {QStringLiteral("stage"), QPoint(40, 40)}};
    return model;
}

// The colour matrix swaps red and blue and inverts green: (r, g, b) -> (b, 255 - g, r).
Model matrixModel()
{
    Model model{stagePicture(), {}, QPoint(40, 40)};
    QPainter painter(&model.picture);
    painter.fillRect(kFiltered, QColor(kLower.blue(), 255 - kLower.green(), kLower.red()));
    painter.end();
    model.samples = {{QStringLiteral("inside"), QPoint(200, 150)},
                     {QStringLiteral("near the edge"), QPoint(126, 96)},
                     {QStringLiteral("stage"), QPoint(40, 40)}};
    return model;
}

// swfgen bitmapdraw: a 240x180 bitmap in the lower colour at the stage's top left, the upper
// colour drawn into it at 120-360 x 90-270 with the blend mode, clipped to the bitmap.
Model bitmapDrawModel(QPainter::CompositionMode mode)
{
    QImage bitmap(240, 180, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(kLower);
    QPainter drawing(&bitmap);
    drawing.setCompositionMode(mode);
    drawing.fillRect(QRect(120, 90, 240, 180), kUpper);
    drawing.end();
    Model model{stagePicture(), {}, QPoint(60, 45)};
    QPainter painter(&model.picture);
    painter.drawImage(0, 0, bitmap);
    painter.end();
    model.samples = {{QStringLiteral("drawn with the blend mode"), QPoint(180, 135)},
                     {QStringLiteral("bitmap alone"), QPoint(60, 45)},
                     {QStringLiteral("stage beside"), QPoint(320, 100)},
                     {QStringLiteral("stage below"), QPoint(180, 250)}};
    return model;
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= kTolerance && qAbs(a.green() - b.green()) <= kTolerance
        && qAbs(a.blue() - b.blue()) <= kTolerance;
}

QByteArray moviePage(const QByteArray &movie)
{
    return "<!DOCTYPE html><html><head><style>body{margin:0;background:#fff}</style></head><body>"
           "<object type=\"application/x-shockwave-flash\" data=\"" + movie + "\" width=\"400\" height=\"300\">"
           "</object></body></html>";
}

// The renderer a launcher on this drawing path gives the Flash player.
QString expectedRenderer()
{
    return DrawingPath::applied().kind() == DrawingPath::Kind::Software ? QStringLiteral("canvas") : QStringLiteral("webgl");
}

} // namespace

Q_DECLARE_METATYPE(Model)

class TestFlashDrawing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void launcherGivesWebGLOnASoftwareRasterizer();
    void movieDrawsAsTheModel_data();
    void movieDrawsAsTheModel();
    void withoutWebGLTheSameMoviesDrawWrong();

private:
    QColor colourAt(WebView *view, const QPoint &pagePoint);

    std::unique_ptr<TestSettings> m_settings;
    LoopbackHttpServer m_server;
    QObject m_interceptorOwner;
    PasswordManager m_credentials;
    std::unique_ptr<LauncherWindow> m_window;
    QHash<QString, QByteArray> m_movies;
};

void TestFlashDrawing::initTestCase()
{
    if (!FlashPlayerFiles::isAvailable())
        QSKIP("built without the Flash player");
    m_settings = std::make_unique<TestSettings>(QStringLiteral("Veltrix GmbH"), QStringLiteral("FlashDrawingTest"));
    m_server.setHandler([this](const LoopbackHttpServer::Request &request) {
        const QString name = request.path.mid(1);
        if (m_movies.contains(name))
            return Response::text(m_movies.value(name), "application/x-shockwave-flash");
        const QString movie = QUrlQuery(QUrl(QString::fromLatin1(request.target))).queryItemValue(QStringLiteral("swf"));
        return Response::html(moviePage(movie.toLatin1()));
    });
    QVERIFY(m_server.listen());
    GameConfig &config = LauncherConfig::instance()->gameConfig;
    config.setGameUrl(m_server.url(QStringLiteral("/")).toString());
    config.setDdnaUrl(QString());
    URLInterceptor::VXRequestInterceptor::install(&m_interceptorOwner, {FlashPlayerScheme::schemeName()});
}

void TestFlashDrawing::init()
{
    m_window = std::make_unique<LauncherWindow>(&m_credentials);
    QVERIFY(showExposed(m_window.get(), QSize(900, 700)));
}

void TestFlashDrawing::cleanup()
{
    m_window.reset();
}

void TestFlashDrawing::cleanupTestCase()
{
    Tracking::instance()->shutdown();
}

QColor TestFlashDrawing::colourAt(WebView *view, const QPoint &pagePoint)
{
    // What the X server shows: the engine draws outside the widget tree.
    const QPoint inWindow = view->mapTo(m_window.get(), pagePoint);
    const QImage image = m_window->windowHandle()->screen()->grabWindow(m_window->winId(), inWindow.x(), inWindow.y(), 1, 1).toImage();
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

void TestFlashDrawing::launcherGivesWebGLOnASoftwareRasterizer()
{
    // Xvfb's OpenGL is Mesa's llvmpipe; the launcher's own choice is run by main() below.
    QVERIFY2(DrawingPath::isSoftwareRenderer(DrawingPath::probeOpenGLRenderer()), "the test display has a GPU");
    if (qEnvironmentVariable("LAUNCHER_FLASH_WEBGL") == QLatin1String("0"))
        QCOMPARE(DrawingPath::applied().kind(), DrawingPath::Kind::Software);
    else
        QCOMPARE(DrawingPath::applied().kind(), DrawingPath::Kind::SoftwareWithWebGL);
    WebView *view = m_window->currentTab();
    QVERIFY(view && PageInput::load(view->page(), m_server.url(QStringLiteral("/plain"))));
    const QString script = QStringLiteral(
        "(function () { var c = document.createElement('canvas'); var gl = c.getContext('webgl2') || c.getContext('webgl');"
        " if (!gl) return 'none'; var info = gl.getExtension('WEBGL_debug_renderer_info');"
        " return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER); })()");
    const QString renderer = PageInput::answerOf(view->page(), script).toString();
    if (expectedRenderer() == QLatin1String("webgl"))
        QVERIFY2(DrawingPath::isSoftwareRenderer(renderer) && renderer != QLatin1String("none"), qPrintable(renderer));
    else
        QCOMPARE(renderer, QStringLiteral("none"));
}

void TestFlashDrawing::movieDrawsAsTheModel_data()
{
    QTest::addColumn<QString>("movie");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Model>("model");

    QTest::newRow("multiply") << "blend" << QStringList{"--mode", "multiply"} << blendModel(QPainter::CompositionMode_Multiply);
    QTest::newRow("difference") << "blend" << QStringList{"--mode", "difference"} << blendModel(QPainter::CompositionMode_Difference);
    QTest::newRow("erase in a layer") << "blend" << QStringList{"--mode", "erase"} << eraseModel();
    QTest::newRow("glow") << "filter" << QStringList{"--filter", "glow"} << glowModel();
    QTest::newRow("drop shadow") << "filter" << QStringList{"--filter", "shadow"} << shadowModel();
    QTest::newRow("blur") << "filter" << QStringList{"--filter", "blur"} << blurModel();
    QTest::newRow("colour matrix") << "filter" << QStringList{"--filter", "matrix"} << matrixModel();
    QTest::newRow("BitmapData.draw multiply") << "bitmapdraw" << QStringList{"--mode", "multiply"}
                                              << bitmapDrawModel(QPainter::CompositionMode_Multiply);
}

void TestFlashDrawing::movieDrawsAsTheModel()
{
    QFETCH(QString, movie);
    QFETCH(QStringList, options);
    QFETCH(Model, model);

    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-"))
        + QStringLiteral(".swf");
    const QByteArray swf = generatedSwf(movie, options);
    QVERIFY(!swf.isEmpty());
    m_movies.insert(name, swf);

    LogCapture log;
    WebView *view = m_window->currentTab();
    QUrl address = m_server.url(QStringLiteral("/movie"));
    address.setQuery(QStringLiteral("swf=/") + name);
    QVERIFY(view && PageInput::load(view->page(), address));
    const QColor plain = model.picture.pixelColor(model.plain);
    // The movie is there once a point without any effect shows its colour.
    QVERIFY2(QTest::qWaitFor([&] { return near(colourAt(view, model.plain), plain); }, 30000),
             qPrintable(QStringLiteral("no movie: %1 at the plain point").arg(colourAt(view, model.plain).name())));
    // A few frames more for what the player draws after the first.
    QTest::qWait(500);

    QStringList wrong;
    for (const auto &sample : qAsConst(model.samples)) {
        const QColor seen = colourAt(view, sample.second);
        const QColor expected = model.picture.pixelColor(sample.second);
        if (!near(seen, expected))
            wrong << QStringLiteral("%1 (%2,%3): %4, the model %5").arg(sample.first).arg(sample.second.x()).arg(sample.second.y())
                         .arg(seen.name(), expected.name());
    }
    // Which renderer the player got: once for the page, in its own words.
    const QString line = QStringLiteral("Flash player: renderer %1").arg(expectedRenderer());
    QVERIFY2(QTest::qWaitFor([&] { return log.count(line) == 1; }, 5000), qPrintable(log.texts().join(QLatin1Char('\n'))));
    QCOMPARE(log.countStartingWith(QStringLiteral("Flash player: renderer")), 1);
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("drawn unlike the model at ") + wrong.join(QStringLiteral("; "))));
}

void TestFlashDrawing::withoutWebGLTheSameMoviesDrawWrong()
{
    if (qEnvironmentVariableIsSet("LAUNCHER_FLASH_WEBGL"))
        QSKIP("the run this one starts");
    // This program again, with WebGL turned off as a player would: the Flash player says it got
    // its canvas renderer, and every movie above draws unlike its model; so each of them shows
    // what WebGL changes.
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LAUNCHER_FLASH_WEBGL"), QStringLiteral("0"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("launcherGivesWebGLOnASoftwareRasterizer"), QStringLiteral("movieDrawsAsTheModel")});
    QVERIFY(run.waitForFinished(200000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    QVERIFY2(output.contains(QLatin1String("PASS   : TestFlashDrawing::launcherGivesWebGLOnASoftwareRasterizer()")), qPrintable(output));
    int rows = 0;
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        static const QRegularExpression result(QStringLiteral("^(PASS|FAIL!) +: TestFlashDrawing::movieDrawsAsTheModel\\((.*)\\)"));
        const QRegularExpressionMatch match = result.match(line);
        if (!match.hasMatch())
            continue;
        ++rows;
        QVERIFY2(match.captured(1) == QLatin1String("FAIL!"), qPrintable(match.captured(2) + QStringLiteral(" draws right without WebGL")));
    }
    QCOMPARE(rows, 8);
    // Failed at the pictures, not at the movie's loading: each row logged the canvas renderer.
    QCOMPARE(output.count(QStringLiteral("drawn unlike the model at ")), rows);
    QCOMPARE(output.count(QStringLiteral("Flash player: renderer canvas")), rows);
    QCOMPARE(output.count(QStringLiteral("Flash player: renderer webgl")), 0);
}

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    FlashPlayerScheme::registerScheme();
    // tests/run-test.sh turns Chromium's GPU off for every test; here the launcher's own choice
    // of drawing path decides, as in main() of the launcher.
    QList<QByteArray> flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ');
    flags.removeAll(QByteArray("--disable-gpu"));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.join(' '));
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.xcb.warning=false"));
    app.setAttribute(Qt::AA_Use96Dpi, true);
    DrawingPath::chooseForThisMachine().apply();
    EngineSwitches::apply();
    DrawingPath::applied().applyAfterEngineStart();
    TestFlashDrawing testObject;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&testObject, argc, argv);
}

#include "tst_flashdrawing.moc"
