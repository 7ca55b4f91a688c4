#include "browser/tabwidget.h"
#include "browser/webpage.h"
#include "browser/webview.h"
#include "config/launcherconfig.h"
#include "config/settingskeys.h"
#include "flashplayer/flashplayerfiles.h"
#include "flashplayer/flashplayerscheme.h"
#include "flashplayer/flashplayerscript.h"
#include "login/passwordmanager.h"
#include "relay/relaypolicy.h"
#include "relay/socketrelay.h"
#include "siterules/gamesite.h"
#include "siterules/urlinterceptor.h"
#include "texts/interfacetext.h"
#include "tracking/tracking.h"
#include "webengine/launcherprofile.h"
#include "window/launcherwindow.h"

#include "generatedswf.h"
#include "logcapture.h"
#include "loopbackhttpserver.h"
#include "pageinput.h"
#include "standindesktop.h"
#include "testsettings.h"
#include "tlsloopbackserver.h"
#include "toplevelwidgets.h"
#include "webenginetestmain.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QScreen>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWindow>
#include <QtTest>

#include <memory>

using Response = LoopbackHttpServer::Response;

namespace {

// The generated test movie: its stage in kStage, a rectangle in kBox over 10-40 % of each side.
const QColor kStage(0x00, 0xa0, 0x50);
// The box covers 10-40 % of each side, so on the 400 x 300 stage it spans 40-160 x 30-120; the
// stage-size quarter point (100, 75) lands inside it and the three-quarter point (300, 225) lands
// on bare stage.
const QColor kBox(0xc0, 0x20, 0x70);
// Matches the width and height attributes that every page builder below writes, so a page point
// maps one to one onto a stage point when the movie sits at the page origin.
const QSize kMovieSize(400, 300);

// Appended to every movie page. Movies built with "--ready movieReady" or "--signal movieReady"
// call movieReady, which tests poll as window.movieIsReady. On load the document posts to its
// parent whether its own scripts can see the plug-in; framingPage collects these messages.
const QByteArray kMovieFrameReport = R"(
<script>
  function movieReady() { window.movieIsReady = true; }
  // What this document's own scripts see, for a page that embeds it as a frame.
  window.addEventListener('load', function () {
    parent.postMessage({flash: !!navigator.plugins.namedItem('Shockwave Flash')}, '*');
  });
</script>)";

// Builds a movie page for one of three markups. "embed" and "classid" must match exactly; any
// other tag, including an empty one, gives an object element with a type attribute and
// allowScriptAccess. The movie path is written into the attribute as given.
QByteArray moviePage(const QByteArray &tag, const QByteArray &movie = "/colours.swf")
{
    QByteArray embed;
    // The classid variant carries no type attribute: the movie is named only through its param, so
    // this row checks that the launcher finds it that way too.
    if (tag == "embed")
        embed = "<embed type=\"application/x-shockwave-flash\" src=\"" + movie + "\" width=\"400\" height=\"300\">";
    else if (tag == "classid")
        embed = "<object classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" width=\"400\" height=\"300\">"
                "<param name=\"movie\" value=\"" + movie + "\"></object>";
    else
        embed = "<object type=\"application/x-shockwave-flash\" data=\"" + movie + "\" width=\"400\" height=\"300\">"
                "<param name=\"allowScriptAccess\" value=\"always\"></object>";
    // The report script follows the embed in all three variants, so a framed movie page posts its
    // message whichever markup it uses.
    return "<!DOCTYPE html><html><head><style>body{margin:0;background:#fff}</style></head><body>" + embed
        + kMovieFrameReport + "</body></html>";
}

// How sites embed Flash: detect the plug-in and its version first, and only then write the
// movie into the page; without a plug-in they show a text instead.
const QByteArray kDetectingPage = R"(<!DOCTYPE html><html><head><style>body{margin:0;background:#fff}</style>
<script>
  var description = navigator.plugins['Shockwave Flash'] && navigator.plugins['Shockwave Flash'].description;
  var mimeType = navigator.mimeTypes['application/x-shockwave-flash'];
  var version = description ? parseInt(description.replace(/^.*?(\d+)\..*$/, '$1'), 10) : 0;
  window.detected = !!(mimeType && mimeType.enabledPlugin) && version >= 9;
</script></head><body><div id="game">Get Flash to play</div>
<script>
  if (window.detected) {
    var movie = document.createElement('object');
    movie.setAttribute('type', 'application/x-shockwave-flash');
    movie.setAttribute('data', '/colours.swf');
    movie.setAttribute('width', '400');
    movie.setAttribute('height', '300');
    var place = document.getElementById('game');
    place.parentNode.replaceChild(movie, place);
  }
</script></body></html>)";

// Wraps a frame in a page that keeps every message it receives in window.frameReports, in arrival
// order. Tests poll that array's length and read element 0. With body margin 0 and a borderless
// block iframe, the framed page's origin is also the top page's origin, which is why the framed
// row keeps movieOrigin at (0, 0).
QByteArray framingPage(const QUrl &frame)
{
    return "<!DOCTYPE html><html><head><style>body{margin:0;background:#fff}iframe{border:0;display:block}</style>"
           "<script>window.frameReports = []; window.addEventListener('message', function (e) {"
           " window.frameReports.push(e.data); });</script></head><body>"
           "<iframe src=\"" + frame.toEncoded() + "\" width=\"420\" height=\"320\"></iframe></body></html>";
}

// A page whose movie talks to a game server: it records what the movie reports.
QByteArray socketPage(const QByteArray &movie)
{
    // relayAnswer keeps null as null and turns any other value into a string, so a test can tell a
    // failed connect (null) from a text answer. The xmlsocket movies call it through "--signal
    // relayAnswer".
    return "<!DOCTYPE html><html><head><script>window.answers = [];"
           " function relayAnswer(answer) { window.answers.push(answer === null ? null : String(answer)); }</script>"
           "</head><body style=\"margin:0\"><object type=\"application/x-shockwave-flash\" data=\"" + movie
        + "\" width=\"400\" height=\"300\"><param name=\"allowScriptAccess\" value=\"always\"></object></body></html>";
}

// A stand-in game server: answers each XMLSocket message (up to its zero byte) with "echo:" and
// the message, and counts the connections it gets.
class EchoServer : public QTcpServer
{
public:
    // Counts accepted connections across the server's lifetime.
    // movieReachesItsGameServerThroughTheRelay resets it for each row, and
    // secureGamePageReachesTheRelay compares against a value read before it starts.
    int connections = 0;
    EchoServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Drains every queued connection, because one newConnection signal can stand for
            // several pending sockets.
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++connections;
                // One buffer per socket, shared with its readyRead lambda, so a message split
                // across two reads is still joined before it is answered.
                auto pending = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [socket, pending] {
                    QByteArray &buffer = *pending;
                    buffer += socket->readAll();
                    int end;
                    // Answers every complete message in the buffer and keeps the rest. Example:
                    // the buffer "ahoy\0ne" writes "echo:ahoy\0", including the zero byte, and
                    // leaves "ne" to wait for its terminator. Bytes without a zero byte are never
                    // answered.
                    while ((end = buffer.indexOf('\0')) >= 0) {
                        socket->write("echo:" + buffer.left(end + 1));
                        buffer.remove(0, end + 1);
                    }
                });
            }
        });
    }
};

// A game page over https that talks to its game server the way the Flash player does: through a
// WebSocket to the relay's loopback address. It records what happens.
const QByteArray kSecureSocketPage = R"(<!DOCTYPE html><html><head><title>secure game</title><script>
  window.answers = [];
  function talk(address) {
    try {
      var socket = new WebSocket(address);
      socket.binaryType = 'arraybuffer';
      socket.onopen = function () { window.answers.push('open'); socket.send(new TextEncoder().encode('ahoy\0')); };
      socket.onmessage = function (e) { window.answers.push(new TextDecoder().decode(e.data).replace(/\0/g, '')); };
      socket.onerror = function () { window.answers.push('error'); };
    } catch (e) {
      window.answers.push('refused: ' + e.name);
    }
  }
