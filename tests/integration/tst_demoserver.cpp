/*
 * Runs the Python server script from the source tree as a child process on port 0, takes its base
 * URL from the first line it prints, and checks it over HTTP: pages and their status codes, the
 * game movie's bytes, a 404 for every request that climbs out of its folders, and one JSON line
 * per collect post in a log inside a temporary folder. Each test resolves its paths against
 * m_base, so initTestCase must succeed first, and cleanupTestCase stops the process. request()
 * makes each exchange blocking through the one QNetworkAccessManager, while staysInsideItsFolders
 * writes raw bytes over its own socket.
 */
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

// demo/server.py, the stand-in for the game's site and the analytics collect service.
class TestDemoServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void servesPages_data();
    void servesPages();
    void servesTheGameMovie();
    void staysInsideItsFolders_data();
    void staysInsideItsFolders();
    void collectAppendsOneLinePerEvent();

private:
    // Status stays 0 when the reply carries no HTTP status, as after a refused connection or a 10
    // s timeout.
    struct Answer
    {
        int status = 0;
        QByteArray body;
        QByteArray type;
    };
    Answer request(const QByteArray &method, const QString &path, const QByteArray &body = QByteArray());

    // Holds events.log and is deleted with the test object, so each run starts with an empty log.
    QTemporaryDir m_dir;
    QProcess m_server;
    QUrl m_base;
    QNetworkAccessManager m_network;
};

void TestDemoServer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_server.setProgram(QStringLiteral("python3"));
    // Port 0 lets the system choose a free port; the chosen port is only known from the server's
    // first output line.
    m_server.setArguments({QStringLiteral(LAUNCHER_SOURCE_DIR "/demo/server.py"), QStringLiteral("--port"),
                           QStringLiteral("0"), QStringLiteral("--events"), m_dir.filePath(QStringLiteral("events.log"))});
    // The server's error output goes straight to the test's own, while its standard output stays
    // readable for the address line.
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start();
    QVERIFY(m_server.waitForStarted());
    // Retries for up to 10 s until a whole line is buffered, so readLine never returns a partial
    // address.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine(), 10000);
    const QString line = QString::fromUtf8(m_server.readLine()).trimmed();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^listening on (http://127\\.0\\.0\\.1:\\d+/)$")).match(line);
    QVERIFY2(match.hasMatch(), qPrintable(line));
    m_base = QUrl(match.captured(1));
    // Without this, a proxy taken from the environment could receive the loopback requests.
    m_network.setProxy(QNetworkProxy::NoProxy);
}

void TestDemoServer::cleanupTestCase()
{
    // On Unix this sends SIGTERM; the process then gets up to 5 s to exit.
    m_server.terminate();
    m_server.waitForFinished(5000);
}

TestDemoServer::Answer TestDemoServer::request(const QByteArray &method, const QString &path, const QByteArray &body)
{
    // The path may carry a query, which resolved() keeps, e.g. "/start.html?action=internalStart".
    QNetworkRequest req(m_base.resolved(QUrl(path)));
    // Every request, GET included, is labelled as JSON; the collect tests rely on it for their
    // bodies.
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = m_network.sendCustomRequest(req, method, body);
    // The spy exists before the event loop runs, so the finished signal is not missed; an already
    // finished reply skips the wait, which would otherwise run the full 10 s.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(10000);
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // The reply is freed once control returns to an event loop; the returned Answer holds copies
    // of its data.
    reply->deleteLater();
    return answer;
}

void TestDemoServer::servesPages_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contains");

    // Each row gives method, path, expected status and a substring of the body; an empty substring
    // matches any body, as in the 404 row.
    QTest::newRow("login page") << QByteArray("GET") << "/" << 200 << QByteArray("id=\"vxgcl_login_form_username\"");
    QTest::newRow("login form posts to internal start") << QByteArray("POST") << "/start.html?action=internalStart"
                                                         << 200 << QByteArray("function triggeredSaveUserID()");
    QTest::newRow("game page") << QByteArray("GET") << "/game.html?action=internalGame" << 200
                               << QByteArray("<object id=\"sea\" type=\"application/x-shockwave-flash\" data=\"/game.swf\"");
    QTest::newRow("jquery") << QByteArray("GET") << "/javascript/jquery/jquery.min.js" << 200 << QByteArray("jQuery");
    QTest::newRow("missing page") << QByteArray("GET") << "/nowhere.html" << 404 << QByteArray();
}

