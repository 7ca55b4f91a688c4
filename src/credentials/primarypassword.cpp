#include "credentials/primarypassword.h"

#include "config/settingskeys.h"
#include "credentials/datakey.h"
#include "credentials/datakeyvault.h"
#include "credentials/sealedlogintable.h"
#include "credentials/settingssnapshot.h"
#include "credentials/sodiumsupport.h"
#include "credentials/version3logins.h"
#include "credentials/wrappeddatakey.h"

#include <QPointer>
#include <QSettings>
#include <QThread>
#include <memory>

using namespace CredentialSettings;

// One Argon2id run and what it works on; run() touches nothing but these fields, so it may run on
// a worker thread.
struct PrimaryPassword::Derivation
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

PrimaryPassword::PrimaryPassword(SealedLoginTable &logins, Version3Logins &version3)
    : m_logins(logins)
    , m_version3(version3)
{
}

PrimaryPassword::~PrimaryPassword()
{
    // A derivation still running works on its own copy of everything; wait for it to end.
    for (QThread *worker : qAsConst(m_workers)) {
        worker->wait();
        delete worker;
    }
}

PrimaryPassword::UnlockError PrimaryPassword::unlockError(int result)
{
    switch (result) {
    case 0:
        return UnlockError::None;
    case CredentialError::NoKeySet:
    case CredentialError::StoreUnavailable:
        return UnlockError::Unavailable;
    case CredentialError::IntegrityFailed:
        return UnlockError::WrongPassword;
    default:
        return UnlockError::Damaged;
    }
}

QString PrimaryPassword::unlockErrorString(UnlockError error)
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

bool PrimaryPassword::isSet()
{
    QSettings settings;
    settings.beginGroup(PrimaryPasswordGroup);
    return settings.value(PrimaryPasswordKey, false).toBool();
}

void PrimaryPassword::setIsSet(bool value)
{
    QSettings settings;
    SettingsSnapshot::writeValue(settings, PrimaryPasswordGroup, CredentialSettings::PrimaryPasswordKey, value);
}

int PrimaryPassword::run(Prepare prepare, Finish finish, const QString &password)
{
    Derivation job;
    const int early = (this->*prepare)(password, &job);
    if (early >= 0)
        return unlockedBy(early);
    job.run();
    return unlockedBy((this->*finish)(job));
}

int PrimaryPassword::unlockedBy(int result)
{
    // The primary password is known now: it opened the stored key, or it has just been set.
    if (result == 0)
        m_unlocked = true;
    return result;
}

void PrimaryPassword::runAsync(Prepare prepare, Finish finish, const QString &password, QObject *context,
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

int PrimaryPassword::verify(const QString &password)
{
    return run(&PrimaryPassword::prepareVerify, &PrimaryPassword::finishVerify, password);
}

void PrimaryPassword::verifyAsync(const QString &password, QObject *context, const Completion &done)
{
    runAsync(&PrimaryPassword::prepareVerify, &PrimaryPassword::finishVerify, password, context, done);
}

int PrimaryPassword::set(const QString &password)
{
    return run(&PrimaryPassword::prepareSet, &PrimaryPassword::finishSet, password);
}

void PrimaryPassword::setAsync(const QString &password, QObject *context, const Completion &done)
{
    runAsync(&PrimaryPassword::prepareSet, &PrimaryPassword::finishSet, password, context, done);
}

int PrimaryPassword::prepareVerify(const QString &password, Derivation *job)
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

    // Logins of an earlier launcher: right, they move to version 4 under a new key that this
    // password wraps.
    if (const int verified = m_version3.checkPrimaryPassword(password))
        return verified;
    job->fromVersion3 = true;
    return prepareWrap(job);
}

int PrimaryPassword::finishVerify(Derivation &job)
{
    if (job.fromVersion3) {
        if (job.error != CredentialError::NoError)
            return CredentialError::NoKeySet;
        const int moved = m_version3.moveUnderPrimaryPassword(job.password, job.key, job.wrapped);
        if (moved == 0)
            emit movedFromVersion3();
        return moved;
    }
    if (job.error != CredentialError::NoError)
        return job.error;
    // The key opened, so the password is right; logins it cannot read are damaged.
    return m_logins.openWith(job.key);
}

int PrimaryPassword::prepareWrap(Derivation *job)
{
    job->key = DataKey::generate();
    job->cost = DataKeyVault::wrapCost();
    if (job->key.isNull())
        return CredentialError::NoKeySet;
    return -1;
}

int PrimaryPassword::prepareSet(const QString &password, Derivation *job)
{
    // Read every stored login under the key in use before anything is written.
    if (const int synced = m_logins.refreshFromStore())
        return synced;
    job->password = password;
    return prepareWrap(job);
}

int PrimaryPassword::finishSet(Derivation &job)
{
    if (job.error != CredentialError::NoError)
        return CredentialError::NoKeySet;
    // Logins may have been saved while Argon2id ran.
    if (const int synced = m_logins.refreshFromStore())
        return synced;
    const bool wasInKeyring = DataKeyVault::location() == DataKeyVault::Location::Keyring;
    const int result = m_logins.resealUnder(job.key, [&job](QSettings &settings) {
        DataKeyVault::placeWrapped(job.wrapped, settings);
        SettingsSnapshot::writeValue(settings, PrimaryPasswordGroup, CredentialSettings::PrimaryPasswordKey, true);
        return 0;
    });
    if (result != 0)
        return result;
    if (wasInKeyring)
        DataKeyVault::forgetKeyringEntry(m_logins.owner());
    return 0;
}

int PrimaryPassword::restoreDefaultKey()
{
    return moveKeyUnprotected(false);
}

int PrimaryPassword::remove()
{
    return moveKeyUnprotected(true);
}

int PrimaryPassword::moveKeyUnprotected(bool clearFlag)
{
    // Never an unprotected key while the flag says that a primary password guards it.
    if (!clearFlag && isSet())
        return CredentialError::NoKeySet;
    if (const int synced = m_logins.refreshFromStore())
        return synced;
    const DataKeyVault::Location from = DataKeyVault::location();
    // Already unprotected: the same key stays where it is. Otherwise a new one, so that a copy of
    // the file from under the primary password opens nothing saved from now on.
    DataKey key;
    if (from == DataKeyVault::Location::Keyring || from == DataKeyVault::Location::Settings) {
        if (const int error = m_logins.unprotectedKey(&key))
            return error;
    } else {
        key = DataKey::generate();
        if (key.isNull())
            return CredentialError::NoKeySet;
    }
    bool placed = false;
    const int result = m_logins.resealUnder(key, [this, &key, &placed, clearFlag](QSettings &settings) {
        if (DataKeyVault::placeUnprotected(m_logins.owner(), key, settings) != DataKeyVault::Placement::Placed)
            return int(CredentialError::StoreUnavailable);
        placed = true;
        if (clearFlag)
            SettingsSnapshot::writeValue(settings, PrimaryPasswordGroup, CredentialSettings::PrimaryPasswordKey, false);
        return 0;
    });
    if (result != 0) {
        // The settings were not written: a key put in the credential store for them goes again.
        if (placed && (from == DataKeyVault::Location::Primary || from == DataKeyVault::Location::None))
            DataKeyVault::forgetKeyringEntry(m_logins.owner());
        return result;
    }
    m_version3.keys().useDefaultKey();
    return 0;
}
