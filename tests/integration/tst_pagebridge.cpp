/*
 * Tests the bridge that pages of the game's site call, wired to a PasswordManager and to isolated
 * settings. initTestCase sets the application identity, creates the test settings, and builds one
 * bridge that every test except openExternalLink shares. Each test makes one bridge call and
 * checks the effect where it lands: opened links in a UrlOpenRecorder, user ids in QSettings, the
 * login menu's visibility and position, or a password read from the store. The m_credentials store
 * is shared too, so logins and the remember flag carry over from one test to the next. For that
 * reason some tests add a login only when the store is empty.
 */
#include "login/loginmenuwindow.h"
#include "config/launcherconfig.h"
#include "login/passwordmanager.h"
#include "integration/pagebridge.h"
#include "testsettings.h"
#include "urlopenrecorder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>
#include <memory>

class TestPageBridge : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void openExternalLink_data();
    void openExternalLink();
    void saveUserID_data();
    void saveUserID();
    void getLoginUsername_data();
    void getLoginUsername();
    void getLoginPassword_data();
    void getLoginPassword();
    void menuHiddenByInputAndRememberBox();

private:
    // Returns the shared bridge without taking it over; m_bridge keeps ownership.
    PageBridge *helper() const { return m_bridge.get(); }
    std::unique_ptr<TestSettings> m_settings;
    // Shared by every test and handed to each bridge by pointer. It is declared before m_bridge,
    // so it is destroyed after the bridge that points to it.
    PasswordManager m_credentials;
    // Calls as a page of the game's own site would make them.
    std::unique_ptr<PageBridge> m_bridge;
};

void TestPageBridge::initTestCase()
{
    // Organization and application names must be set before TestSettings or any
    // default-constructed QSettings is created, because QSettings takes its location from them.
    QCoreApplication::setOrganizationName(QStringLiteral("Veltrix GmbH"));
    QCoreApplication::setApplicationName(QStringLiteral("Corsairgale"));
    m_settings.reset(new TestSettings);
    // The game URL is passed as a callable, so LauncherConfig is not read here. The bridge gets
    // &m_credentials, which stays valid for the bridge's whole life given the member order.
    m_bridge = std::make_unique<PageBridge>([] { return QUrl(LauncherConfig::instance()->gameConfig.gameUrl()); },
                                            &m_credentials);
}

void TestPageBridge::cleanupTestCase()
{
    // Releases the test settings once every slot has run.
    m_settings.reset();
}

void TestPageBridge::openExternalLink_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("opened");  // empty: refused, nothing opens

    // The rows cover three groups: http and https kept exactly, text with no scheme that gains an
    // http prefix, and all other schemes refused. "httpfoo" shows that a scheme merely starting
    // with "http" is still refused.
    QTest::newRow("https unchanged") << "https://shop.veltrix.com/" << "https://shop.veltrix.com/";
    QTest::newRow("http unchanged") << "http://board-corsairgale.corsairgale.com/t/1?p=2" << "http://board-corsairgale.corsairgale.com/t/1?p=2";
    QTest::newRow("bare host gets http") << "shop.veltrix.com" << "http://shop.veltrix.com";
    QTest::newRow("host and path get http") << "www.veltrix.com/careers" << "http://www.veltrix.com/careers";
    // Text such as "localhost:8080/x" could be read as a scheme named "localhost". The expected
    // value shows it is treated as a host with a port and given http.
    QTest::newRow("host with port gets http") << "localhost:8080/x" << "http://localhost:8080/x";
    QTest::newRow("ftp refused") << "ftp://files.veltrix.com/a" << "";
    QTest::newRow("javascript refused") << "javascript:alert(1)" << "";
    QTest::newRow("file refused") << "file:///etc/passwd" << "";
    QTest::newRow("mailto refused") << "mailto:support@veltrix.com" << "";
    QTest::newRow("custom scheme refused") << "vxgame://launch?server=1" << "";
    QTest::newRow("scheme starting with http refused") << "httpfoo://x" << "";
    QTest::newRow("data refused") << "data:text/html,<b>x</b>" << "";
    QTest::newRow("empty refused") << "" << "";
}

