#pragma once

#include "credentials/credentialerror.h"
#include "credentials/credentialowner.h"
#include "credentials/datakey.h"
#include "credentials/datakeyvault.h"
#include "credentials/login.h"
#include "credentials/primarypassword.h"
#include "credentials/sealedlogintable.h"
#include "credentials/version3logins.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QSettings;

// The saved logins per game, enciphered in the settings store, and the choices that go with them.
// No widgets: the dialogs and menus that ask the player live with PasswordManager.
//
// Passwords are written in version 4: sealed under a random data key (CredentialSealV4) that
// DataKeyVault keeps, wrapped by the primary password (PrimaryPassword) or without one. Values
// that earlier launchers wrote (Version3Logins) are still read; the first time they are all read
// they are rewritten as version 4 in one settings write.
//
// The operations that rewrite the stored logins (storeLogin, addLogin, removeLogin, and every
// move of the key) first read everything stored back under the key in use; when that fails they
// write nothing and return the cipher's error code, so logins that could not be read are never
// overwritten.
class CredentialStore : public QObject, private SealedLoginTable
{
    Q_OBJECT
public:
    // Operations return CredentialError codes, 0 for success. StoreUnavailable: the system's
    // credential store failed, refused access or did not answer in time, so nothing was written.
    static constexpr int SystemStoreUnavailable = CredentialError::StoreUnavailable;

    explicit CredentialStore(CredentialOwnerSource owner, QObject *parent = nullptr);
    ~CredentialStore() override;

    Q_REQUIRED_RESULT int loadLogins(bool decrypt) override;
    // Writes the game's logins (and drops every other game's); fails without writing anything
    // when no data key can be had.
    Q_REQUIRED_RESULT int saveLogins(const QString &gameName);
    // Reloads the table from the settings with decryption; on failure the table stays as it was.
    Q_REQUIRED_RESULT int refreshFromStore() override;
    // The current game's logins as last loaded.
    QList<Login> logins() const;
    bool findLogin(const QString &gameName, Login &pair) const;
    Login loginFor(const QString &gameName, const QString &userName);
    Q_REQUIRED_RESULT int addLogin(const QString &userName, const QString &password);
    Q_REQUIRED_RESULT int removeLogin(const QString &userName);
    void clearAllLogins();
    // The primary password forgotten: every saved login and the primary password go.
    void resetSavedLogins();
    // How many logins of the current game are stored, read without deciphering anything.
    int storedLoginCount() const;
    // The one saved user name of the current game, read without deciphering anything; empty when
    // none or several are saved.
    QString soleSavedUserName();

    // The current game's user names that are never to be saved ("Never for this account").
    QStringList neverSavedNames() const;
    bool isNeverSaved(const QString &userName) const;
    void addNeverSaved(const QString &userName);
    void removeNeverSaved(const QString &userName);

    // Adds a login the site has taken, unless its user name is saved already (the saved password
    // then stays). SystemStoreUnavailable: the system's credential store did not answer and
    // nothing was written.
    Q_REQUIRED_RESULT int storeLogin(const QString &gameName, const QString &userName, const QString &password);
    // Gives a saved name the password the site has taken for it, in its place in the list; adds
    // the login when its name is not saved. The same results as storeLogin.
    Q_REQUIRED_RESULT int updateLogin(const QString &gameName, const QString &userName, const QString &password);

    // Setting, entering, changing and removing the primary password, and with it the data key.
    PrimaryPassword &primaryPassword() { return m_primaryPassword; }
    const PrimaryPassword &primaryPassword() const { return m_primaryPassword; }
    // The logins of earlier launchers and the key they are read with.
    Version3Logins &version3() { return m_version3; }

    bool rememberCredentials() const;
    void setRememberCredentials(bool value);

    // Whether the passwords may be deciphered now: no primary password, or it has been entered.
    bool mayDecrypt() const { return !PrimaryPassword::isSet() || m_primaryPassword.isUnlocked(); }

    // What a report may say about the saved logins, read without deciphering anything: the stored
    // format (3 while any value is still in the earlier one, 4 otherwise, 0 when nothing is
    // stored) and where the data key of version 4 is kept.
    static int storedFormatVersion();
    static DataKeyVault::Location keyLocation() { return DataKeyVault::location(); }

    // Removes the values that older builds left in the settings store.
    static void removeObsoleteKeys();

    // Whether the player still has to be told that the key of the saved logins sits in the
    // settings file as it is (no primary password, no system credential store), once some are saved.
    bool unprotectedKeyNoteDue() const;
    void setUnprotectedKeyNoteShown();

signals:
    // Every saved login has been deleted (clearAllLogins).
    void allLoginsCleared();

private:
    CredentialOwner owner() const override;
    int openWith(const DataKey &key) override;
    int unprotectedKey(DataKey *key) override;
    int resealUnder(const DataKey &key, const std::function<int(QSettings &)> &placeKey) override;

    QString currentGameName() const;
    static bool hasStoredValues();
    // The data key for a write; a new one (generated is set, the caller places it) where none is
    // kept and no stored value needs the old one.
    int obtainDataKey(bool *generated);
    void writeValues(QSettings &settings, const QString &gameName, const DataKey &key);

    CredentialOwnerSource m_owner;
    DataKey m_dataKey;
    QHash<QString, QList<Login>> m_credentials;
    Version3Logins m_version3;
    PrimaryPassword m_primaryPassword;
};
