#include "credentials/credentialstore.h"

#include "credentials/credentialarray.h"
#include "credentials/credentialsealv4.h"
#include "config/settingskeys.h"
#include "credentials/datakeyvault.h"
#include "credentials/sodiumsupport.h"
#include "credentials/storedpassword.h"
#include "credentials/wrappeddatakey.h"

#include <QDebug>
#include <QPointer>
#include <QSettings>
#include <QThread>
#include <QVariantMap>
#include <algorithm>
#include <memory>

using namespace CredentialSettings;

// One Argon2id run and what it works on; run() touches nothing but these fields, so it may run on
// a worker thread.
struct CredentialStore::Derivation
{
    QString password;
    bool unwrap = false;
    bool fromVersion3 = false;
    bool handled = false;
    QString wrapped; // unwrap: the stored text; wrap: the result
    DataKey key;     // wrap: the key to wrap; unwrap: the result
    WrappedDataKey::Cost cost;
    CredentialError::Code error = CredentialError::NoError;

    ~Derivation() { SodiumSupport::wipe(password); }
    void run()
    {
        if (unwrap)
            key = WrappedDataKey::unwrap(wrapped, password, &error);
        else
            wrapped = WrappedDataKey::wrap(key, password, cost, &error);
    }
};

namespace {

// The groups that a key move rewrites, as they are before it, so that a write that could not be
// saved is taken back and what this process reads stays what the file holds.
class SettingsSnapshot
{
public:
    explicit SettingsSnapshot(QSettings &settings)
    {
        for (const QString &group : groups()) {
            settings.beginGroup(group);
            for (const QString &key : settings.allKeys())
                m_values.insert(group + QLatin1Char('/') + key, settings.value(key));
            settings.endGroup();
        }
    }

    // Saves settings; when that fails, puts the snapshot back and returns false.
    bool commit(QSettings &settings) const
    {
        settings.sync();
        if (settings.status() == QSettings::NoError)
            return true;
        for (const QString &group : groups())
            settings.remove(group);
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
            settings.setValue(it.key(), it.value());
        qWarning("Saved logins: the settings could not be written; they are left as they were.");
        return false;
    }

private:
    static QStringList groups()
    {
        return {CredentialsGroup, VerifierGroup, PrimaryPasswordGroup, WrappedDataKeyGroup, PlainDataKeyGroup,
                DataKeyLocationGroup, EarlierLauncherNoteGroup};
    }

    QVariantMap m_values;
};

void writeFlag(QSettings &settings, const QString &group, const QString &key, const QVariant &value)
{
    settings.beginGroup(group);
    settings.setValue(key, value);
    settings.endGroup();
}

} // namespace

CredentialStore::CredentialStore(CredentialOwnerSource owner, QObject *parent)
    : QObject(parent)
    , m_owner(std::move(owner))
{
}

CredentialStore::~CredentialStore()
{
    // A derivation still running works on its own copy of everything; wait for it to end.
    for (QThread *worker : qAsConst(m_workers)) {
        worker->wait();
        delete worker;
    }
}

CredentialStore::UnlockError CredentialStore::unlockError(int result)
{
    switch (result) {
    case 0:
        return UnlockError::None;
    case CredentialError::NoKeySet:
    case SystemStoreUnavailable:
        return UnlockError::Unavailable;
    case CredentialError::IntegrityFailed:
        return UnlockError::WrongPassword;
    default:
        return UnlockError::Damaged;
    }
}

QString CredentialStore::unlockErrorString(UnlockError error)
{
    switch (error) {
    case UnlockError::None:
        return QStringLiteral("no error");
    case UnlockError::Unavailable:
        return QStringLiteral("the key could not be had or derived");
    case UnlockError::Damaged:
        return QStringLiteral("the stored key or logins are damaged");
    case UnlockError::WrongPassword:
        return QStringLiteral("wrong primary password");
    }
    return QString();
}

QString CredentialStore::currentGameName() const
{
    return m_owner().game;
}

void CredentialStore::removeObsoleteKeys()
{
    QSettings settings;
    for (const QString &key : ObsoleteKeys)
        settings.remove(key);
}

bool CredentialStore::hasVersion3Values()
{
    QSettings settings;
    settings.beginGroup(CredentialsGroup);
    for (const QString &game : settings.childGroups()) {
        const int size = credentialArraySize(settings, game);
        settings.beginReadArray(game);
        for (int i = 0; i < size; ++i) {
            settings.setArrayIndex(i);
            if (StoredPassword::versionOf(settings.value(PasswordKey).toString()) == StoredPassword::Version::Version3)
                return true;
        }
        settings.endArray();
    }
    return false;
}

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
    return hasVersion3Values() ? 3 : 4;
}

