#pragma once

#include "config/launcherconfig.h"
#include "credentials/credentialcipher.h"
#include "credentials/credentialkeymanager.h"
#include "credentials/credentialsealv4.h"
#include "config/settingskeys.h"
#include "credentials/datakeyvault.h"
#include "credentials/storedpassword.h"
#include "login/passwordmanager.h"
#include "tracking/tracking.h"

#include "funnelevents.h"

#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStringList>
#include <QUrl>

// A store whose page scripts are recorded instead of being run in a browser page.
class RecordingStore : public PasswordManager
{
public:
    QStringList scripts;

protected:
    void runPageScript(const QString &script) override { scripts.append(script); }
};

namespace CredentialTest {

inline const QString GameName = QStringLiteral("Corsairgale");

// Same names as the launcher's own configuration, and a user id so that funnel events are built.
inline void prepareProcess()
{
    LauncherConfig::instance()->gameConfig.setGameName(GameName);
    LauncherConfig::instance()->gameConfig.setDdnaUrl(QStringLiteral("http://127.0.0.1:9"));
    // Argon2id at its lowest cost: the tests wrap and unwrap the key many times.
    DataKeyVault::setWrapCost(WrappedDataKey::minimumCost());
}

// Whose logins the tests' stores hold: the configuration's, as for the launcher's own store.
inline CredentialOwner testOwner()
{
    const GameConfig &config = LauncherConfig::instance()->gameConfig;
    return CredentialOwner{config.organizationName(), config.gameName()};
}

// The internal page of the configured game site where it goes after a login it took.
inline QUrl internalGamePage()
{
    return QUrl(LauncherConfig::instance()->gameConfig.gameUrl()).resolved(QUrl(QStringLiteral("/?action=internalStart")));
}

// The login page of the configured game site (also where a site shows a refused login again).
inline QUrl gameLoginPage()
{
    return QUrl(LauncherConfig::instance()->gameConfig.gameUrl()).resolved(QUrl(QStringLiteral("/?action=login")));
}

inline void setUserId()
{
    QSettings().setValue(QStringLiteral("userId"), QStringLiteral("4711"));
}

// The stored logins of the current game, read the way the store reads them: version 4 values
// under the given data key, version 3 values under the given version 3 key. A password that does
// not decipher reads as "<error N>".
inline QList<Login> readStoredLogins(const DataKey &dataKey, quint64 version3Key)
{
    CredentialKeyManager version3Keys;
    version3Keys.setKey(version3Key);
    QList<Login> result;
    QSettings settings;
    settings.beginGroup(CredentialSettings::CredentialsGroup);
    const int size = settings.beginReadArray(GameName);
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        const QString userName = settings.value(CredentialSettings::UserNameKey).toString();
        const QString value = settings.value(CredentialSettings::PasswordKey).toString();
        CredentialCipher::CipherError error = CredentialCipher::NoError;
        QString password = StoredPassword::open(value, dataKey, version3Keys, GameName, userName, &error);
        if (error != CredentialCipher::NoError)
            password = QStringLiteral("<error %1>").arg(int(error));
        result.append(Login(userName, password));
    }
    settings.endArray();
    return result;
}

// Without a primary password (tests have no system credential store: the key is in the settings).
inline QList<Login> storedLogins()
{
    QSettings settings;
    settings.beginGroup(CredentialSettings::PlainDataKeyGroup);
    const DataKey key = DataKey::fromBase64(settings.value(CredentialSettings::PlainDataKeyKey).toString());
    return readStoredLogins(key, CredentialKeyManager::defaultKey());
}

inline quint64 keyOf(const QString &password);

// Under the given primary password.
inline QList<Login> storedLoginsUnder(const QString &primaryPassword)
{
    CredentialCipher::CipherError error = CredentialCipher::NoError;
    const DataKey key = DataKeyVault::unwrap(primaryPassword, &error);
    return readStoredLogins(key, keyOf(primaryPassword));
}

inline QString storedPasswordValue(int index)
{
    QSettings settings;
    settings.beginGroup(CredentialSettings::CredentialsGroup);
    settings.beginReadArray(GameName);
    settings.setArrayIndex(index);
    return settings.value(CredentialSettings::PasswordKey).toString();
}

inline void setStoredPasswordValue(int index, const QString &value)
{
    QSettings settings;
    settings.beginGroup(CredentialSettings::CredentialsGroup);
    const int size = settings.beginReadArray(GameName);
    settings.endArray();
    settings.beginWriteArray(GameName, size);
    settings.setArrayIndex(index);
    settings.setValue(CredentialSettings::PasswordKey, value);
    settings.endArray();
}

inline quint64 keyOf(const QString &password)
{
    bool ok = false;
    return CredentialKeyManager::passwordKey(password, &ok);
}

inline QLineEdit *edit(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLineEdit *>(QLatin1String(name));
}

} // namespace CredentialTest
