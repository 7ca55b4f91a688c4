#pragma once

#include "credentials/credentialkeymanager.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

using Credential = QPair<QString, QString>;  // (user name, password)

// The saved logins per game, enciphered in the settings store under the built-in key or a key
// derived from the primary password, and the choices that go with them. No widgets: the dialogs
// and menus that ask the player live with PasswordManager.
//
// The operations that rewrite the stored logins (storePendingLogin, addCredential,
// removeCredential, setPrimaryPassword and restoreDefaultKey) first read everything stored back
// under the key in use; when that fails they write nothing and return the cipher's error code,
// so logins that could not be read are never overwritten.
class CredentialStore : public QObject
{
    Q_OBJECT
public:
    explicit CredentialStore(QObject *parent = nullptr);

    int loadCredentials(bool decrypt);
    void saveCredentials(const QString &gameName);
    // Reloads the table from the settings with decryption; on failure the table stays as it was.
    int refreshFromStore();
    // The current game's logins as last loaded.
    QList<Credential> credentials() const;
    bool findCredential(const QString &gameName, Credential &pair) const;
    Credential credentialFor(const QString &gameName, const QString &userName);
    int addCredential(const QString &userName, const QString &password);
    int removeCredential(const QString &userName);
    void clearAllCredentials();
    // How many logins of the current game are stored, read without deciphering anything.
    int storedLoginCount() const;

    // A submitted login waits here until the site reaches one of its internal pages.
    void setPendingLogin(const QString &userName, const QString &password);
    int storePendingLogin(const QString &gameName);
    // Set when a submitted login has been cleared for saving; consumed by the main window's
    // URL-change handler.
    bool isLoginSavePending() const { return m_loginSavePending; }
    void setLoginSavePending(bool value) { m_loginSavePending = value; }

    // The primary password: setting or changing it re-enciphers every stored login under the new
    // key; verifying it makes its key the one in use when it can read the stored logins.
    int setPrimaryPassword(const QString &password);
    int verifyPrimaryPassword(const QString &password);
    int restoreDefaultKey();
    int removePrimaryPassword();
    bool hasPrimaryPassword() const;
    void setHasPrimaryPassword(bool value);
    bool rememberCredentials() const;
    void setRememberCredentials(bool value);

    // Whether the passwords may be deciphered now: no primary password, or it has been entered.
    bool mayDecrypt() const { return !hasPrimaryPassword() || m_unlocked; }
    bool isUnlocked() const { return m_unlocked; }
    void setUnlocked(bool value) { m_unlocked = value; }
    bool rememberCheckBoxSeen() const { return m_rememberCheckBoxSeen; }
    void setRememberCheckBoxSeen(bool value) { m_rememberCheckBoxSeen = value; }

    // Removes the values that older builds left in the settings store.
    static void removeObsoleteKeys();

    CredentialKeyManager &keys() { return m_keys; }

private:
    static QString currentGameName();

    CredentialKeyManager m_keys;
    QHash<QString, QList<Credential>> m_credentials;
    QString m_pendingUsername;
    QString m_pendingPassword;
    bool m_loginSavePending = false;
    bool m_unlocked = false;
    bool m_rememberCheckBoxSeen = false;
};
