/*
 * Keeps the saved logins of every game in memory, reading them from the settings store and writing
 * them back. Each password is stored as a version-4 seal under one data key, which obtainDataKey
 * loads or creates. Version-3 values are read with that format's keys and, when no primary
 * password is set, moved to version 4 during the load. Each change first reloads through
 * refreshFromStore, then edits the map, then lets saveLogins rewrite the current game's array.
 */
#include "credentials/credentialstore.h"

#include "config/settingskeys.h"
#include "credentials/credentialarray.h"
#include "credentials/credentialsealv4.h"
#include "credentials/settingssnapshot.h"
#include "credentials/storedpassword.h"

#include <QSettings>
#include <algorithm>

using namespace CredentialSettings;

CredentialStore::CredentialStore(CredentialOwnerSource owner, QObject *parent)
    : QObject(parent)
    , m_owner(std::move(owner))
    , m_version3(*this)
    , m_primaryPassword(*this, m_version3)
{
}

CredentialStore::~CredentialStore() = default;

// The owner function is called each time, so a change of game is seen at once.
QString CredentialStore::currentGameName() const
{
    return m_owner().game;
}

CredentialOwner CredentialStore::owner() const
{
    return m_owner();
}

void CredentialStore::removeObsoleteKeys()
{
    QSettings settings;
    for (const QString &key : ObsoleteKeys)
        settings.remove(key);
}

// True as soon as any game's array under the credentials group has an entry.
bool CredentialStore::hasStoredValues()
{
    QSettings settings;
    settings.beginGroup(CredentialsGroup);
    for (const QString &game : settings.childGroups()) {
        if (credentialArraySize(settings, game) > 0)
            return true;
    }
    return false;
}

int CredentialStore::storedFormatVersion()
{
    if (!hasStoredValues())
        return 0;
    // Returns 0 when nothing is stored, 3 while version-3 logins remain, and 4 otherwise.
    return Version3Logins::present() ? 3 : 4;
}

// Rebuilds m_credentials from the settings; with decrypt false only user names are read and every
// password stays empty. On an error the map holds only what was read before it, which
// refreshFromStore puts back.
int CredentialStore::loadLogins(bool decrypt)
{
    m_credentials.clear();
    // The key kept without a primary password can be fetched now; a wrapped one only when the
    // primary password is entered (verifyPrimaryPassword).
    if (decrypt && m_dataKey.isNull()) {
        CredentialError::Code error = CredentialError::NoError;
        // The load error is not looked at; m_dataKey simply stays null when no key can be had.
        m_dataKey = DataKeyVault::loadUnprotected(m_owner(), &error);
    }
    bool readVersion3 = false;
    QSettings settings;
    settings.beginGroup(CredentialsGroup);
    const QStringList games = settings.childGroups();
    for (const QString &game : games) {
        const int size = credentialArraySize(settings, game);
        settings.beginReadArray(game);
        QList<Login> &list = m_credentials[game];
        for (int i = 0; i < size; ++i) {
            settings.setArrayIndex(i);
            const QString userName = settings.value(UserNameKey).toString();
            QString password;
            if (decrypt) {
                const QString value = settings.value(PasswordKey).toString();
                CredentialError::Code error = CredentialError::NoError;
                // Each value is opened with the data key and the version-3 keys, together with the
                // game and user name that a version-4 seal is bound to.
                password = StoredPassword::open(value, m_dataKey, m_version3.keys(), game, userName, &error);
                // One unreadable password stops the whole load with its error.
                if (error != CredentialError::NoError)
                    return error;
                readVersion3 |= StoredPassword::versionOf(value) == StoredPassword::Version::Version3;
            }
            list.append(Login(userName, password));
        }
        settings.endArray();
    }
    settings.endGroup();
    // Logins under the built-in key move to version 4 as soon as they are read; those under a
    // primary password once it has been entered (verifyPrimaryPassword).
    if (readVersion3 && !PrimaryPassword::isSet()) {
        const int migrated = m_version3.moveWithoutPrimaryPassword();
        // The logins were read; they stay version 3 until the credential store answers.
        if (migrated == SystemStoreUnavailable)
            return 0;
        return migrated;
    }
    return 0;
}

