#include "browser/consolemessage.h"
#include "browser/webpage.h"
#include "browser/webview.h"
#include "webengine/engineswitches.h"

#include "logcapture.h"
#include "loopbackhttpserver.h"
#include "modalanswerer.h"
#include "pageinput.h"
#include "testsettings.h"
#include "tlsloopbackserver.h"
#include "toplevelwidgets.h"
#include "webengine/launcherprofile.h"
#include "webenginetestmain.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineCertificateError>
#include <QWebEngineProfile>
#include <memory>

namespace {
// A WebPage that notes the certificate errors it is asked about; it either keeps WebPage's answer
// or, as a control, accepts the certificate.
class RecordingPage : public WebPage
{
public:
    RecordingPage(bool acceptCertificates, QObject *parent)
        : WebPage(LauncherProfile::profile(), parent)
        , m_accept(acceptCertificates)
    {
    }
    int certificateErrors = 0;

protected:
    bool acceptCertificateError(const QWebEngineCertificateError &error) override
    {
        ++certificateErrors;
        return m_accept ? true : WebPage::acceptCertificateError(error);
    }

private:
    bool m_accept;
};
} // namespace

class TestWebPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void authenticationThroughDialog_data();
    void authenticationThroughDialog();
    void certificateErrorsAreRefused_data();
    void certificateErrorsAreRefused();
    void hoveredLinkFollowsPointer();
    void consoleMessagesAreDropped();
    void consoleAddressesAsLogged_data();
    void consoleAddressesAsLogged();
    void loggedConsoleLinesAreFiltered();
    void flashRendererFromThePlayersLine_data();
    void flashRendererFromThePlayersLine();
    void engineSwitchesKeepWhatIsThere_data();
    void engineSwitchesKeepWhatIsThere();
    void filePickersAreRefusedWithoutADialog_data();
    void filePickersAreRefusedWithoutADialog();

private:
    std::unique_ptr<TestSettings> m_settings;
    LoopbackHttpServer m_server;
    std::unique_ptr<WebView> m_view;
};

void TestWebPage::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("VeltrixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("ShellPageTest"));
    m_settings = std::make_unique<TestSettings>();
    QVERIFY(m_server.listen());
}

void TestWebPage::init()
{
    m_view = std::make_unique<WebView>();
    m_view->setPage(new WebPage(LauncherProfile::profile(), m_view.get()));
    QVERIFY(showExposed(m_view.get(), QSize(640, 480)));
    m_server.clearRequests();
}

void TestWebPage::cleanup()
{
    m_view.reset();
}

void TestWebPage::authenticationThroughDialog_data()
{
    // Each row has its own protection space: the engine remembers accepted credentials per realm
    // and path and would send them again without asking.
    QTest::addColumn<QString>("space");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("accepted with values") << "values" << true << "alice" << "s3cr:t";
    QTest::newRow("accepted empty") << "empty" << true << "" << "";
    QTest::newRow("cancelled") << "cancel" << false << "bob" << "ignored";
}

