// Where the data key goes without a primary password, for the three kinds of system credential
// store. One executable, three CTest runs, told apart by LAUNCHER_TEST_KEYRING as in
// tst_systemkeyring:
//   present  a private D-Bus session with its own Secret Service: the key goes there
//   absent   no session bus at all, so no store: the key goes into the settings file
//   silent   a bus that accepts connections and never answers: nothing is written, the login
//            stays pending and the player is told so
#include "credentialtestsupport.h"
#include "credentials/systemkeyring.h"
#include "texts/interfacetext.h"

#include "modalanswerer.h"
#include "testsettings.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace CredentialTest;

class TestKeyringFallback : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void firstLoginPlacesTheKey();
    void removingPrimaryPasswordWaitsForTheStore();

private:
    bool silent() const { return m_scenario == QLatin1String("silent"); }
    QString expectedLocation() const
    {
        return m_scenario == QLatin1String("present") ? QStringLiteral("keyring") : QStringLiteral("settings");
    }
    static QString location();

    QString m_scenario;
    QTemporaryDir m_scratch;
    int m_silentSocket = -1;
    std::unique_ptr<TestSettings> m_settings;
};

namespace {
const Login kAlice(QStringLiteral("alice"), QStringLiteral("pw-alice"));
constexpr int SilentTimeoutMs = 1000;
} // namespace

void TestKeyringFallback::initTestCase()
{
    m_scenario = qEnvironmentVariable("LAUNCHER_TEST_KEYRING", QStringLiteral("absent"));
    QVERIFY(m_scratch.isValid());
    if (m_scenario == QLatin1String("absent")) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_scratch.filePath(QStringLiteral("no-bus")).toUtf8());
    } else if (silent()) {
        const QByteArray path = m_scratch.filePath(QStringLiteral("silent-bus")).toUtf8();
        m_silentSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(m_silentSocket >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(path.size()) < sizeof address.sun_path);
        qstrcpy(address.sun_path, path.constData());
        QCOMPARE(::bind(m_silentSocket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(m_silentSocket, 16), 0);
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);
        DataKeyVault::setKeyringTimeoutMs(SilentTimeoutMs);
    } else {
        QCOMPARE(m_scenario, QStringLiteral("present"));
        QVERIFY(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    }
    m_settings = std::make_unique<TestSettings>(QStringLiteral("Veltrix GmbH"), QStringLiteral("Corsairgale"));
    prepareProcess();
    setUserId();
}

void TestKeyringFallback::cleanupTestCase()
{
    if (m_silentSocket >= 0)
        ::close(m_silentSocket);
}

void TestKeyringFallback::init()
{
    m_settings->clear();
    setUserId();
    if (!silent())
        SystemKeyring(QStringLiteral("Veltrix GmbH"), GameName).remove();
}

QString TestKeyringFallback::location()
{
    QSettings settings;
    settings.beginGroup(CredentialSettings::DataKeyLocationGroup);
    return settings.value(CredentialSettings::DataKeyLocationKey).toString();
}

void TestKeyringFallback::firstLoginPlacesTheKey()
{
    PasswordManager store;
    CredentialStore *credentials = store.store();
    store.session()->setPendingLogin(kAlice.userName, kAlice.password);
    if (!silent()) {
        QCOMPARE(store.savePendingLogin(GameName), 0);
        QVERIFY(!store.session()->hasPendingLogin());
        QCOMPARE(location(), expectedLocation());
        QCOMPARE(m_settings->rawContents().contains(CredentialSettings::PlainDataKeyKey.toLatin1()),
                 expectedLocation() == QLatin1String("settings"));
        PasswordManager later;
        QCOMPARE(later.store()->loadLogins(true), 0);
        QCOMPARE(later.store()->logins(), QList<Login>{kAlice});
        return;
    }

    // The player is told, may try again, and gives up; the login stays pending, nothing is written.
    int asked = 0;
    QString title;
    std::unique_ptr<ModalAnswerer> second;
    ModalAnswerer first([&](QWidget *box) {
        ++asked;
        title = box->windowTitle();
        second = std::make_unique<ModalAnswerer>([&](QWidget *again) {
            ++asked;
            QVERIFY(ModalAnswerer::clickButton(again, interfaceText(TextId::Cancel)));
        });
        QVERIFY(ModalAnswerer::clickButton(box, interfaceText(TextId::Retry)));
    });
    QCOMPARE(store.savePendingLogin(GameName), CredentialStore::SystemStoreUnavailable);
    QVERIFY(first.answered());
    QVERIFY(second && second->answered());
    QCOMPARE(asked, 2);
    QCOMPARE(title, interfaceText(TextId::SavePasswordTitle));
    QCOMPARE(first.seenText(), interfaceText(TextId::CredentialStoreNotAnswering));
    QCOMPARE(second->seenText(), interfaceText(TextId::CredentialStoreNotAnswering));
    QVERIFY(store.session()->hasPendingLogin());
    const QByteArray raw = m_settings->rawContents();
    for (const QString &key : {CredentialSettings::PlainDataKeyKey, CredentialSettings::DataKeyLocationKey,
                               CredentialSettings::CredentialsGroup})
        QVERIFY2(!raw.contains(key.toLatin1()), raw.constData());
    QVERIFY(!raw.contains("pw-alice"));
    QVERIFY(credentials->logins().isEmpty());
}

void TestKeyringFallback::removingPrimaryPasswordWaitsForTheStore()
{
    PasswordManager store;
    CredentialStore *credentials = store.store();
    QCOMPARE(credentials->setPrimaryPassword(QStringLiteral("primary")), 0);
    QCOMPARE(credentials->verifyPrimaryPassword(QStringLiteral("primary")), 0);
    QCOMPARE(credentials->addLogin(kAlice.userName, kAlice.password), 0);
    const QByteArray before = m_settings->rawContents();

    const int result = credentials->removePrimaryPassword();
    if (silent()) {
        // The wrapped key stays, and with it the primary password.
        QCOMPARE(result, CredentialStore::SystemStoreUnavailable);
        QVERIFY(credentials->hasPrimaryPassword());
        QCOMPARE(m_settings->rawContents(), before);
        QCOMPARE(storedLoginsUnder(QStringLiteral("primary")), QList<Login>{kAlice});
        return;
    }
    QCOMPARE(result, 0);
    QVERIFY(!credentials->hasPrimaryPassword());
    QCOMPARE(location(), expectedLocation());
    PasswordManager later;
    QCOMPARE(later.store()->loadLogins(true), 0);
    QCOMPARE(later.store()->logins(), QList<Login>{kAlice});
}

QTEST_MAIN(TestKeyringFallback)
#include "tst_keyringfallback.moc"
