#include "browser/webpage.h"
#include "browser/webview.h"

#include "logcapture.h"
#include "loopbackhttpserver.h"
#include "modalanswerer.h"
#include "pageinput.h"
#include "platform/launcherprofile.h"
#include "testsettings.h"
#include "toplevelwidgets.h"
#include "tlsloopbackserver.h"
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
    m_server.setHandler([realm](const LoopbackHttpServer::Request &request) {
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

    const QString path = QLatin1Char('/') + space + QStringLiteral("/secret");
    const QUrl address = m_server.url(path + QStringLiteral("?a=1&b=<2>"));
    QSignalSpy finished(m_view.get(), &QWebEngineView::loadFinished);
    m_view->setUrl(address);
    QTRY_VERIFY_WITH_TIMEOUT(answerer.answered(), 10000);
    QVERIFY(finished.wait(10000));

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

LAUNCHER_WEBENGINE_TEST_MAIN(TestWebPage)
#include "tst_webpage.moc"