</script></head><body>secure</body></html>)";

// Stands in for a trusted certificate: the test's own is self-signed.
class CertificateTrustingPage : public WebPage
{
public:
    using WebPage::WebPage;

protected:
    // Accepts every certificate error, so the TLS loopback server's self-signed certificate does
    // not stop the load. Only secureGamePageReachesTheRelay installs this page.
    bool acceptCertificateError(const QWebEngineCertificateError &) override { return true; }
};

// The handler's answer for any path it does not know, "/plain" and "/" included. The page holds no
// Flash content.
const QByteArray kPlainPage = "<!DOCTYPE html><html><body><p>The harbour</p></body></html>";

// The game's page as the site lays it out: a heading, the movie at its own size, a background of
// its own; the movie says where the mouse goes down on its stage.
const QColor kGamePageBackground(0x20, 0x30, 0x60);
// The heading is 40 px high with no margin, so with fitting off the movie's stage starts at page y
// 40; that is why the test adds 40 to stage coordinates. pointer.swf reports each mouse-down
// through pointerAt in stage coordinates.
const QByteArray kGamePage = R"(<!DOCTYPE html><html><head><style>body{margin:0;background:#203060;color:#fff}</style>
<script>window.pointerReports = []; function pointerAt(x, y) { window.pointerReports.push([x, y]); }
function movieReady() { window.movieIsReady = true; }</script></head>
<body><h1 style="margin:0;height:40px">Corsair Gale</h1>
<object type="application/x-shockwave-flash" data="/pointer.swf" width="400" height="300">
<param name="allowScriptAccess" value="always"></object></body></html>)";

// Asks for one of the launcher's player files as the player does, and tells its parent frame
// how many bytes it got (-1: refused).
QByteArray fetchingPage(const QString &address)
{
    // Posts the byte length of the response to the parent. A null response or a network error both
    // post -1, so "refused" and "failed" look the same to the test.
    return "<!DOCTYPE html><html><body><script>"
           "var r = new XMLHttpRequest(); r.open('GET', '" + address.toLatin1() + "'); r.responseType = 'arraybuffer';"
           "r.onload = function () { parent.postMessage({fetched: r.response ? r.response.byteLength : -1}, '*'); };"
           "r.onerror = function () { parent.postMessage({fetched: -1}, '*'); }; r.send();"
           "</script></body></html>";
}

// Per-channel tolerance of 8 on red, green and blue; alpha is not compared.
bool sameColour(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8;
}

} // namespace

// QtTest runs the private slots in declaration order and calls init and cleanup around each one; a
// _data slot supplies the rows for the slot of the same name.
class TestFlashPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void schemeNamesOnlyTheBundledFiles_data();
    void schemeNamesOnlyTheBundledFiles();
    void gameSitePagePlaysTheMovie_data();
    void gameSitePagePlaysTheMovie();
    void foreignPlacesGetNothing_data();
    void foreignPlacesGetNothing();
    void onlyGamePagesMayLoadThePlayerFiles_data();
    void onlyGamePagesMayLoadThePlayerFiles();
    void gameFrameInAForeignPageGetsNoPlayerFiles_data();
    void gameFrameInAForeignPageGetsNoPlayerFiles();
    void pageScriptAgreesWithTheGameSiteRule_data();
    void pageScriptAgreesWithTheGameSiteRule();
    void pageWithoutFlashContentDoesNotLoadThePlayer();
    void movieLinksFollowTheLinkRules_data();
    void movieLinksFollowTheLinkRules();
    void playerErrorsReachTheLog();
    void gamePageMovieFillsTheWindow();
    void loadingNoteUntilTheFirstFrame();
    void movieReachesItsGameServerThroughTheRelay_data();
    void movieReachesItsGameServerThroughTheRelay();
    void secureGamePageReachesTheRelay();

private:
    // Returns the current tab after its load of url has finished, or nullptr if there is no tab or
    // the load fails; callers wrap the result in QVERIFY.
    WebView *loadInTab(const QUrl &url);
    // Grabs one pixel from the window system at a page point; returns an invalid QColor when the
    // grab yields nothing.
    QColor colourAt(WebView *view, const QPoint &pagePoint);
    // Polls colourAt until it matches within sameColour's tolerance or the timeout passes.
    bool waitForColour(WebView *view, const QPoint &pagePoint, const QColor &colour, int timeoutMs);
    // The size of what the launcher serves under the name: the relay addresses or a player file.
    qint64 servedSize(const QString &file) const;

    // Test-specific settings storage, created once in initTestCase and kept until the test case
    // ends.
    std::unique_ptr<TestSettings> m_settings;
    // Collects the addresses the launcher hands to the desktop instead of opening them in a tab;
    // init clears it, so opened() only holds what the current test caused.
    StandInDesktop m_desktop;
    LoopbackHttpServer m_server;
    QObject m_interceptorOwner;
    PasswordManager m_credentials;
    std::unique_ptr<LauncherWindow> m_window;
    QByteArray m_colours;
    // Listens on a port the relay allows.
    EchoServer m_gameServer;
    // Listens on a port the relay is not given, so a movie aimed at it must never reach it.
    EchoServer m_otherServer;
    // A port the relay allows where nothing listens after initTestCase: the "server down" case.
    quint16 m_downPort = 0;
    std::unique_ptr<SocketRelay> m_relay;
    // Keyed by request path with its leading slash, as the handler compares it with request.path.
    QHash<QString, QByteArray> m_socketMovies;
    QByteArray m_pointerMovie;
    QByteArray m_readyMovie;
    // While true, "/held.swf" never gets an answer, so the player keeps waiting for the movie.
    bool m_holdMovie = false;
};