int CredentialStore::obtainDataKey(bool *generated)
{
    *generated = false;
    // A key already held is reused, so later saves keep sealing under the same key.
    if (!m_dataKey.isNull())
        return 0;
    CredentialError::Code error = CredentialError::NoError;
    m_dataKey = DataKeyVault::loadUnprotected(m_owner(), &error);
    if (!m_dataKey.isNull())
        return 0;
    // A key that cannot be had now must not be replaced while values still need it.
    if (DataKeyVault::location() != DataKeyVault::Location::None && hasStoredValues() && !Version3Logins::present())
        return CredentialError::NoKeySet;
    // This is reached when no location is recorded, nothing is stored, or version-3 logins remain.
    // For example, if the location names a place and version-4 values exist but the key cannot be
    // loaded, NoKeySet is returned above instead of making a key that would strand them.
    m_dataKey = DataKey::generate();
    *generated = true;
    return 0;
}

void CredentialStore::writeValues(QSettings &settings, const QString &gameName, const DataKey &key)
{
    settings.beginGroup(CredentialsGroup);
    // Empties the whole credentials group first, so afterwards it holds only gameName's array,
    // filled from m_credentials.
    settings.remove(QString());
    settings.beginWriteArray(gameName);
    const QList<Login> list = m_credentials.value(gameName);
    for (int i = 0; i < list.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(UserNameKey, list.at(i).userName);
        // Each seal is bound to this game and user name, so the value cannot be opened under any
        // other game or user.
        settings.setValue(PasswordKey, CredentialSealV4::seal(key, list.at(i).password, gameName, list.at(i).userName));
    }
    settings.endArray();
    settings.endGroup();
    // Version 4 needs no verifier: the wrapped key proves the primary password itself.
    settings.remove(VerifierGroup);
}

// Returns 0, NoKeySet or SystemStoreUnavailable; settings are written only once a key is at hand
// and, if the key is new, has been placed.
int CredentialStore::saveLogins(const QString &gameName)
{
    bool generated = false;
    if (const int error = obtainDataKey(&generated))
        return error;
    QSettings settings;
    if (generated) {
        // A key made here could only be kept unprotected, which the flag says it is not.
        if (PrimaryPassword::isSet()) {
            m_dataKey = DataKey();
            qWarning("Saved logins: a primary password is set but no key is wrapped by it; nothing is saved.");
            return CredentialError::NoKeySet;
        }
        // A key that cannot be placed is dropped, so the next save starts with a fresh key instead
        // of sealing under a key kept nowhere.
        if (DataKeyVault::placeUnprotected(m_owner(), m_dataKey, settings) != DataKeyVault::Placement::Placed) {
            m_dataKey = DataKey();
            return SystemStoreUnavailable;
        }
    }
    writeValues(settings, gameName, m_dataKey);
    return 0;
}

// placeKey stores the new key before the current game's values are resealed under it. A placeKey
// error returns before anything is sealed, and m_dataKey switches to key only once the snapshot's
// commit succeeds.
int CredentialStore::resealUnder(const DataKey &key, const std::function<int(QSettings &)> &placeKey)
{
    QSettings settings;
    const SettingsSnapshot before(settings);
    if (const int error = placeKey(settings))
        return error;
    writeValues(settings, currentGameName(), key);
    if (!before.commit(settings))
        return CredentialError::NoKeySet;
    m_dataKey = key;
    return 0;
}

// Keeps key only if a full load with it opens every value. Any load error, whatever its code, is
// returned as UnknownVersion, and the previous key is restored.
int CredentialStore::openWith(const DataKey &key)
{
    const DataKey previous = m_dataKey;
    m_dataKey = key;
    if (loadLogins(true) != 0) {
        m_dataKey = previous;
        return CredentialError::UnknownVersion;
    }
    return 0;
}

