#pragma once

#include "credentials/credentialkeymanager.h"
#include "credentials/login.h"

#include <QList>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>

// Writes the process's settings file as the version-3 launcher left it, with the independent
// generator: the logins under the built-in key, or under the key of primaryPassword with its
// verifier and flag. Returns false when the generator failed.
inline bool writeVersion3Settings(const QString &game, const QList<Login> &logins, const QString &primaryPassword = QString())
{
    QSettings().sync();
    QStringList arguments{QStringLiteral(LAUNCHER_SOURCE_DIR "/tests/credentials/golden/make_vectors.py"),
                          QStringLiteral("--settings"), QSettings().fileName(), QStringLiteral("--game"), game};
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
