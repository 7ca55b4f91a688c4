#pragma once

#include "credentials/credentialkeymanager.h"
#include "credentials/datakey.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QSettings;

using Credential = QPair<QString, QString>;  // (user name, password)

// The saved logins per game, enciphered in the settings store, and the choices that go with them.
// No widgets: the dialogs and menus that ask the player live with PasswordManager.
//
// Passwords are written in version 4: sealed under a random data key (CredentialSealV4) that
// DataKeyVault keeps wrapped by the primary password, or in the system's credential store.
// Version 3 values (the built-in key or the primary password's key, CredentialCipher) are still
// read; the first time they are all read they are rewritten as version 4 in one settings write,
// and their verifier goes with that write.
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
    // Writes the game's logins (and drops every other game's); fails without writing anything
    // when no data key can be had.
    int saveCredentials(const QString &gameName);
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
    static bool hasVersion3Values();
    static bool hasStoredValues();
    // The data key for a write; a new one (generated is set, the caller places it) where none is
    // kept and no stored value needs the old one.
    int obtainDataKey(bool *generated);
    void writeValues(QSettings &settings, const QString &gameName);
    // Rewrites version-3 values just read as version 4, under a new data key placed as the
    // primary password (when given) or the lack of one says.
    int migrateToVersion4(const QString *primaryPassword);

    CredentialKeyManager m_keys;
    DataKey m_dataKey;
    QHash<QString, QList<Credential>> m_credentials;
    QString m_pendingUsername;
    QString m_pendingPassword;
    bool m_loginSavePending = false;
    bool m_unlocked = false;
    bool m_rememberCheckBoxSeen = false;
};