// Gives the key used without a primary password, creating one in memory when none exists; a
// created key is not placed anywhere here.
int CredentialStore::unprotectedKey(DataKey *key)
{
    bool generated = false;
    if (const int error = obtainDataKey(&generated))
        return error;
    *key = m_dataKey;
    return 0;
}

int CredentialStore::refreshFromStore()
{
    const auto previous = m_credentials;
    const int error = loadLogins(true);
    if (error != 0) {
        // Callers keep the logins read before the failed load.
        m_credentials = previous;
        qWarning("Stored credentials could not be read; they are left unchanged.");
    }
    return error;
}

QList<Login> CredentialStore::logins() const
{
    return m_credentials.value(currentGameName());
}

// pair is both input and output: its userName is looked up in gameName's list, and when found the
// whole entry, password included, is copied into it.
bool CredentialStore::findLogin(const QString &gameName, Login &pair) const
{
    const QList<Login> list = m_credentials.value(gameName);
    for (const Login &entry : list) {
        if (entry.userName == pair.userName) {
            pair = entry;
            return true;
        }
    }
    return false;
}

Login CredentialStore::loginFor(const QString &gameName, const QString &userName)
{
    Login pair(userName, QString());
    if (userName.isEmpty())
        return pair;
    // Nothing loads the stored logins at start, so a name typed on a fresh run would otherwise
    // get an empty password. Without the primary password the passwords cannot be read yet.
    // When they cannot be read now, the logins read before still answer.
    if (mayDecrypt())
        static_cast<void>(refreshFromStore());
    // A refresh error is ignored, so the lookup runs on whatever map is held.
    findLogin(gameName, pair);
    return pair;
}

// Appends without checking whether the same user name is already saved.
int CredentialStore::addLogin(const QString &userName, const QString &password)
{
    if (const int error = refreshFromStore())
        return error;
    const QString game = currentGameName();
    m_credentials[game].append(Login(userName, password));
    return saveLogins(game);
}

int CredentialStore::removeLogin(const QString &userName)
{
    if (const int error = refreshFromStore())
        return error;
    const QString game = currentGameName();
    QList<Login> list = m_credentials.value(game);
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).userName == userName) {
            list.removeAt(i);
            break;
        }
    }
    // clearAllLogins empties the settings and the whole map and emits allLoginsCleared; then the
    // edited list goes back in.
    clearAllLogins();
    m_credentials.insert(game, list);
    return saveLogins(game);
}

// The version-3 verifier group is removed along with the logins.
void CredentialStore::clearAllLogins()
{
    QSettings settings;
    settings.beginGroup(CredentialsGroup);
    settings.remove(QString());
    settings.endGroup();
    settings.beginGroup(VerifierGroup);
    settings.remove(QString());
    settings.endGroup();
    m_credentials.clear();
    emit allLoginsCleared();
}

// Besides removing every login, this also turns the primary password off and locks it.
void CredentialStore::resetSavedLogins()
{
    clearAllLogins();
    PrimaryPassword::setIsSet(false);
    m_primaryPassword.setUnlocked(false);
}

// Counts from the settings, not from the map, so no key is needed.
int CredentialStore::storedLoginCount() const
{
    QSettings settings;
    settings.beginGroup(CredentialsGroup);
    return credentialArraySize(settings, currentGameName());
}

// The user name when exactly one login is saved for the current game, otherwise an empty string.
QString CredentialStore::soleSavedUserName()
{
    QSettings settings;
    settings.beginGroup(CredentialsGroup);
    const QString game = currentGameName();
    if (credentialArraySize(settings, game) != 1)
        return QString();
    settings.beginReadArray(game);
    settings.setArrayIndex(0);
    const QString userName = settings.value(UserNameKey).toString();
    settings.endArray();
    return userName;
}