void TestPageBridge::openExternalLink()
{
    QFETCH(QString, text);
    QFETCH(QString, opened);

    // Every scheme used by the rows is registered, the refused ones too. So when count() stays 0,
    // the refusal came from the bridge and not from a missing handler.
    UrlOpenRecorder desktop({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                             QStringLiteral("file"), QStringLiteral("javascript"), QStringLiteral("mailto"),
                             QStringLiteral("vxgame"), QStringLiteral("httpfoo"), QStringLiteral("data")});
    if (opened.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^refusing to open external url")));
    else
        QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("opening external url ") + opened));

    // A bridge of its own per row: a page may open only a few links a second.
    PageBridge bridge([] { return QUrl(LauncherConfig::instance()->gameConfig.gameUrl()); }, &m_credentials);
    bridge.openExternalLink(text);

    if (opened.isEmpty()) {
        QCOMPARE(desktop.count(), 0);
    } else {
        QCOMPARE(desktop.count(), 1);
        // Compares parsed QUrls rather than strings, with the expectation parsed tolerantly.
        QCOMPARE(desktop.opened().first(), QUrl(opened, QUrl::TolerantMode));
    }
}

void TestPageBridge::saveUserID_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("instanceId");
    QTest::addColumn<bool>("written");

    // A value of one character in either field stops both from being written. Two characters each
    // is the shortest pair that is saved.
    QTest::newRow("one-character user id") << "1" << "abc" << false;
    QTest::newRow("one-character instance") << "12345" << "7" << false;
    QTest::newRow("both empty") << "" << "" << false;
    QTest::newRow("two characters each") << "12" << "34" << true;
    QTest::newRow("long values") << "1234567890" << "instance-42" << true;
}

void TestPageBridge::saveUserID()
{
    QFETCH(QString, userId);
    QFETCH(QString, instanceId);
    QFETCH(bool, written);

    {
        // Seeds both keys with "before" in a scope of their own, so this QSettings object is gone
        // before the bridge writes.
        QSettings settings;
        settings.setValue(QStringLiteral("userId"), QStringLiteral("before"));
        settings.setValue(QStringLiteral("instance"), QStringLiteral("before"));
    }
    helper()->saveUserID(userId, instanceId);
    QSettings settings;
    // In a refused row both keys still read "before", so the bridge writes both values or neither.
    QCOMPARE(settings.value(QStringLiteral("userId")).toString(), written ? userId : QStringLiteral("before"));
    QCOMPARE(settings.value(QStringLiteral("instance")).toString(), written ? instanceId : QStringLiteral("before"));
}

void TestPageBridge::getLoginUsername_data()
{
    QTest::addColumn<QJsonValue>("position");
    QTest::addColumn<QJsonValue>("width");
    QTest::addColumn<QPoint>("menuAt");  // left + width + 15, top + 50

    const QJsonObject field{{QStringLiteral("left"), 100}, {QStringLiteral("top"), 200}};
    // 100 + 150 + 15 = 265 and 200 + 50 = 250.
    QTest::newRow("object and number") << QJsonValue(field) << QJsonValue(150) << QPoint(265, 250);
    // The fractions are added before truncation: 10.9 + 30.5 + 15 = 56.4 becomes 56, and 20.7 + 50
    // = 70.7 becomes 70. Truncating each part first would give 55.
    QTest::newRow("fractions truncated") << QJsonValue(QJsonObject{{QStringLiteral("left"), 10.9}, {QStringLiteral("top"), 20.7}})
                                         << QJsonValue(30.5) << QPoint(56, 70);
    // A position that is not an object counts as left 0 and top 0: 0 + 150 + 15 = 165, and 0 + 50
    // = 50.
    QTest::newRow("position a string") << QJsonValue(QStringLiteral("100,200")) << QJsonValue(150) << QPoint(165, 50);
    QTest::newRow("position an array") << QJsonValue(QJsonArray{100, 200}) << QJsonValue(150) << QPoint(165, 50);
    QTest::newRow("position null") << QJsonValue() << QJsonValue(150) << QPoint(165, 50);
    // A missing top counts as 0: 40 + 10 + 15 = 65, with top at 50.
    QTest::newRow("top missing") << QJsonValue(QJsonObject{{QStringLiteral("left"), 40}}) << QJsonValue(10) << QPoint(65, 50);
    // A width that is not a number counts as 0, even the string "150": 100 + 0 + 15 = 115.
    QTest::newRow("width a string") << QJsonValue(field) << QJsonValue(QStringLiteral("150")) << QPoint(115, 250);
    QTest::newRow("width null") << QJsonValue(field) << QJsonValue() << QPoint(115, 250);
    QTest::newRow("width an object") << QJsonValue(field) << QJsonValue(QJsonObject{{QStringLiteral("w"), 1}}) << QPoint(115, 250);
}