void TestWebPage::authenticationThroughDialog()
{
    QFETCH(QString, space);
    QFETCH(bool, accept);
    QFETCH(QString, user);
    QFETCH(QString, password);

    const QByteArray realm = "<b>Tidewars</b> & <i>" + space.toUtf8() + "</i>";
    const QString path = QLatin1Char('/') + space + QStringLiteral("/secret");
    m_server.setHandler([realm, path](const LoopbackHttpServer::Request &request) {
        // Only the row's own path is protected: a challenge for the icon at the root, answered from
        // the engine's cache, would widen the space to the whole server and spare later rows the
        // dialog.
        if (request.path != path)
            return LoopbackHttpServer::Response::html("<html><body>none</body></html>", 404);
        if (request.header("authorization").isEmpty()) {
            auto response = LoopbackHttpServer::Response::html("<html><body>denied</body></html>", 401);
            response.headers << qMakePair(QByteArray("WWW-Authenticate"), "Basic realm=\"" + realm + "\"");
            return response;
        }
        return LoopbackHttpServer::Response::html("<html><head><title>inside</title></head><body>ok</body></html>");
    });

    QString info, title, objectName;
    bool passwordHidden = false;
    bool plainText = false;
    ModalAnswerer answerer([&](QWidget *widget) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        QVERIFY(dialog);
        objectName = dialog->objectName();
        title = dialog->windowTitle();
        auto *infoLabel = dialog->findChild<QLabel *>(QStringLiteral("m_infoLabel"));
        auto *userEdit = dialog->findChild<QLineEdit *>(QStringLiteral("m_userNameLineEdit"));
        auto *passwordEdit = dialog->findChild<QLineEdit *>(QStringLiteral("m_passwordLineEdit"));
        QVERIFY(infoLabel && userEdit && passwordEdit);
        QVERIFY(dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")));
        info = infoLabel->text();
        plainText = infoLabel->textFormat() == Qt::PlainText;
        passwordHidden = passwordEdit->echoMode() == QLineEdit::Password;
        userEdit->setText(user);
        passwordEdit->setText(password);
        if (accept)
            QVERIFY(ModalAnswerer::clickButton(dialog, QStringLiteral("OK")));
        else
            QVERIFY(ModalAnswerer::clickButton(dialog, QStringLiteral("Cancel")));
    });

    const QUrl address = m_server.url(path + QStringLiteral("?a=1&b=<2>"));
    QSignalSpy finished(m_view.get(), &QWebEngineView::loadFinished);
    m_view->setUrl(address);
    QTRY_VERIFY_WITH_TIMEOUT(answerer.answered(), 10000);
    // A cancelled dialog shows the server's own answer at once: the load may finish while the wait
    // above is still turning the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);

    QCOMPARE(objectName, QStringLiteral("PasswordDialog"));
    QCOMPARE(title, QStringLiteral("Authentication Required"));
    QVERIFY(passwordHidden);
    // Realm and address come from the server: shown as plain text, exactly as sent, never as markup.
    QVERIFY(plainText);
    QCOMPARE(info, QStringLiteral("Enter username and password for ") + QString::fromUtf8(realm)
                       + QStringLiteral(" at ") + address.toString());

    QList<QByteArray> authorizations;
    for (const auto &request : m_server.requestsTo(path)) {
        if (!request.header("authorization").isEmpty())
            authorizations << request.header("authorization");
    }
    if (accept) {
        QCOMPARE(authorizations,
                 QList<QByteArray>{"Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64()});
        QTRY_COMPARE(m_view->title(), QStringLiteral("inside"));
    } else {
        QVERIFY(authorizations.isEmpty());
        QVERIFY(m_view->title() != QLatin1String("inside"));
    }
}

void TestWebPage::certificateErrorsAreRefused_data()
{
    QTest::addColumn<bool>("acceptAsControl");
    QTest::newRow("launcher page refuses") << false;
    QTest::newRow("control: accepting page loads") << true;
}

void TestWebPage::certificateErrorsAreRefused()
{
    QFETCH(bool, acceptAsControl);
    QTemporaryDir dir;
    const TlsLoopbackServer::Identity identity = TlsLoopbackServer::makeIdentity(dir.path());
    if (!identity.unsupported.isEmpty())
        QSKIP(qPrintable(identity.unsupported));
    QVERIFY2(identity.error.isEmpty(), qPrintable(identity.error));

    TlsLoopbackServer server(identity);
    QVERIFY(server.listen(QHostAddress::LocalHost));

    auto *page = new RecordingPage(acceptAsControl, m_view.get());
    m_view->setPage(page);
    QSignalSpy finished(m_view.get(), &QWebEngineView::loadFinished);
    m_view->setUrl(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(server.serverPort())));
    QVERIFY(finished.wait(15000));
    QCOMPARE(page->certificateErrors, 1);
    QCOMPARE(finished.constLast().at(0).toBool(), acceptAsControl);
    QCOMPARE(server.requestCount(), acceptAsControl ? 1 : 0);
}

void TestWebPage::hoveredLinkFollowsPointer()
{
    m_server.setHandler([](const LoopbackHttpServer::Request &) {
        return LoopbackHttpServer::Response::html(
            "<html><body style='margin:0'><a id='l' href='https://example.org/hovered'"
            " style='display:block;width:300px;height:100px;background:#ccc'>link</a></body></html>");
    });
    auto *page = qobject_cast<WebPage *>(m_view->page());
    QVERIFY(PageInput::load(page, m_server.url(QStringLiteral("/links")), 10000));
    QVERIFY(page->hoveredUrl().isEmpty());

    QWidget *surface = m_view->focusProxy();
    QVERIFY(surface);
    QSignalSpy hovered(page, &QWebEnginePage::linkHovered);
    QTest::mouseMove(surface, QPoint(50, 50));
    QTRY_VERIFY_WITH_TIMEOUT(!hovered.isEmpty(), 5000);
    QCOMPARE(page->hoveredUrl(), QUrl(QStringLiteral("https://example.org/hovered")));

    QTest::mouseMove(surface, QPoint(400, 300));
    QTRY_VERIFY_WITH_TIMEOUT(page->hoveredUrl().isEmpty(), 5000);

    emit page->linkHovered(QStringLiteral("https://example.org/again"));
    QCOMPARE(page->hoveredUrl(), QUrl(QStringLiteral("https://example.org/again")));
    page->clearHoveredUrl();
    QVERIFY(page->hoveredUrl().isEmpty());
}

void TestWebPage::consoleMessagesAreDropped()
{
    m_server.setHandler([](const LoopbackHttpServer::Request &) {
        return LoopbackHttpServer::Response::html(
            "<html><head><title>talk</title><script>console.error('console-marker');"
            "console.log('console-marker')</script></head><body></body></html>");
    });
    auto log = std::make_unique<LogCapture>();
    QVERIFY(PageInput::load(m_view->page(), m_server.url(QStringLiteral("/console")), 10000));
    QVERIFY(PageInput::evaluate(m_view->page(), QStringLiteral("console.warn('console-marker'); 1")).isValid());
    QCOMPARE(log->texts().filter(QStringLiteral("console-marker")), QStringList());

    // Control: the engine's own handling would have logged them.
    QWebEnginePage plain(LauncherProfile::profile());
    log.reset();  // one capture at a time
    log = std::make_unique<LogCapture>();
    QVERIFY(PageInput::load(&plain, m_server.url(QStringLiteral("/console")), 10000));
    QTest::qWait(200);
    QVERIFY(!log->texts().filter(QStringLiteral("console-marker")).isEmpty());
}

void TestWebPage::consoleAddressesAsLogged_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("logged");

    QTest::newRow("plain words") << "Movie loaded: 3 frames" << "Movie loaded: 3 frames";
    QTest::newRow("query and fragment")
        << "failed to load https://www.corsairgale.com/game.swf?session=abc123#top now"
        << "failed to load https://www.corsairgale.com/game.swf now";
    QTest::newRow("user info") << "GET http://alice:s3cret@127.0.0.1:8000/x failed"
                               << "GET http://127.0.0.1:8000/x failed";
    QTest::newRow("data frame") << "frame data:text/html;base64,PGh0bWw+c2VjcmV0PC9odG1sPg== refused"
                                << "frame data:text/html refused";
    QTest::newRow("data without a type") << "data:,hello there" << "data: there";
    QTest::newRow("javascript address") << "blocked javascript:alert(document.cookie)" << "blocked javascript:";
    QTest::newRow("relay key") << "WebSocket ws://127.0.0.1:41234/S3cr3tK3y/www.corsairgale.com/9339 closed"
                               << "WebSocket ws://127.0.0.1:41234/(key)/www.corsairgale.com/9339 closed";
    QTest::newRow("quoted address") << "Error loading 'https://cdn.example.net/a.swf?t=9'"
                                    << "Error loading 'https://cdn.example.net/a.swf'";
    QTest::newRow("two addresses") << "https://a.example/?x=1 then wss://b.example/s?y=2"
                                   << "https://a.example/ then wss://b.example/s";
}