// Everything here must succeed before any test runs; a failed QVERIFY ends the whole test case,
// because later slots use these movies, servers and the relay.
void TestFlashPlayer::initTestCase()
{
    QVERIFY(m_desktop.isValid());
    m_settings = std::make_unique<TestSettings>(QStringLiteral("Veltrix GmbH"), QStringLiteral("FlashPlayerTest"));
    // An empty result means the generator failed, so every generated movie is checked before use.
    m_colours = generatedSwf(QStringLiteral("colours"));
    QVERIFY(!m_colours.isEmpty());
    // Two link movies: with "_self" the movie calls getURL on its own, while "--on-click" with
    // "_blank" waits for a click on the stage.
    const QByteArray shopLink = generatedSwf(QStringLiteral("geturl"),
                                             {QStringLiteral("--url"), QStringLiteral("https://shop.veltrix.com/offer"),
                                              QStringLiteral("--target"), QStringLiteral("_self")});
    const QByteArray shopClick = generatedSwf(QStringLiteral("geturl"),
                                              {QStringLiteral("--url"), QStringLiteral("https://shop.veltrix.com/offer"),
                                               QStringLiteral("--target"), QStringLiteral("_blank"), QStringLiteral("--on-click")});
    QVERIFY(!shopLink.isEmpty() && !shopClick.isEmpty());
    // Both movies signal movieReady: the pointer movie for the fit-to-window test and the colour
    // movie for the loading-note test.
    m_pointerMovie = generatedSwf(QStringLiteral("pointer"), {QStringLiteral("--ready"), QStringLiteral("movieReady")});
    m_readyMovie = generatedSwf(QStringLiteral("colours"), {QStringLiteral("--signal"), QStringLiteral("movieReady")});
    QVERIFY(!m_pointerMovie.isEmpty() && !m_readyMovie.isEmpty());

    // The game's server on a port the relay allows, another one on a port it does not.
    QVERIFY(m_gameServer.listen(QHostAddress::LocalHost, 0) && m_otherServer.listen(QHostAddress::LocalHost, 0));
    // And a port the relay allows where no server listens (any more): the game server is down.
    {
        // The probe closes when this block ends, which leaves a port number that was free a moment
        // ago and now has no listener.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        m_downPort = probe.serverPort();
    }
    for (const auto &movie : {qMakePair(QStringLiteral("/allowed.swf"), m_gameServer.serverPort()),
                              qMakePair(QStringLiteral("/notallowed.swf"), m_otherServer.serverPort()),
                              qMakePair(QStringLiteral("/down.swf"), m_downPort)}) {
        m_socketMovies.insert(movie.first, generatedSwf(QStringLiteral("xmlsocket"),
                                                        {QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                                                         QStringLiteral("--port"), QString::number(movie.second),
                                                         QStringLiteral("--line"), QStringLiteral("ahoy"),
                                                         QStringLiteral("--signal"), QStringLiteral("relayAnswer")}));
        QVERIFY(!m_socketMovies.value(movie.first).isEmpty());
    }

    // shopLink and shopClick are copied into the lambda because they are locals of this function
    // and the handler outlives it; members such as m_holdMovie are read through this at request
    // time, so later changes take effect.
    m_server.setHandler([this, shopLink, shopClick](const LoopbackHttpServer::Request &request) {
        // The query comes from the raw request target because request.path holds the path alone.
        const QUrlQuery query(QUrl(QString::fromLatin1(request.target)));
        const QString path = request.path;
        if (path == QLatin1String("/colours.swf"))
            return Response::text(m_colours, "application/x-shockwave-flash");
        if (path == QLatin1String("/shoplink.swf"))
            return Response::text(shopLink, "application/x-shockwave-flash");
        if (path == QLatin1String("/shopclick.swf"))
            return Response::text(shopClick, "application/x-shockwave-flash");
        // Bytes that are not a valid movie, served with the Flash type, so the player itself has
        // to report the failure.
        if (path == QLatin1String("/broken.swf"))
            return Response::text("FWS\x08 this is not a movie", "application/x-shockwave-flash");
        // A missing or empty swf parameter falls back to the colour movie.
        if (path == QLatin1String("/movie"))
            return Response::html(moviePage(query.queryItemValue(QStringLiteral("tag")).toLatin1(),
                                            query.queryItemValue(QStringLiteral("swf")).toLatin1().isEmpty()
                                                ? QByteArray("/colours.swf")
                                                : query.queryItemValue(QStringLiteral("swf")).toLatin1()));
        if (m_socketMovies.contains(path))
            return Response::text(m_socketMovies.value(path), "application/x-shockwave-flash");
        if (path == QLatin1String("/socket"))
            return Response::html(socketPage(query.queryItemValue(QStringLiteral("swf")).toLatin1()));
        if (path == QLatin1String("/detect"))
            return Response::html(kDetectingPage);
        if (path == QLatin1String("/pointer.swf"))
            return Response::text(m_pointerMovie, "application/x-shockwave-flash");
        // Chosen per request, so switching m_holdMovie off takes effect on the next load, e.g.
        // after the note's Reload.
        if (path == QLatin1String("/held.swf"))
            return m_holdMovie ? Response::neverAnswer() : Response::text(m_readyMovie, "application/x-shockwave-flash");
        if (path == QLatin1String("/index.php"))
            return Response::html(kGamePage);
        // The page built from this asks for the named file under the player scheme, from a
        // document of whichever host served "/fetch".
        if (path == QLatin1String("/fetch"))
            return Response::html(fetchingPage(FlashPlayerScheme::baseUrl().toString() + query.queryItemValue(QStringLiteral("file"))));
        // Fully decoded so that a percent-encoded frame address comes back with its own query
        // intact.
        if (path == QLatin1String("/frame"))
            return Response::html(framingPage(QUrl(query.queryItemValue(QStringLiteral("src"), QUrl::FullyDecoded))));
        return Response::html(kPlainPage);
    });
    QVERIFY(m_server.listen());
    GameConfig &config = LauncherConfig::instance()->gameConfig;
    // The game URL is the server root under its default address. Only the host differs when a row
    // asks for "localhost", which makes the same server a foreign site.
    config.setGameUrl(m_server.url(QStringLiteral("/")).toString());
    config.setDdnaUrl(QString());
    // The owner object lives as long as the test object, so the interceptor stays installed for
    // every test.
    URLInterceptor::VXRequestInterceptor::install(&m_interceptorOwner, {FlashPlayerScheme::schemeName()});
    // As the launcher does: the relay for the game site, its addresses for the player.
    m_relay = std::make_unique<SocketRelay>(RelayPolicy(gameSiteScope(), {m_gameServer.serverPort(), m_downPort}, QStringList()));
    QVERIFY(m_relay->start());
    // The scheme serves these entries to the player as socketproxy.json; servedSize rebuilds the
    // same JSON to know its expected length.
    FlashPlayerScheme::setSocketProxies(m_relay->proxyEntries());
}

void TestFlashPlayer::init()
{
    // A new window for each test, so tabs, pages and menu state do not carry over between tests.
    m_window = std::make_unique<LauncherWindow>(&m_credentials);
    QVERIFY(showExposed(m_window.get(), QSize(900, 700)));
    // Cleared after the window is shown, so only addresses opened during the test itself are
    // counted.
    m_desktop.clear();
}

void TestFlashPlayer::cleanup()
{
    // Destroying the window here also destroys its tabs and pages, and with them any relay
    // connections they hold.
    m_window.reset();
}

void TestFlashPlayer::cleanupTestCase()
{
    // The relay goes before tracking shuts down, while the rest of the launcher is still running.
    m_relay.reset();
    Tracking::instance()->shutdown();
}

WebView *TestFlashPlayer::loadInTab(const QUrl &url)
{
    WebView *view = m_window->currentTab();
    // The page's own load result decides success, so a page that fails to load gives nullptr and
    // not a half-loaded view.
    if (!view || !PageInput::load(view->page(), url))
        return nullptr;
    return view;
}

QColor TestFlashPlayer::colourAt(WebView *view, const QPoint &pagePoint)
{
    // What the X server shows, as the player sees it; the engine draws outside the widget tree.
    QWindow *window = m_window->windowHandle();
    const QPoint inWindow = view->mapTo(m_window.get(), pagePoint);
    // The engine draws outside the widget tree, so the pixel is read from the screen at the point
    // mapped into window coordinates, not from the widget.
    const QImage image = window->screen()->grabWindow(m_window->winId(), inWindow.x(), inWindow.y(), 1, 1).toImage();
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

bool TestFlashPlayer::waitForColour(WebView *view, const QPoint &pagePoint, const QColor &colour, int timeoutMs)
{
    // Each poll grabs a fresh pixel, so a movie still starting up can reach the colour within the
    // timeout.
    return QTest::qWaitFor([&] { return sameColour(colourAt(view, pagePoint), colour); }, timeoutMs);
}

qint64 TestFlashPlayer::servedSize(const QString &file) const
{
    // For socketproxy.json the expected size is the compact JSON of the relay's current entries;
    // for any other name it is the file's size in the player folder, which is 0 if no such file
    // exists.
    if (file == QLatin1String("socketproxy.json"))
        return QJsonDocument(m_relay->proxyEntries()).toJson(QJsonDocument::Compact).size();
    return QFileInfo(FlashPlayerFiles::folder() + QLatin1Char('/') + file).size();
}

void TestFlashPlayer::schemeNamesOnlyTheBundledFiles_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("served");

    // Valid rows are the player script plus every name the player files list; all other rows vary
    // one part of a valid address (path, host, port, user, scheme, case, query, encoding) and must
    // not be served.
    const QString base = FlashPlayerScheme::baseUrl().toString();
    QTest::newRow("player script") << base + QStringLiteral("ruffle.js") << true;
    for (const QString &name : FlashPlayerFiles::servedNames())
        QTest::newRow(qPrintable(name)) << base + name << true;
    QTest::newRow("licence beside the files") << base + QStringLiteral("LICENSE_MIT") << false;
    QTest::newRow("folder") << base << false;
    QTest::newRow("up and back") << base + QStringLiteral("../flashplayer/ruffle.js") << false;
    QTest::newRow("encoded slash") << base + QStringLiteral("%2E%2E%2Fruffle.js") << false;
    QTest::newRow("query") << base + QStringLiteral("ruffle.js?v=1") << false;
    QTest::newRow("other host") << QStringLiteral("launcher://other/ruffle.js") << false;
    QTest::newRow("port") << QStringLiteral("launcher://flashplayer:8080/ruffle.js") << false;
    QTest::newRow("user") << QStringLiteral("launcher://me@flashplayer/ruffle.js") << false;
    QTest::newRow("other scheme") << QStringLiteral("https://flashplayer/ruffle.js") << false;
    QTest::newRow("case") << base + QStringLiteral("Ruffle.js") << false;
    QTest::newRow("sub folder") << base + QStringLiteral("x/ruffle.js") << false;
}