void TestPageBridge::getLoginUsername()
{
    QFETCH(QJsonValue, position);
    QFETCH(QJsonValue, width);
    QFETCH(QPoint, menuAt);

    PasswordManager *store = &m_credentials;
    // The store is shared across rows and tests, so a login is added only when there is none.
    // addLogin returns 0 on success.
    if (store->store()->logins().isEmpty())
        QCOMPARE(store->store()->addLogin(QStringLiteral("captain"), QStringLiteral("s3cret")), 0);
    LoginMenuWindow *menu = store->loginMenu();
    QVERIFY(menu);
    // Hidden first, so QTRY_VERIFY can only pass if this row's call made the menu visible.
    menu->hide();

    helper()->getLoginUsername(position, width);
    // QTRY_VERIFY keeps running the event loop until the condition holds, so the menu may be shown
    // after getLoginUsername returns.
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), menuAt);
    menu->hide();
}

void TestPageBridge::getLoginPassword_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");

    QTest::newRow("saved") << "captain" << "s3cret";
    QTest::newRow("second entry") << "mate" << "ahoy";
    QTest::newRow("not saved") << "stowaway" << "";
    QTest::newRow("empty") << "" << "";
    // The lookup is case-sensitive: "Captain" does not find "captain".
    QTest::newRow("letter case differs") << "Captain" << "";
}

void TestPageBridge::getLoginPassword()
{
    QFETCH(QString, userName);
    QFETCH(QString, password);

    PasswordManager *store = &m_credentials;
    // Clearing and adding the same two logins in every row makes the result independent of earlier
    // tests on the shared store.
    store->store()->clearAllLogins();
    QCOMPARE(store->store()->addLogin(QStringLiteral("captain"), QStringLiteral("s3cret")), 0);
    QCOMPARE(store->store()->addLogin(QStringLiteral("mate"), QStringLiteral("ahoy")), 0);
    QCOMPARE(helper()->getLoginPassword(userName), password);
}

void TestPageBridge::menuHiddenByInputAndRememberBox()
{
    PasswordManager *store = &m_credentials;
    if (store->store()->logins().isEmpty())
        QCOMPARE(store->store()->addLogin(QStringLiteral("captain"), QStringLiteral("s3cret")), 0);
    LoginMenuWindow *menu = store->loginMenu();
    const QJsonObject field{{QStringLiteral("left"), 10}, {QStringLiteral("top"), 10}};

    helper()->getLoginUsername(field, 100);
    QTRY_VERIFY(menu->isVisible());
    // Empty input leaves the menu open; a single typed character hides it.
    helper()->onLoginInputChange(QString());
    QVERIFY(menu->isVisible());
    helper()->onLoginInputChange(QStringLiteral("c"));
    QVERIFY(!menu->isVisible());

    // Set to true first, so that the later check of false shows a real change.
    store->store()->setRememberCredentials(true);
    helper()->getLoginUsername(field, 100);
    QTRY_VERIFY(menu->isVisible());
    // Unticking the page's box both hides the menu and turns off remembering in the store.
    helper()->onRememberCheckBoxTriggered(false);
    QVERIFY(!menu->isVisible());
    QCOMPARE(store->store()->rememberCredentials(), false);

    store->session()->setRememberCheckBoxSeen(false);
    // Marks the remember check box as seen. Remembering is then turned back on, so the shared
    // store is left with that flag set.
    helper()->initRememberCheckBoxTriggered();
    QVERIFY(store->session()->rememberCheckBoxSeen());
    store->store()->setRememberCredentials(true);
}

QTEST_MAIN(TestPageBridge)
#include "tst_pagebridge.moc"
