#pragma once

#include "credentials/credentialerror.h"
#include "credentials/credentialkeymanager.h"
#include "credentials/credentialowner.h"
#include "credentials/login.h"
#include "credentials/datakey.h"
#include "credentials/datakeyvault.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QSettings;
class QThread;


// The saved logins per game, enciphered in the settings store, and the choices that go with them.
// No widgets: the dialogs and menus that ask the player live with PasswordManager.
//
// Passwords are written in version 4: sealed under a random data key (CredentialSealV4) that
// DataKeyVault keeps wrapped by the primary password, or in the system's credential store.
// Version 3 values (the built-in key or the primary password's key, CredentialCipher) are still
// read; the first time they are all read they are rewritten as version 4 in one settings write,
// and their verifier goes with that write.
//
// The operations that rewrite the stored logins (storeLogin, addLogin,
// removeLogin, setPrimaryPassword and restoreDefaultKey) first read everything stored back
// under the key in use; when that fails they write nothing and return the cipher's error code,
// so logins that could not be read are never overwritten.
//
// Whenever the key's protection changes (a primary password set, changed or removed) a new data
// key seals every value again in the same settings write, so that an old copy of the file, with
// the key in the clear or under an earlier password, opens nothing saved afterwards.
class CredentialStore : public QObject
{
    Q_OBJECT
public:
    // Operations return CredentialError codes, 0 for success. StoreUnavailable: the system's
    // credential store failed, refused access or did not answer in time, so nothing was written.
    static constexpr int SystemStoreUnavailable = CredentialError::StoreUnavailable;

    // Why a primary password did not open the saved logins; the values are the result codes.
    enum class UnlockError {
        None = 0,
        Unavailable = CredentialError::NoKeySet, // no key to check, or Argon2id could not run
        Damaged = CredentialError::UnknownVersion, // unreadable, or a cost or length out of range
        WrongPassword = CredentialError::IntegrityFailed, // sane parameters, authentication failed
    };
    static UnlockError unlockError(int result);
    static QString unlockErrorString(UnlockError error);

    using Completion = std::function<void(int result)>;

    explicit CredentialStore(CredentialOwnerSource owner, QObject *parent = nullptr);
    ~CredentialStore() override;

    Q_REQUIRED_RESULT int loadLogins(bool decrypt);
    // Writes the game's logins (and drops every other game's); fails without writing anything
    // when no data key can be had.
    Q_REQUIRED_RESULT int saveLogins(const QString &gameName);
    // Reloads the table from the settings with decryption; on failure the table stays as it was.
    Q_REQUIRED_RESULT int refreshFromStore();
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

    // The primary password: setting or changing it seals every stored login under a new data key
    // wrapped by the password and sets the primary-password flag, in one settings write;
    // verifying it makes its key the one in use when it can read the stored logins. Both run
    // Argon2id on the calling thread; the Async forms run it on a worker thread and call done on
    // this object's thread, unless context is gone: before they return when there is nothing to
    // derive or the derivation ends within a few tens of milliseconds, otherwise from the event loop.
    // Success leaves the store unlocked.
    Q_REQUIRED_RESULT int setPrimaryPassword(const QString &password);
    Q_REQUIRED_RESULT int verifyPrimaryPassword(const QString &password);
    void setPrimaryPasswordAsync(const QString &password, QObject *context, const Completion &done);
    void verifyPrimaryPasswordAsync(const QString &password, QObject *context, const Completion &done);
    bool isDeriving() const { return !m_workers.isEmpty(); }
    // A new data key kept without a primary password; the values are sealed again under it.
    Q_REQUIRED_RESULT int restoreDefaultKey();
    // The same, and the primary-password flag cleared in that write.
    Q_REQUIRED_RESULT int removePrimaryPassword();
    bool hasPrimaryPassword() const;
    void setHasPrimaryPassword(bool value);
    bool rememberCredentials() const;
    void setRememberCredentials(bool value);

    // Whether the passwords may be deciphered now: no primary password, or it has been entered.
    bool mayDecrypt() const { return !hasPrimaryPassword() || m_unlocked; }
    bool isUnlocked() const { return m_unlocked; }
    void setUnlocked(bool value) { m_unlocked = value; }

    // What a report may say about the saved logins, read without deciphering anything: the stored
    // format (3 while any value is still in the earlier one, 4 otherwise, 0 when nothing is
    // stored) and where the data key of version 4 is kept.
    static int storedFormatVersion();
    static DataKeyVault::Location keyLocation() { return DataKeyVault::location(); }

    // Removes the values that older builds left in the settings store.
    static void removeObsoleteKeys();

    // Whether the player still has to be told that copies of the settings file written by earlier
    // launchers reveal the primary password (after logins under it were moved from version 3).
    bool earlierLauncherNoteDue() const;
    void setEarlierLauncherNoteShown();

    // Whether the player still has to be told that the key of the saved logins sits in the
    // settings file as it is (no primary password, no system credential store), once some are saved.
    bool unprotectedKeyNoteDue() const;
    void setUnprotectedKeyNoteShown();

    CredentialKeyManager &keys() { return m_keys; }

signals:
    // Every saved login has been deleted (clearAllLogins).
    void allLoginsCleared();
    // Logins kept under a primary password have just been moved from version 3.
    void movedFromVersion3UnderPrimaryPassword();

private:
    struct Derivation;
    using Prepare = int (CredentialStore::*)(const QString &, Derivation *);
    using Finish = int (CredentialStore::*)(Derivation &);

    QString currentGameName() const;
    static bool hasVersion3Values();
    static bool hasStoredValues();
    // The data key for a write; a new one (generated is set, the caller places it) where none is
    // kept and no stored value needs the old one.
    int obtainDataKey(bool *generated);
    void writeValues(QSettings &settings, const QString &gameName, const DataKey &key);
    // Rewrites version-3 values just read as version 4, under a new data key: wrappedKey (that key
    // wrapped by the primary password) or, without one, kept as the lack of a primary password says.
    int migrateToVersion4(const DataKey &key, const QString *wrappedKey);
    // A new data key kept without a primary password; clears the flag in the same write if asked.
    int moveKeyUnprotected(bool clearPrimaryPasswordFlag);
    // prepare returns a result when it is done already, or -1 when the derivation has to run.
    int run(Prepare prepare, Finish finish, const QString &password);
    int unlockedBy(int result);
    void runAsync(Prepare prepare, Finish finish, const QString &password, QObject *context,
                  const Completion &done);
    int prepareVerify(const QString &password, Derivation *job);
    int finishVerify(Derivation &job);
    int finishVerifyVersion3(Derivation &job);
    int prepareSet(const QString &password, Derivation *job);
    int finishSet(Derivation &job);

    CredentialOwnerSource m_owner;
    CredentialKeyManager m_keys;
    DataKey m_dataKey;
    QHash<QString, QList<Login>> m_credentials;
    bool m_unlocked = false;
    QList<QThread *> m_workers;
};