void TestFlashPlayer::schemeNamesOnlyTheBundledFiles()
{
    QFETCH(QString, address);
    QFETCH(bool, served);
    // A build without the player files maps no address to a name, valid or not, so every row
    // checks only for an empty name.
    if (!FlashPlayerFiles::isBuiltIn()) {
        QVERIFY(FlashPlayerScheme::servedName(QUrl(address)).isEmpty());
        return;
    }
    const QString name = FlashPlayerScheme::servedName(QUrl(address));
    // A served name must also be one of the listed names and an actual file on disk, so a name
    // that only parses right still fails.
    QCOMPARE(!name.isEmpty(), served);
    if (served) {
        QVERIFY(FlashPlayerFiles::servedNames().contains(name));
        QVERIFY(QFileInfo(FlashPlayerFiles::folder() + QLatin1Char('/') + name).isFile());
    }
}

void TestFlashPlayer::gameSitePagePlaysTheMovie_data()
{
    QTest::addColumn<QString>("path");
    // Every row places the movie at the page origin; the column allows a row with an offset.
    QTest::addColumn<QPoint>("movieOrigin");

    QTest::newRow("object") << QStringLiteral("/movie?tag=object") << QPoint(0, 0);
    QTest::newRow("embed") << QStringLiteral("/movie?tag=embed") << QPoint(0, 0);
    QTest::newRow("object by class id") << QStringLiteral("/movie?tag=classid") << QPoint(0, 0);
    QTest::newRow("written after detecting Flash") << QStringLiteral("/detect") << QPoint(0, 0);
    const QString frame = m_server.url(QStringLiteral("/movie")).toString() + QStringLiteral("?tag=object");
    QTest::newRow("in a frame of the game site")
        << QStringLiteral("/frame?src=") + QString::fromLatin1(QUrl::toPercentEncoding(frame)) << QPoint(0, 0);
}

// The stage sample is the stage-size three-quarter point (300, 225), on bare stage; the box sample
// is the quarter point (100, 75), inside the box.
void TestFlashPlayer::gameSitePagePlaysTheMovie()
{
    QFETCH(QString, path);
    QFETCH(QPoint, movieOrigin);

    WebView *view = loadInTab(QUrl(m_server.url(QStringLiteral("/")).toString() + path.mid(1)));
    QVERIFY(view);
    const QPoint stage = movieOrigin + QPoint(kMovieSize.width() * 3 / 4, kMovieSize.height() * 3 / 4);
    const QPoint box = movieOrigin + QPoint(kMovieSize.width() / 4, kMovieSize.height() / 4);
    // Without the player the page script sees no plug-in, and after a wait the stage colour still
    // does not appear.
    if (!FlashPlayerFiles::isAvailable()) {
        // Built without the player: the page is told the truth and nothing plays.
        QCOMPARE(PageInput::answerOf(view->page(), QStringLiteral("!!navigator.plugins.namedItem('Shockwave Flash')")), QVariant(false));
        QTest::qWait(1500);
        QVERIFY(!sameColour(colourAt(view, stage), kStage));
        return;
    }
    // The long timeout covers the player's start; once the stage shows, the box must follow
    // quickly.
    QVERIFY2(waitForColour(view, stage, kStage, 20000), qPrintable(colourAt(view, stage).name()));
    // The next check reads 40 px to the right of the movie's right edge, where the page's white
    // background must still show.
    QVERIFY2(waitForColour(view, box, kBox, 2000), qPrintable(colourAt(view, box).name()));
    // The page around the movie keeps its own colour.
    QCOMPARE(colourAt(view, movieOrigin + QPoint(kMovieSize.width() + 40, 10)).name(), QStringLiteral("#ffffff"));
}

void TestFlashPlayer::foreignPlacesGetNothing_data()
{
    QTest::addColumn<QUrl>("page");
    QTest::addColumn<bool>("framed");

    // The same server under the name localhost, which is not the game site.
    const QUrl foreignMovie = m_server.url(QStringLiteral("/movie"), QStringLiteral("localhost"));
    QUrl foreignObject = foreignMovie;
    foreignObject.setQuery(QStringLiteral("tag=object"));
    QTest::newRow("foreign page") << foreignObject << false;

    QUrl gameFrameInForeignPage = m_server.url(QStringLiteral("/frame"), QStringLiteral("localhost"));
    QUrl gameMovie = m_server.url(QStringLiteral("/movie"));
    gameMovie.setQuery(QStringLiteral("tag=object"));
    gameFrameInForeignPage.setQuery(QStringLiteral("src=") + QString::fromLatin1(QUrl::toPercentEncoding(gameMovie.toString())));
    // The game-site movie page framed inside a foreign page: the frame reports whether its own
    // scripts see the plug-in.
    QTest::newRow("game frame in a foreign page") << gameFrameInForeignPage << true;

    QUrl foreignFrameInGamePage = m_server.url(QStringLiteral("/frame"));
    foreignFrameInGamePage.setQuery(QStringLiteral("src=") + QString::fromLatin1(QUrl::toPercentEncoding(foreignObject.toString())));
    // The reverse: a foreign movie page framed inside a game page.
    QTest::newRow("foreign frame in a game page") << foreignFrameInGamePage << true;
}

void TestFlashPlayer::foreignPlacesGetNothing()
{
    QFETCH(QUrl, page);
    QFETCH(bool, framed);

    LogCapture log;
    WebView *view = loadInTab(page);
    QVERIFY(view);
    if (framed) {
        // Framed rows wait for the frame's single load report and check that it saw no plug-in.
        QVERIFY(QTest::qWaitFor([view] {
            return PageInput::evaluate(view->page(), QStringLiteral("window.frameReports.length")).toInt() == 1;
        }, 10000));
        QCOMPARE(PageInput::answerOf(view->page(), QStringLiteral("window.frameReports[0].flash")), QVariant(false));
    } else {
        // Unframed, the foreign page itself must see no plug-in and no player object.
        QCOMPARE(PageInput::answerOf(view->page(), QStringLiteral("!!navigator.plugins.namedItem('Shockwave Flash')")), QVariant(false));
        QCOMPARE(PageInput::answerOf(view->page(), QStringLiteral("typeof window.RufflePlayer")), QVariant(QStringLiteral("undefined")));
    }
    // Long enough for the movie to show on a game page (the player starts from local files).
    QTest::qWait(4000);
    // (300, 225) is bare stage on a page where the movie plays; after the wait it must not show
    // the stage colour.
    QVERIFY(!sameColour(colourAt(view, QPoint(300, 225)), kStage));
    // Nothing even asked for the player's files.
    QCOMPARE(log.countStartingWith(QStringLiteral("Flash player:")), 0);
}