void TestWebPage::consoleAddressesAsLogged()
{
    QFETCH(QString, line);
    QFETCH(QString, logged);
    QCOMPARE(ConsoleMessage::forLog(line), logged);
}

void TestWebPage::loggedConsoleLinesAreFiltered()
{
    m_server.setHandler([](const LoopbackHttpServer::Request &request) {
        if (request.path == QLatin1String("/player.js"))
            return LoopbackHttpServer::Response::text(
                "console.error('Couldn\\'t create GL context: WebGL is not available');"
                "console.error('Error creating wgpu webgl renderer: no adapter');"
                "console.error('cannot load data:text/html;base64,c2VjcmV0 or https://x.example/m.swf?token=t0k3n');"
                "console.log('%cNew Ruffle instance created (Version: 0.6.0 | WebAssembly extensions: ON | Used renderer: "
                "wgpu-webgl)', 'background: #37528C; color: #FFAD33');",
                "text/javascript");
        return LoopbackHttpServer::Response::html(
            "<html><head><script src=\"/player.js\"></script><script src=\"/player.js?again\"></script></head>"
            "<body></body></html>");
    });
    auto *page = static_cast<WebPage *>(m_view->page());
    page->logConsoleMessagesFrom(m_server.url(QStringLiteral("/player.js")).toString(), QStringLiteral("Flash player:"));
    LogCapture log;
    QVERIFY(PageInput::load(page, m_server.url(QStringLiteral("/movie")), 10000));
    QTRY_COMPARE_WITH_TIMEOUT(log.countStartingWith(QStringLiteral("Flash player: cannot load")), 2, 10000);

    // Each line as the launcher logs addresses.
    for (const QString &line : log.texts()) {
        QVERIFY2(!line.contains(QLatin1String("c2VjcmV0")) && !line.contains(QLatin1String("t0k3n")), qPrintable(line));
    }
    QVERIFY(log.texts().contains(QStringLiteral("Flash player: cannot load data:text/html or https://x.example/m.swf (%1:1)")
                                     .arg(m_server.url(QStringLiteral("/player.js")).toString())));
    // Drawing without WebGL is said once for the page, and not as a warning.
    QList<LogCapture::Line> fallbacks;
    for (const LogCapture::Line &line : log.lines()) {
        if (line.text.contains(QLatin1String("GL context")) || line.text.contains(QLatin1String("webgl renderer")))
            fallbacks.append(line);
    }
    QCOMPARE(fallbacks.size(), 1);
    QCOMPARE(fallbacks.constFirst().type, QtInfoMsg);
    QVERIFY(fallbacks.constFirst().text.startsWith(QLatin1String("Flash player: Couldn't create GL context")));
    // The renderer the player got, from its styled start-up line: once for the page, as info.
    QTRY_COMPARE_WITH_TIMEOUT(log.countStartingWith(QStringLiteral("Flash player: renderer")), 1, 5000);
    for (const LogCapture::Line &line : log.lines()) {
        if (line.text.startsWith(QLatin1String("Flash player: renderer"))) {
            QCOMPARE(line.text, QStringLiteral("Flash player: renderer webgl"));
            QCOMPARE(line.type, QtInfoMsg);
        }
    }
}

void TestWebPage::flashRendererFromThePlayersLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("renderer");
    const QString created = QStringLiteral("New Ruffle instance created (Version: 0.6.0 | WebAssembly extensions: ON | Used renderer: %1)");
    QTest::newRow("wgpu on WebGL") << created.arg(QStringLiteral("wgpu-webgl")) << "webgl";
    QTest::newRow("its own WebGL") << created.arg(QStringLiteral("webgl")) << "webgl";
    QTest::newRow("canvas") << created.arg(QStringLiteral("canvas")) << "canvas";
    QTest::newRow("WebGPU") << created.arg(QStringLiteral("webgpu")) << "webgpu";
    QTest::newRow("none named") << created.arg(QString()) << "unknown";
    QTest::newRow("with the style's rest") << created.arg(QStringLiteral("canvas")) + QStringLiteral(" background: #37528C;") << "canvas";
    QTest::newRow("the fallback error") << "Error creating WebGL renderer: no context" << QString();
    QTest::newRow("another line naming a renderer") << "the page says: Used renderer: webgl)" << QString();
}

void TestWebPage::flashRendererFromThePlayersLine()
{
    QFETCH(QString, line);
    QFETCH(QString, renderer);
    QCOMPARE(ConsoleMessage::flashRenderer(line), renderer);
}