QStringList CredentialStore::neverSavedNames() const
{
    QSettings settings;
    settings.beginGroup(NeverSavedGroup);
    return settings.value(currentGameName()).toStringList();
}

bool CredentialStore::isNeverSaved(const QString &userName) const
{
    return !userName.isEmpty() && neverSavedNames().contains(userName);
}

void CredentialStore::addNeverSaved(const QString &userName)
{
    // Empty names and names already listed are skipped, so each name appears once.
    if (userName.isEmpty() || isNeverSaved(userName))
        return;
    QSettings settings;
    settings.beginGroup(NeverSavedGroup);
    settings.setValue(currentGameName(), neverSavedNames() << userName);
}

void CredentialStore::removeNeverSaved(const QString &userName)
{
    QStringList names = neverSavedNames();
    // Nothing is written when the name was not listed; a list emptied here removes the game's key
    // altogether.
    if (names.removeAll(userName) == 0)
        return;
    QSettings settings;
    settings.beginGroup(NeverSavedGroup);
    if (names.isEmpty())
        settings.remove(currentGameName());
    else
        settings.setValue(currentGameName(), names);
}

int CredentialStore::storeLogin(const QString &gameName, const QString &userName, const QString &password)
{
    int error = refreshFromStore();
    if (error != 0)
        return error;
    const QList<Login> list = m_credentials.value(gameName);
    // An entry that already exists keeps its saved password and counts as success.
    const bool known = std::any_of(list.cbegin(), list.cend(),
                                   [&userName](const Login &entry) { return entry.userName == userName; });
    if (known)
        return 0;
    const QString game = currentGameName();
    m_credentials[game].append(Login(userName, password));
    error = saveLogins(game);
    if (error == SystemStoreUnavailable)
        m_credentials[game].removeLast();  // nothing was written; the caller may try again
    return error;
}

// Changes the password in place when the user is saved for the current game; otherwise falls
// through to storeLogin.
int CredentialStore::updateLogin(const QString &gameName, const QString &userName, const QString &password)
{
    if (const int error = refreshFromStore())
        return error;
    const QString game = currentGameName();
    QList<Login> &list = m_credentials[game];
    const auto saved = std::find_if(list.cbegin(), list.cend(),
                                    [&userName](const Login &entry) { return entry.userName == userName; });
    if (saved == list.cend() || gameName != game)
        return storeLogin(gameName, userName, password);
    const int index = int(saved - list.cbegin());
    const QString previous = list.at(index).password;
    list[index].password = password;
    const int error = saveLogins(game);
    if (error == SystemStoreUnavailable)
        m_credentials[game][index].password = previous;  // nothing was written; the caller may try again
    return error;
}

// The note is due only without a primary password, with the key kept in the settings, and with at
// least one login saved for the current game, until it is marked shown.
bool CredentialStore::unprotectedKeyNoteDue() const
{
    if (PrimaryPassword::isSet() || DataKeyVault::location() != DataKeyVault::Location::Settings || storedLoginCount() == 0)
        return false;
    QSettings settings;
    settings.beginGroup(UnprotectedKeyNoteGroup);
    return settings.value(UnprotectedKeyNoteKey).toString() != QLatin1String("shown");
}

void CredentialStore::setUnprotectedKeyNoteShown()
{
    QSettings settings;
    SettingsSnapshot::writeValue(settings, UnprotectedKeyNoteGroup, UnprotectedKeyNoteKey, QStringLiteral("shown"));
}

bool CredentialStore::rememberCredentials() const
{
    QSettings settings;
    settings.beginGroup(RememberGroup);
    // Remembering stays on until the player turns it off.
    return settings.value(RememberKey, true).toBool();
}

void CredentialStore::setRememberCredentials(bool value)
{
    QSettings settings;
    settings.beginGroup(RememberGroup);
    settings.setValue(RememberKey, value);
}