void TestFlashPlayer::onlyGamePagesMayLoadThePlayerFiles_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("answered");

    // Rows pair the page's host with a file name: only the player script and the relay addresses
    // are answered, and only to a game page.
    QTest::newRow("game page, player script") << QStringLiteral("127.0.0.1") << QStringLiteral("ruffle.js") << true;
    QTest::newRow("game page, licence") << QStringLiteral("127.0.0.1") << QStringLiteral("LICENSE_MIT") << false;
    QTest::newRow("game page, unknown name") << QStringLiteral("127.0.0.1") << QStringLiteral("player.js") << false;
    QTest::newRow("foreign page, player script") << QStringLiteral("localhost") << QStringLiteral("ruffle.js") << false;
    QTest::newRow("game page, socket relay addresses") << QStringLiteral("127.0.0.1") << QStringLiteral("socketproxy.json") << true;
    QTest::newRow("foreign page, socket relay addresses") << QStringLiteral("localhost") << QStringLiteral("socketproxy.json") << false;
}

void TestFlashPlayer::onlyGamePagesMayLoadThePlayerFiles()
{
    QFETCH(QString, host);
    QFETCH(QString, file);
    QFETCH(bool, answered);
    if (!FlashPlayerFiles::isAvailable())
        QSKIP("built without the Flash player: the launcher serves nothing");

    // The page's host alone decides whether it is a game page.
    WebView *view = loadInTab(m_server.url(QStringLiteral("/plain"), host));
    QVERIFY(view);
    const QString url = FlashPlayerScheme::baseUrl().toString() + file;
    // The same request the player makes for its WebAssembly.
    const QString script = QStringLiteral(
        "new Promise(function (resolve) { var r = new XMLHttpRequest(); r.open('GET', '%1');"
        " r.responseType = 'arraybuffer';"
        " r.onload = function () { resolve(r.response ? r.response.byteLength : -1); };"
        " r.onerror = function () { resolve(-1); }; r.send(); })").arg(url);
    // The request is asynchronous, so its result goes into window.answer, which is polled until it
    // is no longer undefined.
    PageInput::evaluate(view->page(), QStringLiteral("window.answer = undefined; (%1).then(function (n) { window.answer = n; })").arg(script));
    QVERIFY(QTest::qWaitFor([view] {
        return PageInput::evaluate(view->page(), QStringLiteral("window.answer !== undefined")).toBool();
    }, 10000));
    const qint64 size = PageInput::evaluate(view->page(), QStringLiteral("window.answer")).toLongLong();
    // A refused request resolves to -1; an answered one must equal what the launcher serves under
    // that name.
    QCOMPARE(size, answered ? servedSize(file) : qint64(-1));
}

void TestFlashPlayer::gameFrameInAForeignPageGetsNoPlayerFiles_data()
{
    QTest::addColumn<QString>("topHost");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("answered");

    QTest::newRow("game page, player script") << QStringLiteral("127.0.0.1") << QStringLiteral("ruffle.js") << true;
    QTest::newRow("game page, socket relay addresses") << QStringLiteral("127.0.0.1") << QStringLiteral("socketproxy.json") << true;
    QTest::newRow("foreign page, player script") << QStringLiteral("localhost") << QStringLiteral("ruffle.js") << false;
    QTest::newRow("foreign page, socket relay addresses") << QStringLiteral("localhost") << QStringLiteral("socketproxy.json") << false;
}

void TestFlashPlayer::gameFrameInAForeignPageGetsNoPlayerFiles()
{
    QFETCH(QString, topHost);
    QFETCH(QString, file);
    QFETCH(bool, answered);
    if (!FlashPlayerFiles::isAvailable())
        QSKIP("built without the Flash player: the launcher serves nothing");

    // The frame is always a game-site document; only the page around it differs.
    QUrl frame = m_server.url(QStringLiteral("/fetch"));
    // The file name is put into the query as it stands; the names in the rows need no encoding.
    frame.setQuery(QStringLiteral("file=") + file);
    QUrl top = m_server.url(QStringLiteral("/frame"), topHost);
    // The frame address is percent-encoded so that its own query stays inside the src parameter.
    top.setQuery(QStringLiteral("src=") + QString::fromLatin1(QUrl::toPercentEncoding(frame.toString())));
    LogCapture log;
    WebView *view = loadInTab(top);
    QVERIFY(view);
    QVERIFY(QTest::qWaitFor([view] {
        return PageInput::evaluate(view->page(), QStringLiteral("window.frameReports.length > 0")).toBool();
    }, 10000));
    // Only the first report matters: the frame posts once.
    const qint64 size = PageInput::evaluate(view->page(), QStringLiteral("window.frameReports[0].fetched")).toLongLong();
    QCOMPARE(size, answered ? servedSize(file) : qint64(-1));
    // A refusal must be logged exactly once, naming the file and the foreign top page's origin.
    if (!answered) {
        QVERIFY2(log.countStartingWith(QStringLiteral("Refused launcher://flashplayer/") + file + QStringLiteral(" for a page under http://localhost:")) == 1,
                 qPrintable(log.texts().join(QLatin1Char('\n'))));
    }
}

void TestFlashPlayer::pageScriptAgreesWithTheGameSiteRule_data()
{
    QTest::addColumn<QString>("gameUrl");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QStringList>("ancestors");

    const QString site = QStringLiteral("https://www.corsairgale.com/");
    const QStringList none;
    // Rows set a game URL and an origin, with optional ancestors. Which rows count as game site is
    // decided by isGameSiteUrl in the test, not written into the rows.
    QTest::newRow("game host") << site << QStringLiteral("https://www.corsairgale.com") << none;
    QTest::newRow("registrable domain") << site << QStringLiteral("https://corsairgale.com") << none;
    QTest::newRow("subdomain") << site << QStringLiteral("https://play.eu.corsairgale.com") << none;
    QTest::newRow("plain http") << site << QStringLiteral("http://www.corsairgale.com") << none;
    QTest::newRow("other port") << site << QStringLiteral("https://www.corsairgale.com:8443") << none;
    QTest::newRow("name ends alike") << site << QStringLiteral("https://evilcorsairgale.com") << none;
    QTest::newRow("domain inside a foreign one") << site << QStringLiteral("https://corsairgale.com.example.net") << none;
    QTest::newRow("beta entry") << site << QStringLiteral("https://dev.corsairgale.veltrix-internal.net") << none;
    QTest::newRow("beta entry's sibling") << site << QStringLiteral("https://x.corsairgale.veltrix-internal.net") << none;
    QTest::newRow("opaque origin") << site << QStringLiteral("null") << none;
    QTest::newRow("game frame in game page") << site << QStringLiteral("https://play.corsairgale.com")
                                             << QStringList{QStringLiteral("https://www.corsairgale.com")};
    QTest::newRow("game frame in foreign page") << site << QStringLiteral("https://play.corsairgale.com")
                                                << QStringList{QStringLiteral("https://www.corsairgale.com"), QStringLiteral("https://example.net")};
    // Hosts under a public suffix: a sibling under the same suffix must not count as the same site
    // just because the suffix is shared.
    QTest::newRow("public suffix host") << QStringLiteral("https://corsairgale.github.io/") << QStringLiteral("https://other.github.io") << none;
    QTest::newRow("public suffix host itself") << QStringLiteral("https://corsairgale.github.io/") << QStringLiteral("https://corsairgale.github.io") << none;
    QTest::newRow("country suffix") << QStringLiteral("https://www.corsairgale.co.uk/") << QStringLiteral("https://shop.corsairgale.co.uk") << none;
    QTest::newRow("country suffix, foreign") << QStringLiteral("https://www.corsairgale.co.uk/") << QStringLiteral("https://other.co.uk") << none;
    // The game URL is written in Unicode and the origin in its punycode form, so the two forms
    // must be compared as one name.
    QTest::newRow("international name") << QStringLiteral("https://www.spielbär.de/") << QStringLiteral("https://play.xn--spielbr-9wa.de") << none;
    QTest::newRow("loopback game") << QStringLiteral("http://127.0.0.1:8765/") << QStringLiteral("http://127.0.0.1:8765") << none;
    QTest::newRow("loopback other port") << QStringLiteral("http://127.0.0.1:8765/") << QStringLiteral("http://127.0.0.1:8766") << none;
    QTest::newRow("loopback by name") << QStringLiteral("http://127.0.0.1:8765/") << QStringLiteral("http://localhost:8765") << none;
    QTest::newRow("localhost game") << QStringLiteral("http://localhost:8765/") << QStringLiteral("http://localhost:8765") << none;
}