void TestWebPage::engineSwitchesKeepWhatIsThere_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("none") << QByteArray() << QByteArray("--disable-blink-features=FileSystemAccess");
    QTest::newRow("others") << QByteArray("--disable-gpu  --foo=1")
                            << QByteArray("--disable-gpu --foo=1 --disable-blink-features=FileSystemAccess");
    QTest::newRow("features already off")
        << QByteArray("--disable-blink-features=WebUSB --disable-gpu")
        << QByteArray("--disable-blink-features=WebUSB,FileSystemAccess --disable-gpu");
    QTest::newRow("already there") << QByteArray("--disable-blink-features=FileSystemAccess,WebUSB")
                                   << QByteArray("--disable-blink-features=FileSystemAccess,WebUSB");
    // Chromium reads the last one only.
    QTest::newRow("twice") << QByteArray("--disable-blink-features=A --disable-blink-features=B")
                           << QByteArray("--disable-blink-features=A --disable-blink-features=B,FileSystemAccess");
}

void TestWebPage::engineSwitchesKeepWhatIsThere()
{
    QFETCH(QByteArray, flags);
    QFETCH(QByteArray, expected);
    QCOMPARE(EngineSwitches::withLauncherSwitches(flags), expected);
}

void TestWebPage::filePickersAreRefusedWithoutADialog_data()
{
    QTest::addColumn<QString>("picker");
    QTest::newRow("open") << "showOpenFilePicker";
    QTest::newRow("save") << "showSaveFilePicker";
    QTest::newRow("folder") << "showDirectoryPicker";
}

void TestWebPage::filePickersAreRefusedWithoutADialog()
{
    QFETCH(QString, picker);
    // The picker is asked for from a click of the player's, as the engine requires.
    m_server.setHandler([](const LoopbackHttpServer::Request &) {
        return LoopbackHttpServer::Response::html(
            "<html><body style=\"margin:0\"><button id=\"pick\" style=\"width:300px;height:100px\">pick</button>"
            "<script>window.result = undefined;"
            "document.getElementById('pick').onclick = function () {"
            "  var picker = window[location.hash.slice(1)];"
            "  if (typeof picker !== 'function') { window.result = 'no picker'; return; }"
            "  picker.call(window, {suggestedName: 'written-by-page.txt'})"
            "    .then(function () { window.result = 'picked'; }, function (e) { window.result = 'refused: ' + e.name; });"
            "};</script></body></html>");
    });
    QUrl address = m_server.url(QStringLiteral("/picker"));
    address.setFragment(picker);
    QVERIFY(PageInput::load(m_view->page(), address, 10000));
    QVERIFY(PageInput::waitForPaint(m_view->page()));
    ModalAnswerer dialog([](QWidget *box) { ModalAnswerer::rejectDialog(box); }, 5000);
    LogCapture log;
    const QPoint button = PageInput::elementCenter(m_view->page(), QStringLiteral("#pick"));
    QVERIFY(button.x() >= 0);
    PageInput::click(m_view.get(), button);
    QTRY_VERIFY_WITH_TIMEOUT(PageInput::evaluate(m_view->page(), QStringLiteral("window.result !== undefined")).toBool(), 10000);
    const QString result = PageInput::evaluate(m_view->page(), QStringLiteral("window.result")).toString();
    QVERIFY2(result != QLatin1String("picked"), qPrintable(result));
    QTest::qWait(300);
    QVERIFY2(!dialog.answered(), qPrintable(dialog.seenTitle()));
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestWebPage)
#include "tst_webpage.moc"
