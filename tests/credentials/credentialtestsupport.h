#pragma once

#include "config/launcherconfig.h"
#include "credentials/credentialcipher.h"
#include "credentials/credentialkeymanager.h"
#include "credentials/credentialsettingskeys.h"
#include "credentials/passwordmanager.h"
#include "tracking/tracking.h"

#include "funnelevents.h"

#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStringList>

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
}

inline void setUserId()
{
    QSettings().setValue(QStringLiteral("userId"), QStringLiteral("4711"));
}

// The stored logins of the current game, deciphered under the given key by a cipher of our own.
// A password that does not decipher reads as "<error N>".
inline QList<Credential> storedLogins(quint64 key)
{
    CredentialCipher cipher;
    cipher.setKey(key);
    QList<Credential> result;
    QSettings settings;
    settings.beginGroup(CredentialSettings::CredentialsGroup);
    const int size = settings.beginReadArray(GameName);
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        QString password = cipher.decryptToString(settings.value(CredentialSettings::PasswordKey).toString());
        if (cipher.lastError() != CredentialCipher::NoError)
            password = QStringLiteral("<error %1>").arg(int(cipher.lastError()));
        result.append(Credential(settings.value(CredentialSettings::UserNameKey).toString(), password));
    }
    settings.endArray();
    return result;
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