// The expectation is the C++ rule applied to the origin and then to each ancestor; any ancestor
// that fails makes it false. The page script must give the same answer.
void TestFlashPlayer::pageScriptAgreesWithTheGameSiteRule()
{
    QFETCH(QString, gameUrl);
    QFETCH(QString, origin);
    QFETCH(QStringList, ancestors);

    GameConfig &config = LauncherConfig::instance()->gameConfig;
    const QString ownGameUrl = config.gameUrl();
    config.setGameUrl(gameUrl);
    bool expected = isGameSiteUrl(QUrl(origin));
    for (const QString &ancestor : ancestors)
        expected = expected && isGameSiteUrl(QUrl(ancestor));
    // Ancestors become a JavaScript array literal. Example: ["a", "b"] gives ['a', 'b'], while an
    // empty list first gives [''] and is then turned into [].
    const QString call = FlashPlayerScript::call(QStringLiteral("'%1'").arg(origin),
                                                 QStringLiteral("['%1']").arg(ancestors.join(QStringLiteral("', '"))).replace(QStringLiteral("['']"), QStringLiteral("[]")));
    // Restored straight after building the call and before any check can return early, so a failed
    // row cannot leave its game URL set for later rows.
    config.setGameUrl(ownGameUrl);

    // A fresh document for each answer: the script changes the page it says yes to.
    WebView *view = loadInTab(m_server.url(QStringLiteral("/plain"), QStringLiteral("localhost")));
    QVERIFY(view);
    QCOMPARE(PageInput::answerOf(view->page(), call), QVariant(expected));
}

void TestFlashPlayer::pageWithoutFlashContentDoesNotLoadThePlayer()
{
    // A game page without any movie.
    WebView *view = loadInTab(m_server.url(QStringLiteral("/plain")));
    QVERIFY(view);
    // Detection sees Flash on every game page, but the player itself comes only with a movie.
    QCOMPARE(PageInput::answerOf(view->page(), QStringLiteral("!!navigator.plugins.namedItem('Shockwave Flash')")),
             QVariant(FlashPlayerFiles::isAvailable()));
    // Adding plain content after the load must not bring the player in either.
    PageInput::evaluate(view->page(), QStringLiteral("var p = document.createElement('p'); p.innerHTML = '<b>news</b>';"
                                                     " document.body.appendChild(p);"));
    QTest::qWait(500);
    // After the wait there is still no player object and no resource fetched from a launcher:
    // address.
    QCOMPARE(PageInput::answerOf(view->page(), QStringLiteral("typeof window.RufflePlayer")), QVariant(QStringLiteral("undefined")));
    QCOMPARE(PageInput::answerOf(view->page(),
                                 QStringLiteral("performance.getEntriesByType('resource').filter(function (e) {"
                                                " return e.name.indexOf('launcher:') === 0; }).length")),
             QVariant(0));
}

void TestFlashPlayer::movieLinksFollowTheLinkRules_data()
{
    QTest::addColumn<QString>("movie");
    QTest::addColumn<bool>("click");

    QTest::newRow("getURL into the page") << QStringLiteral("/shoplink.swf") << false;
    QTest::newRow("getURL into a new window on a click") << QStringLiteral("/shopclick.swf") << true;
}

// The first row's movie calls getURL on its own; the second needs a click on the stage.
void TestFlashPlayer::movieLinksFollowTheLinkRules()
{
    QFETCH(QString, movie);
    QFETCH(bool, click);
    if (!FlashPlayerFiles::isAvailable())
        QSKIP("built without the Flash player: no movie runs");

    QUrl address = m_server.url(QStringLiteral("/movie"));
    address.setQuery(QUrlQuery{{QStringLiteral("tag"), QStringLiteral("object")}, {QStringLiteral("swf"), movie}});
    WebView *view = loadInTab(address);
    QVERIFY(view);
    // Clicks only once the player element reports readyState 2, plus a short pause, so the movie's
    // listener is in place when the click arrives.
    if (click) {
        // The movie has loaded and run its first frame, which sets up the click listener.
        QVERIFY(QTest::qWaitFor([view] {
            return PageInput::evaluate(view->page(), QStringLiteral("(function () { var p = document.querySelector('ruffle-object');"
                                                                    " return !!p && p.readyState === 2; })()")).toBool();
        }, 20000));
        QTest::qWait(500);
        PageInput::click(view, QPoint(200, 150));
    }
    // Exactly one address must reach the desktop, and it must be the shop offer.
    QVERIFY(m_desktop.waitForOpened(1, 20000));
    QCOMPARE(m_desktop.opened(), QStringList{QStringLiteral("https://shop.veltrix.com/offer")});
    // The shop went to the player's browser: the game stays, no tab opened for it.
    QTest::qWait(500);
    // Still one tab, still on the movie page: the link went out of the launcher and did not
    // navigate the game.
    QCOMPARE(m_window->tabWidget()->count(), 1);
    QCOMPARE(m_window->currentTab()->page()->url(), address);
}

void TestFlashPlayer::playerErrorsReachTheLog()
{
    if (!FlashPlayerFiles::isAvailable())
        QSKIP("built without the Flash player");
    // Capture starts before the load, so the player's earliest messages are caught.
    LogCapture log;
    QUrl address = m_server.url(QStringLiteral("/movie"));
    address.setQuery(QUrlQuery{{QStringLiteral("tag"), QStringLiteral("embed")}, {QStringLiteral("swf"), QStringLiteral("/broken.swf")}});
    QVERIFY(loadInTab(address));
    // The player's own words for a cut-off movie, one line each, without its console styling.
    const auto reported = [&log] {
        for (const QString &line : log.texts()) {
            if (line.startsWith(QLatin1String("Flash player: ")) && !line.contains(QLatin1String("%c"))
                && (line.contains(QLatin1String("corrupt")) || line.contains(QLatin1String("EOF"))))
                return true;
        }
        return false;
    };
    QVERIFY2(QTest::qWaitFor(reported, 20000), qPrintable(log.texts().join(QLatin1Char('\n'))));
}

