#pragma once

#include "config/settingskeys.h"
#include "credentials/credentialcipher.h"
#include "credentials/credentialkeymanager.h"
#include "credentials/datakey.h"
#include "credentials/login.h"
#include "credentials/storedpassword.h"

#include <QList>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>

// The saved logins as the settings file holds them, read and written beside the store; needs the
// saved logins' core alone, so the tests without widgets use it too.
namespace CredentialTest {

inline const QString GameName = QStringLiteral("Corsairgale");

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

inline QString storedPasswordValue(int index)
{
    QSettings settings;
    settings.beginGroup(CredentialSettings::CredentialsGroup);
    settings.beginReadArray(GameName);
    settings.setArrayIndex(index);
    return settings.value(CredentialSettings::PasswordKey).toString();
}

// Every stored password value of the current game, as stored.
inline QStringList storedPasswordValues()
{
    QSettings settings;
    settings.beginGroup(CredentialSettings::CredentialsGroup);
    const int size = settings.beginReadArray(GameName);
    settings.endArray();
    QStringList values;
    for (int i = 0; i < size; ++i)
        values << storedPasswordValue(i);
    return values;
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

// Writes the process's settings file as the version-3 launcher left it, with the independent
// generator: the logins under the built-in key, or under the key of primaryPassword with its
// verifier and flag. Returns false when the generator failed.
inline bool writeVersion3Settings(const QList<Login> &logins, const QString &primaryPassword = QString())
{
    QSettings().sync();
    QStringList arguments{QStringLiteral(LAUNCHER_SOURCE_DIR "/tests/credentials/golden/make_vectors.py"),
                          QStringLiteral("--settings"), QSettings().fileName(), QStringLiteral("--game"), GameName};
    if (primaryPassword.isEmpty())
        arguments << QStringLiteral("--key") << QStringLiteral("0x%1").arg(CredentialKeyManager::defaultKey(), 16, 16, QLatin1Char('0'));
    else
        arguments << QStringLiteral("--primary") << primaryPassword;
    for (const Login &login : logins)
        arguments << QStringLiteral("--login") << login.userName + QLatin1Char(':') + login.password;
    QProcess generator;
    generator.start(QStringLiteral("python3"), arguments);
    if (!generator.waitForFinished(30000) || generator.exitStatus() != QProcess::NormalExit || generator.exitCode() != 0)
        return false;
    QSettings().sync(); // read the file anew
    return true;
}

} // namespace CredentialTest