void TestDemoServer::servesPages()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, contains);

    const Answer answer = request(method, path);
    QCOMPARE(answer.status, status);
    QVERIFY(answer.body.contains(contains));
}

void TestDemoServer::servesTheGameMovie()
{
    const Answer answer = request("GET", QStringLiteral("/game.swf"));
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.type, QByteArray("application/x-shockwave-flash"));
    // An uncompressed movie whose length field is its size, as scripts/swfgen.py writes it.
    QVERIFY(answer.body.size() > 8);
    QCOMPARE(answer.body.left(3), QByteArray("FWS"));
    const auto byte = [&answer](int i) { return quint32(quint8(answer.body.at(i))); };
    // Bytes 4 to 7 are the length in little-endian order; a 300-byte movie reads 2C 01 00 00,
    // giving 0x2C | 0x01 << 8 = 300.
    QCOMPARE(byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24, quint32(answer.body.size()));
    // A second fetch must return the same bytes, so the movie is not generated differently per
    // request.
    QCOMPARE(request("GET", QStringLiteral("/game.swf")).body, answer.body);
}

void TestDemoServer::staysInsideItsFolders_data()
{
    QTest::addColumn<QByteArray>("target");

    QTest::newRow("climb from the system scripts") << QByteArray("/javascript/../../../../etc/passwd");
    // The dots are percent-encoded, so the server must reject them after decoding too.
    QTest::newRow("escaped climb") << QByteArray("/javascript/%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/passwd");
    QTest::newRow("climb from the site") << QByteArray("/../../../../../../etc/passwd");
}

void TestDemoServer::staysInsideItsFolders()
{
    QFETCH(QByteArray, target);

    // Sent as raw bytes: an HTTP client library would resolve the dots itself.
    QTcpSocket socket;
    socket.connectToHost(m_base.host(), quint16(m_base.port()));
    QVERIFY(socket.waitForConnected(5000));
    socket.write("GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    // With HTTP/1.0 the server closes the connection after answering; the loop ends on that close
    // or after 5 s without data.
    while (socket.waitForReadyRead(5000))
        answer += socket.readAll();
    QVERIFY2(answer.startsWith("HTTP/1.0 404"), answer.left(40).constData());
    // The system's user list must not appear in the answer, whatever the status line.
    QVERIFY(!answer.contains("root:x:0:0"));
}

void TestDemoServer::collectAppendsOneLinePerEvent()
{
    const QByteArray first = R"({"eventName":"launcher_started","eventParams":{"platform":"LINUX"}})";
    const QByteArray second = R"({"eventName":"launcher_closed"})";
    // Accepted events are answered 204 with no body, whichever name follows /collect/api/.
    QCOMPARE(request("POST", QStringLiteral("/collect/api/demo-live"), first).status, 204);
    QCOMPARE(request("POST", QStringLiteral("/collect/api/demo-test"), second).status, 204);
    // A body that is not JSON gets 400 and must add nothing to the log, which the line count below
    // checks.
    QCOMPARE(request("POST", QStringLiteral("/collect/api/demo-live"), "not json").status, 400);

    QFile log(m_dir.filePath(QStringLiteral("events.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    QCOMPARE(lines.size(), 3);  // two events and the empty rest after the last newline
    // Compared as JSON objects, so the log may reorder keys or change spacing.
    QCOMPARE(QJsonDocument::fromJson(lines.at(0)).object(), QJsonDocument::fromJson(first).object());
    QCOMPARE(QJsonDocument::fromJson(lines.at(1)).object(), QJsonDocument::fromJson(second).object());
    QVERIFY(lines.at(2).isEmpty());
}

QTEST_GUILESS_MAIN(TestDemoServer)
#include "tst_demoserver.moc"