void TestFlashPlayer::gamePageMovieFillsTheWindow()
{
    if (!FlashPlayerFiles::isAvailable())
        QSKIP("built without the Flash player");
    // Fitting is on by default, so the game page's movie is expected to fill the view.
    QVERIFY(FlashPlayerScript::fitsToWindow());
    WebView *view = loadInTab(m_server.url(QStringLiteral("/index.php?action=internalGame")));
    QVERIFY(view);
    // The movie reports readiness, so the pixel checks below do not run against a page still
    // loading.
    QVERIFY(QTest::qWaitFor([view] { return PageInput::evaluate(view->page(), QStringLiteral("!!window.movieIsReady")).toBool(); }, 20000));

    // Where the movie must be: the largest 4:3 box in the view, in its middle.
    const auto fitted = [view] {
        // Largest 4:3 box centred in the view. Example: a 980 x 560 view gives scale min(2.45,
        // 1.867) = 1.867, a 747 x 560 box, left (980 - 747) / 2 = 116, top 0.
        const QSize area = view->size();
        const qreal scale = qMin(area.width() / 400.0, area.height() / 300.0);
        const QSize size(qRound(400 * scale), qRound(300 * scale));
        return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
    };
    const auto movieAt = [](const QRect &box, qreal x, qreal y) {
        // Maps a stage point into the fitted box. Example: in the 747 px box above, stage x 100
        // becomes 116 + round(100 * 747 / 400) = 116 + 187 = 303.
        return box.topLeft() + QPoint(qRound(x * box.width() / 400.0), qRound(y * box.height() / 300.0));
    };
    // Checks the stage colour 2 px inside each corner, the box at stage point (100, 75), and the
    // page background just outside the box where there is room.
    const auto checkFitted = [&](const char *where) {
        const QRect box = fitted();
        // The stage reaches the box's edges, the rectangle is where the movie drew it, and the
        // page's background is around it (one pixel's tolerance at each edge).
        for (const QPoint &corner : {box.topLeft() + QPoint(2, 2), box.bottomRight() - QPoint(2, 2),
                                     QPoint(box.right() - 2, box.top() + 2), QPoint(box.left() + 2, box.bottom() - 2)}) {
            QVERIFY2(waitForColour(view, corner, kStage, 5000),
                     qPrintable(QStringLiteral("%1: stage at %2,%3 is %4").arg(where).arg(corner.x()).arg(corner.y()).arg(colourAt(view, corner).name())));
        }
        QVERIFY2(waitForColour(view, movieAt(box, 100, 75), kBox, 5000), where);
        // The background is checked only on a side where the box leaves a gap of more than 4 px;
        // when the box touches the view's edge there is no background to see there.
        if (box.left() > 4) {
            const QPoint outside(box.left() - 3, box.center().y());
            QVERIFY2(waitForColour(view, outside, kGamePageBackground, 5000), qPrintable(colourAt(view, outside).name()));
        }
        if (box.top() > 4) {
            const QPoint outside(box.center().x(), box.top() - 3);
            QVERIFY2(waitForColour(view, outside, kGamePageBackground, 5000), qPrintable(colourAt(view, outside).name()));
        }
    };
    const auto clickLands = [&](qreal x, qreal y) {
        // Reports are cleared first, so element 0 is the report of this click.
        PageInput::evaluate(view->page(), QStringLiteral("window.pointerReports = []"));
        PageInput::click(view, movieAt(fitted(), x, y));
        QVERIFY(QTest::qWaitFor([view] { return PageInput::evaluate(view->page(), QStringLiteral("window.pointerReports.length")).toInt() > 0; }, 5000));
        const QVariantList report = PageInput::evaluate(view->page(), QStringLiteral("window.pointerReports[0]")).toList();
        // Tolerance is one screen pixel in stage units plus one: with a 747 px wide box, 400 / 747
        // + 1 ≈ 1.54.
        QCOMPARE(report.size(), 2);
        // Within the size of one screen pixel on the stage.
        const qreal tolerance = 400.0 / fitted().width() + 1;
        QVERIFY2(qAbs(report.at(0).toDouble() - x) <= tolerance && qAbs(report.at(1).toDouble() - y) <= tolerance,
                 qPrintable(QStringLiteral("%1,%2 landed at %3,%4").arg(x).arg(y).arg(report.at(0).toDouble()).arg(report.at(1).toDouble())));
    };

    // Wider than the movie, then taller: it follows the window.
    m_window->resize(1000, 600);
    // The window is wider than 4:3, so the box is bounded by the height and the background shows
    // on the left and right.
    checkFitted("wide window");
    clickLands(100, 75);
    clickLands(350, 260);
    // Now taller than 4:3: the box is bounded by the width and the background shows above and
    // below.
    m_window->resize(640, 820);
    checkFitted("tall window");
    clickLands(50, 280);

    // Off: the page as the site lays it out, the movie at its own size under the heading; and
    // the choice is kept.
    QMenu *viewMenu = m_window->menuBar()->actions().at(1)->menu();
    // The menu at index 1 of the menu bar is searched for the fit action by its shown text; the
    // test fails if it is not there.
    QAction *fit = nullptr;
    for (QAction *action : viewMenu->actions()) {
        if (action->text() == interfaceText(TextId::FitGameToWindow))
            fit = action;
    }
    QVERIFY(fit);
    // Checked on entry, so triggering it turns fitting off.
    QVERIFY(fit->isChecked());
    fit->trigger();
    QVERIFY(!FlashPlayerScript::fitsToWindow());
    // Unfitted, the movie sits at its own size under the 40 px heading: stage (300, 265), box
    // (100, 115), and the page background at (500, 200), right of the 400 px wide movie.
    QVERIFY(waitForColour(view, QPoint(300, 40 + 225), kStage, 5000));
    QVERIFY2(waitForColour(view, QPoint(100, 40 + 75), kBox, 5000), qPrintable(colourAt(view, QPoint(100, 40 + 75)).name()));
    QVERIFY(waitForColour(view, QPoint(500, 200), kGamePageBackground, 5000));
    m_window.reset();
    // A new window with a new page shows whether the choice outlived the window.
    m_window = std::make_unique<LauncherWindow>(&m_credentials);
    QVERIFY(showExposed(m_window.get(), QSize(900, 700)));
    view = loadInTab(m_server.url(QStringLiteral("/index.php?action=internalGame")));
    QVERIFY(view);
    QVERIFY(waitForColour(view, QPoint(300, 40 + 225), kStage, 20000));
    // The background at (500, 200) proves the movie is still unfitted after the reload.
    QVERIFY(sameColour(colourAt(view, QPoint(500, 200)), kGamePageBackground));
    // The stored choice is removed, so later tests start with fitting on again.
    QSettings().remove(SettingsKeys::FitGameToWindow);
}

void TestFlashPlayer::loadingNoteUntilTheFirstFrame()
{
    if (!FlashPlayerFiles::isAvailable())
        QSKIP("built without the Flash player");
    // The movie does not come: the note says that the game loads, then that it has not started.
    m_holdMovie = true;
    // The shorter stall is set only around the tab's creation and put back to the default at once.
    FlashPlayerScript::setLoadingStallMs(2000);
    WebView *view = m_window->tabWidget()->createTab(true);
    FlashPlayerScript::setLoadingStallMs(FlashPlayerScript::DefaultLoadingStallMs);
    QUrl address = m_server.url(QStringLiteral("/movie"));
    address.setQuery(QUrlQuery{{QStringLiteral("tag"), QStringLiteral("embed")}, {QStringLiteral("swf"), QStringLiteral("/held.swf")}});
    QVERIFY(PageInput::load(view->page(), address));
    const auto noteText = [view] {
        return PageInput::evaluate(view->page(), QStringLiteral(
            "(function () { var note = document.querySelector('launcher-loading');"
            " return note ? note.shadowRoot.querySelector('span').textContent : ''; })()")).toString();
    };
    // Only the text before its "%1" placeholder is compared, because the rest is filled in at run
    // time.
    const QString loading = interfaceText(TextId::LoadingGame).section(QStringLiteral("%1"), 0, 0);
    QVERIFY(QTest::qWaitFor([&] { return noteText().startsWith(loading); }, 5000));
    const QString stalled = interfaceText(TextId::GameNotStarted).section(QStringLiteral("%1"), 0, 0);
    QVERIFY2(QTest::qWaitFor([&] { return noteText().startsWith(stalled); }, 10000), qPrintable(noteText()));
    // Reads the Reload button's text and its centre in page coordinates, which PageInput::click
    // then uses.
    const QVariantList button = PageInput::evaluate(view->page(), QStringLiteral(
        "(function () { var b = document.querySelector('launcher-loading').shadowRoot.querySelector('button');"
        " var r = b.getBoundingClientRect(); return [b.textContent, r.left + r.width / 2, r.top + r.height / 2]; })()")).toList();
    // The array must hold exactly the text and the two coordinates.
    QCOMPARE(button.size(), 3);
    QCOMPARE(button.at(0).toString(), interfaceText(TextId::Reload));

    // Its Reload loads the page again; with the movie there, the note goes at its first frame.
    m_holdMovie = false;
    // The spy is made before the click, so a loadFinished that comes quickly is still caught.
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    PageInput::click(view, QPoint(qRound(button.at(1).toDouble()), qRound(button.at(2).toDouble())));
    QVERIFY(loaded.wait(10000));
    QVERIFY(QTest::qWaitFor([view] { return PageInput::evaluate(view->page(), QStringLiteral("!!window.movieIsReady")).toBool(); }, 20000));
    // Once the movie's first frame has run, the note must be gone within two seconds.
    QVERIFY(QTest::qWaitFor([view] {
        return PageInput::evaluate(view->page(), QStringLiteral("document.querySelector('launcher-loading') === null")).toBool();
    }, 2000));
    QVERIFY(waitForColour(view, QPoint(300, 225), kStage, 5000));
}