int CredentialStore::loadLogins(bool decrypt)
{
    m_credentials.clear();
    // The key kept without a primary password can be fetched now; a wrapped one only when the
    // primary password is entered (verifyPrimaryPassword).
    if (decrypt && m_dataKey.isNull()) {
        CredentialError::Code error = CredentialError::NoError;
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
                password = StoredPassword::open(value, m_dataKey, m_keys, game, userName, &error);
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
    if (readVersion3 && !hasPrimaryPassword()) {
        const int migrated = migrateToVersion4(DataKey::generate(), nullptr);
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
    if (!m_dataKey.isNull())
        return 0;
    CredentialError::Code error = CredentialError::NoError;
    m_dataKey = DataKeyVault::loadUnprotected(m_owner(), &error);
    if (!m_dataKey.isNull())
        return 0;
    // A key that cannot be had now must not be replaced while values still need it.
    if (DataKeyVault::location() != DataKeyVault::Location::None && hasStoredValues() && !hasVersion3Values())
        return CredentialError::NoKeySet;
    m_dataKey = DataKey::generate();
    *generated = true;
    return 0;
}

void CredentialStore::writeValues(QSettings &settings, const QString &gameName, const DataKey &key)
{
    settings.beginGroup(CredentialsGroup);
    settings.remove(QString());
    settings.beginWriteArray(gameName);
    const QList<Login> list = m_credentials.value(gameName);
    for (int i = 0; i < list.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(UserNameKey, list.at(i).userName);
        settings.setValue(PasswordKey, CredentialSealV4::seal(key, list.at(i).password, gameName, list.at(i).userName));
    }
    settings.endArray();
    settings.endGroup();
    // Version 4 needs no verifier: the wrapped key proves the primary password itself.
    settings.remove(VerifierGroup);
}

int CredentialStore::saveLogins(const QString &gameName)
{
    bool generated = false;
    if (const int error = obtainDataKey(&generated))
        return error;
    QSettings settings;
    if (generated) {
        // A key made here could only be kept unprotected, which the flag says it is not.
        if (hasPrimaryPassword()) {
            m_dataKey = DataKey();
            qWarning("Saved logins: a primary password is set but no key is wrapped by it; nothing is saved.");
            return CredentialError::NoKeySet;
        }
        if (DataKeyVault::placeUnprotected(m_owner(), m_dataKey, settings) != DataKeyVault::Placement::Placed) {
            m_dataKey = DataKey();
            return SystemStoreUnavailable;
        }
    }
    writeValues(settings, gameName, m_dataKey);
    return 0;
}

int CredentialStore::migrateToVersion4(const DataKey &key, const QString *wrappedKey)
{
    if (key.isNull())
        return CredentialError::NoKeySet;
    {
        QSettings settings;
        const SettingsSnapshot before(settings);
        if (wrappedKey) {
            DataKeyVault::placeWrapped(*wrappedKey, settings);
            writeFlag(settings, EarlierLauncherNoteGroup, EarlierLauncherNoteKey, QStringLiteral("due"));
        } else if (DataKeyVault::placeUnprotected(m_owner(), key, settings) != DataKeyVault::Placement::Placed) {
            return SystemStoreUnavailable;
        }
        writeValues(settings, currentGameName(), key);
        if (!before.commit(settings))
            return CredentialError::NoKeySet;
        m_dataKey = key;
    }
    qInfo("Saved logins were rewritten in the version 4 format.");
    if (wrappedKey)
        emit movedFromVersion3UnderPrimaryPassword();
    return 0;
}

int CredentialStore::refreshFromStore()
{
    const auto previous = m_credentials;
    const int error = loadLogins(true);
    if (error != 0) {
        m_credentials = previous;
        qWarning("Stored credentials could not be read; they are left unchanged.");
    }
    return error;
}

QList<Login> CredentialStore::logins() const
{
    return m_credentials.value(currentGameName());
}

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
    findLogin(gameName, pair);
    return pair;
}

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
    clearAllLogins();
    m_credentials.insert(game, list);
    return saveLogins(game);
}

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

void CredentialStore::resetSavedLogins()
{
    clearAllLogins();
    setHasPrimaryPassword(false);
    m_unlocked = false;
}

int CredentialStore::storedLoginCount() const
{
    QSettings settings;
    settings.beginGroup(CredentialsGroup);
    return credentialArraySize(settings, currentGameName());
}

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
    if (userName.isEmpty() || isNeverSaved(userName))
        return;
    QSettings settings;
    settings.beginGroup(NeverSavedGroup);
    settings.setValue(currentGameName(), neverSavedNames() << userName);
}

