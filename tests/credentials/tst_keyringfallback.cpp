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

#include "keyringscenario.h"
#include "modalanswerer.h"
#include "testsettings.h"

#include <QtTest>
#include <memory>

using namespace CredentialTest;

class TestKeyringFallback : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void firstLoginPlacesTheKey();
    void removingPrimaryPasswordWaitsForTheStore();

private:
    bool silent() const { return m_keyring.isSilent(); }
    QString expectedLocation() const
    {
        return m_keyring.isPresent() ? QStringLiteral("keyring") : QStringLiteral("settings");
    }
    static QString location();

    KeyringScenario m_keyring;
    std::unique_ptr<TestSettings> m_settings;
};

namespace {
const Login kAlice(QStringLiteral("alice"), QStringLiteral("pw-alice"));
constexpr int SilentTimeoutMs = 1000;
} // namespace

void TestKeyringFallback::initTestCase()
{
    const char *failure = m_keyring.setUp();
    QVERIFY2(!failure, failure);
    if (silent())
        DataKeyVault::setKeyringTimeoutMs(SilentTimeoutMs);
    m_settings = std::make_unique<TestSettings>(QStringLiteral("Veltrix GmbH"), QStringLiteral("Corsairgale"));
    prepareProcess();
    setUserId();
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
    QCOMPARE(credentials->primaryPassword().set(QStringLiteral("primary")), 0);
    QCOMPARE(credentials->primaryPassword().verify(QStringLiteral("primary")), 0);
    QCOMPARE(credentials->addLogin(kAlice.userName, kAlice.password), 0);
    const QByteArray before = m_settings->rawContents();

    const int result = credentials->primaryPassword().remove();
    if (silent()) {
        // The wrapped key stays, and with it the primary password.
        QCOMPARE(result, CredentialStore::SystemStoreUnavailable);
        QVERIFY(credentials->primaryPassword().isSet());
        QCOMPARE(m_settings->rawContents(), before);
        QCOMPARE(storedLoginsUnder(QStringLiteral("primary")), QList<Login>{kAlice});
        return;
    }
    QCOMPARE(result, 0);
    QVERIFY(!credentials->primaryPassword().isSet());
    QCOMPARE(location(), expectedLocation());
    PasswordManager later;
    QCOMPARE(later.store()->loadLogins(true), 0);
    QCOMPARE(later.store()->logins(), QList<Login>{kAlice});
}

QTEST_MAIN(TestKeyringFallback)
#include "tst_keyringfallback.moc"