void TestFlashPlayer::movieReachesItsGameServerThroughTheRelay_data()
{
    QTest::addColumn<QString>("movie");
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<int>("gameServerConnections");

    // Each row gives the movie, the single answer the page must record, and how many connections
    // the game server must have accepted.
    QTest::newRow("game server") << QStringLiteral("/allowed.swf") << QVariant(QStringLiteral("echo:ahoy")) << 1;
    // No relay address for that port: for the movie, a failed connect, as in Flash.
    QTest::newRow("port the relay does not allow") << QStringLiteral("/notallowed.swf") << QVariant() << 0;
    // The relay cannot reach it and never opens the page's WebSocket; the player has already
    // reported the connect, so the movie sees the socket close.
    QTest::newRow("game server down") << QStringLiteral("/down.swf") << QVariant(QStringLiteral("(closed)")) << 0;
}

void TestFlashPlayer::movieReachesItsGameServerThroughTheRelay()
{
    QFETCH(QString, movie);
    QFETCH(QVariant, answer);
    QFETCH(int, gameServerConnections);
    if (!FlashPlayerFiles::isAvailable())
        QSKIP("built without the Flash player: no movie runs");

    // Counters are reset for each row, so the comparisons below only count this row's connections.
    m_gameServer.connections = 0;
    m_otherServer.connections = 0;
    LogCapture log;
    QUrl address = m_server.url(QStringLiteral("/socket"));
    address.setQuery(QUrlQuery{{QStringLiteral("swf"), movie}});
    WebView *view = loadInTab(address);
    QVERIFY(view);
    QVERIFY2(QTest::qWaitFor([view] {
        return PageInput::evaluate(view->page(), QStringLiteral("window.answers.length")).toInt() > 0;
    }, 30000), qPrintable(view->page()->url().toString()));
    // Exactly one answer: neither a repeat nor a late second report.
    QCOMPARE(PageInput::evaluate(view->page(), QStringLiteral("window.answers.length")).toInt(), 1);
    const QVariant reported = PageInput::evaluate(view->page(), QStringLiteral("window.answers[0]"));
    // A null QVariant in the row stands for the null that relayAnswer keeps for a failed connect.
    if (answer.isNull())
        QVERIFY2(reported.isNull(), qPrintable(reported.toString()));
    else
        QCOMPARE(reported.toString(), answer.toString());
    QCOMPARE(m_gameServer.connections, gameServerConnections);
    // The other server must never be reached, whichever row runs.
    QCOMPARE(m_otherServer.connections, 0);
    // The page goes, and its connection with it.
    m_window->currentTab()->page()->setUrl(m_server.url(QStringLiteral("/plain")));
    // After navigating away, the relay must drop every connection the old page held.
    QVERIFY(QTest::qWaitFor([this] { return m_relay->openConnections() == 0; }, 10000));
    // Whatever the player or the engine said, the relay's key is not in the log.
    const QString key = QUrl(m_relay->proxyEntries().at(0).toObject().value(QStringLiteral("proxyUrl")).toString())
                            .path().split(QLatin1Char('/')).value(1);
    // The key is the first path segment of the first entry's proxyUrl: a path "/k/x" splits into
    // "", "k", "x" and value(1) gives "k". A URL without that segment gives an empty string, which
    // fails here.
    QVERIFY(!key.isEmpty());
    for (const QString &line : log.texts())
        QVERIFY2(!line.contains(key), qPrintable(line));
}

void TestFlashPlayer::secureGamePageReachesTheRelay()
{
    // Game sites are https; the relay is plain ws:// on loopback, which the engine must count as
    // secure, or it would block the socket as mixed content.
    QTemporaryDir folder;
    // The identity is made in a temporary folder that is removed when the test ends.
    const TlsLoopbackServer::Identity identity = TlsLoopbackServer::makeIdentity(folder.path());
    // Skips when the platform cannot make a TLS identity, and fails on any other error.
    if (!identity.unsupported.isEmpty())
        QSKIP(qPrintable(identity.unsupported));
    QVERIFY2(identity.error.isEmpty(), qPrintable(identity.error));
    TlsLoopbackServer site(identity);
    site.setPage(kSecureSocketPage);
    QVERIFY(site.listen(QHostAddress::LocalHost));
    const QUrl page(QStringLiteral("https://127.0.0.1:%1/").arg(site.serverPort()));

    // The relay of that site: it takes WebSockets only from the site's own https pages.
    GameSiteScope scope;
    // The relay's scope is the TLS server's own host and port, so only its https pages may open
    // WebSockets.
    scope.host = QStringLiteral("127.0.0.1");
    scope.port = site.serverPort();
    // Only the game server's port is allowed; no extra origins are listed.
    SocketRelay relay(RelayPolicy(scope, {m_gameServer.serverPort()}, QStringList()));
    QVERIFY(relay.start());
    // The counter is not reset here, so the check compares against the value read now.
    const int connectionsBefore = m_gameServer.connections;

    WebView *view = m_window->currentTab();
    // The view takes a page that accepts the self-signed certificate, made in the launcher's own
    // profile.
    view->setPage(new CertificateTrustingPage(LauncherProfile::profile(), view));
    QVERIFY(PageInput::load(view->page(), page));
    // The title proves that the https page itself loaded and not an error page.
    QCOMPARE(view->title(), QStringLiteral("secure game"));
    // Control: plain ws:// to any other host is mixed content, refused before it connects.
    QVERIFY(PageInput::evaluate(view->page(), QStringLiteral("talk('ws://192.0.2.1:9339/'); true")).toBool());
    // The WebSocket constructor throws for the mixed-content address; talk catches the error and
    // records its name, so only that one entry appears.
    QCOMPARE(PageInput::evaluate(view->page(), QStringLiteral("window.answers.join(' | ')")).toString(),
             QStringLiteral("refused: SecurityError"));
    // Cleared so that the relay attempt's answers start from an empty list.
    QVERIFY(PageInput::evaluate(view->page(), QStringLiteral("window.answers = []; true")).toBool());

    // The relay's WebSocket address for the game server's host and port.
    const QUrl address = relay.address(QStringLiteral("127.0.0.1"), m_gameServer.serverPort());
    QVERIFY(PageInput::evaluate(view->page(), QStringLiteral("talk('%1'); true").arg(address.toString())).toBool());
    // "open" must come before the echo: the socket opens, sends "ahoy" with its zero byte, and the
    // zero byte is stripped from the reply.
    QTRY_COMPARE_WITH_TIMEOUT(PageInput::evaluate(view->page(), QStringLiteral("window.answers.join(' | ')")).toString(),
                              QStringLiteral("open | echo:ahoy"), 15000);
    QCOMPARE(m_gameServer.connections, connectionsBefore + 1);
    // The page is still open, so its one relay connection stays open.
    QCOMPARE(relay.openConnections(), 1);
}

// The shared entry point for the launcher's web-engine tests runs this test object.
LAUNCHER_WEBENGINE_TEST_MAIN(TestFlashPlayer)
#include "tst_flashplayer.moc"
