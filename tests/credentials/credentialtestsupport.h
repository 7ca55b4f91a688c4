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
#include "storedlogins.h"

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