void CredentialStore::removeNeverSaved(const QString &userName)
{
    QStringList names = neverSavedNames();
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

int CredentialStore::run(Prepare prepare, Finish finish, const QString &password)
{
    Derivation job;
    const int early = (this->*prepare)(password, &job);
    if (early >= 0)
        return unlockedBy(early);
    job.run();
    return unlockedBy((this->*finish)(job));
}

int CredentialStore::unlockedBy(int result)
{
    // The primary password is known now: it opened the stored key, or it has just been set.
    if (result == 0)
        m_unlocked = true;
    return result;
}

void CredentialStore::runAsync(Prepare prepare, Finish finish, const QString &password, QObject *context,
                               const Completion &done)
{
    auto job = std::make_shared<Derivation>();
    const int early = (this->*prepare)(password, job.get());
    if (early >= 0) {
        done(unlockedBy(early));
        return;
    }
    const QPointer<QObject> guard(context);
    QThread *worker = QThread::create([job] { job->run(); });
    m_workers.append(worker);
    connect(worker, &QThread::finished, this, [this, worker, job, finish, guard, done] {
        m_workers.removeOne(worker);
        worker->deleteLater();
        if (job->handled)
            return;
        job->handled = true;
        const int result = unlockedBy((this->*finish)(*job));
        if (guard)
            done(result);
    });
    worker->start();
    // A derivation this short (a cheap stored cost) needs neither a busy indicator nor a turn of
    // the event loop.
    constexpr unsigned long QuietWaitMs = 40;
    if (worker->wait(QuietWaitMs)) {
        job->handled = true;
        done(unlockedBy((this->*finish)(*job)));
    }
}

int CredentialStore::verifyPrimaryPassword(const QString &password)
{
    return run(&CredentialStore::prepareVerify, &CredentialStore::finishVerify, password);
}

void CredentialStore::verifyPrimaryPasswordAsync(const QString &password, QObject *context, const Completion &done)
{
    runAsync(&CredentialStore::prepareVerify, &CredentialStore::finishVerify, password, context, done);
}

int CredentialStore::setPrimaryPassword(const QString &password)
{
    return run(&CredentialStore::prepareSet, &CredentialStore::finishSet, password);
}

void CredentialStore::setPrimaryPasswordAsync(const QString &password, QObject *context, const Completion &done)
{
    runAsync(&CredentialStore::prepareSet, &CredentialStore::finishSet, password, context, done);
}

int CredentialStore::prepareVerify(const QString &password, Derivation *job)
{
    job->password = password;
    switch (DataKeyVault::location()) {
    case DataKeyVault::Location::Primary:
        job->wrapped = DataKeyVault::wrappedText();
        // Refused before Argon2id runs: no password opens it, and a damaged cost must not cost.
        if (!WrappedDataKey::isReadable(job->wrapped))
            return CredentialError::UnknownVersion;
        job->unwrap = true;
        return -1;
    case DataKeyVault::Location::None:
        break;
    default:
        // Kept without a primary password although the flag says there is one.
        return CredentialError::UnknownVersion;
    }

    // Version 3: the verifier under the password's own key. One that cannot be read is never
    // taken for a right password.
    const int verified = m_keys.checkVerifier(password);
    if (verified == CredentialError::IntegrityFailed)
        return verified;
    if (verified != 0)
        return CredentialError::UnknownVersion;
    // Right: the logins move to version 4 under a new key that this password wraps.
    job->fromVersion3 = true;
    job->key = DataKey::generate();
    job->cost = DataKeyVault::wrapCost();
    if (job->key.isNull())
        return CredentialError::NoKeySet;
    return -1;
}

int CredentialStore::finishVerify(Derivation &job)
{
    if (job.fromVersion3)
        return finishVerifyVersion3(job);
    if (job.error != CredentialError::NoError)
        return job.error;
    // The key opened, so the password is right; logins it cannot read are damaged.
    const DataKey previous = m_dataKey;
    m_dataKey = job.key;
    if (loadLogins(true) != 0) {
        m_dataKey = previous;
        return CredentialError::UnknownVersion;
    }
    return 0;
}

int CredentialStore::finishVerifyVersion3(Derivation &job)
{
    if (job.error != CredentialError::NoError)
        return CredentialError::NoKeySet;
    const quint64 previousKey = m_keys.key();
    m_keys.usePasswordKey(job.password);
    int result = loadLogins(true);
    if (result != 0)
        result = CredentialError::UnknownVersion;
    else
        result = migrateToVersion4(job.key, &job.wrapped);
    if (result != 0)
        m_keys.setKey(previousKey);
    return result;
}

int CredentialStore::prepareSet(const QString &password, Derivation *job)
{
    // Read every stored login under the key in use before anything is written.
    if (const int synced = refreshFromStore())
        return synced;
    job->password = password;
    job->key = DataKey::generate();
    job->cost = DataKeyVault::wrapCost();
    if (job->key.isNull())
        return CredentialError::NoKeySet;
    return -1;
}

int CredentialStore::finishSet(Derivation &job)
{
    if (job.error != CredentialError::NoError)
        return CredentialError::NoKeySet;
    // Logins may have been saved while Argon2id ran.
    if (const int synced = refreshFromStore())
        return synced;
    const bool wasInKeyring = DataKeyVault::location() == DataKeyVault::Location::Keyring;
    {
        QSettings settings;
        const SettingsSnapshot before(settings);
        DataKeyVault::placeWrapped(job.wrapped, settings);
        writeValues(settings, currentGameName(), job.key);
        writeFlag(settings, PrimaryPasswordGroup, PrimaryPasswordKey, true);
        if (!before.commit(settings))
            return CredentialError::NoKeySet;
    }
    m_dataKey = job.key;
    if (wasInKeyring)
        DataKeyVault::forgetKeyringEntry(m_owner());
    return 0;
}

int CredentialStore::restoreDefaultKey()
{
    return moveKeyUnprotected(false);
}

int CredentialStore::removePrimaryPassword()
{
    // The flag follows the key: if the logins cannot be sealed again, the primary password stays.
    return moveKeyUnprotected(true);
}

int CredentialStore::moveKeyUnprotected(bool clearPrimaryPasswordFlag)
{
    // Never an unprotected key while the flag says that a primary password guards it.
    if (!clearPrimaryPasswordFlag && hasPrimaryPassword())
        return CredentialError::NoKeySet;
    if (const int synced = refreshFromStore())
        return synced;
    const DataKeyVault::Location from = DataKeyVault::location();
    // Already unprotected: the same key stays where it is. Otherwise a new one, so that a copy of
    // the file from under the primary password opens nothing saved from now on.
    DataKey key;
    if (from == DataKeyVault::Location::Keyring || from == DataKeyVault::Location::Settings) {
        bool generated = false;
        if (const int error = obtainDataKey(&generated))
            return error;
        key = m_dataKey;
    } else {
        key = DataKey::generate();
        if (key.isNull())
            return CredentialError::NoKeySet;
    }
    {
        QSettings settings;
        const SettingsSnapshot before(settings);
        if (DataKeyVault::placeUnprotected(m_owner(), key, settings) != DataKeyVault::Placement::Placed)
            return SystemStoreUnavailable;
        writeValues(settings, currentGameName(), key);
        if (clearPrimaryPasswordFlag)
            writeFlag(settings, PrimaryPasswordGroup, PrimaryPasswordKey, false);
        if (!before.commit(settings)) {
            if (from == DataKeyVault::Location::Primary || from == DataKeyVault::Location::None)
                DataKeyVault::forgetKeyringEntry(m_owner());
            return CredentialError::NoKeySet;
        }
    }
    m_dataKey = key;
    m_keys.useDefaultKey();
    return 0;
}

bool CredentialStore::earlierLauncherNoteDue() const
{
    QSettings settings;
    settings.beginGroup(EarlierLauncherNoteGroup);
    return settings.value(EarlierLauncherNoteKey).toString() == QLatin1String("due");
}

void CredentialStore::setEarlierLauncherNoteShown()
{
    QSettings settings;
    writeFlag(settings, EarlierLauncherNoteGroup, EarlierLauncherNoteKey, QStringLiteral("shown"));
}

bool CredentialStore::unprotectedKeyNoteDue() const
{
    if (hasPrimaryPassword() || DataKeyVault::location() != DataKeyVault::Location::Settings || storedLoginCount() == 0)
        return false;
    QSettings settings;
    settings.beginGroup(UnprotectedKeyNoteGroup);
    return settings.value(UnprotectedKeyNoteKey).toString() != QLatin1String("shown");
}

void CredentialStore::setUnprotectedKeyNoteShown()
{
    QSettings settings;
    writeFlag(settings, UnprotectedKeyNoteGroup, UnprotectedKeyNoteKey, QStringLiteral("shown"));
}

bool CredentialStore::hasPrimaryPassword() const
{
    QSettings settings;
    settings.beginGroup(PrimaryPasswordGroup);
    return settings.value(PrimaryPasswordKey, false).toBool();
}

void CredentialStore::setHasPrimaryPassword(bool value)
{
    QSettings settings;
    settings.beginGroup(PrimaryPasswordGroup);
    settings.setValue(PrimaryPasswordKey, value);
}

bool CredentialStore::rememberCredentials() const
{
    QSettings settings;
    settings.beginGroup(RememberGroup);
    return settings.value(RememberKey, true).toBool();
}

void CredentialStore::setRememberCredentials(bool value)
{
    QSettings settings;
    settings.beginGroup(RememberGroup);
    settings.setValue(RememberKey, value);
}
