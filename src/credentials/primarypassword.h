#pragma once

#include "credentials/credentialerror.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QThread;
class SealedLoginTable;
class Version3Logins;

// The primary password's protection of the data key: setting or changing it wraps a new data key
// with a key that Argon2id derives from the password and seals every saved login again under it;
// verifying it unwraps the key (or, for logins of earlier launchers, checks their verifier and
// moves them to version 4); removing it keeps a new key without a primary password. Every move
// rewrites the logins and the key's place in one settings write, so that an old copy of the file,
// with the key in the clear or under an earlier password, opens nothing saved afterwards.
class PrimaryPassword : public QObject
{
    Q_OBJECT
public:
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

    PrimaryPassword(SealedLoginTable &logins, Version3Logins &version3);
    ~PrimaryPassword() override;

    // Whether a primary password guards the saved logins (the stored flag).
    static bool isSet();
    static void setIsSet(bool value);

    // Setting or changing the password seals every stored login under a new data key wrapped by
    // it and sets the flag, in one settings write; verifying it makes its key the one in use when
    // it can read the stored logins. Both run Argon2id on the calling thread; the Async forms run
    // it on a worker thread and call done on this object's thread, unless context is gone: before
    // they return when there is nothing to derive or the derivation ends within a few tens of
    // milliseconds, otherwise from the event loop. Success leaves the logins unlocked.
    Q_REQUIRED_RESULT int set(const QString &password);
    Q_REQUIRED_RESULT int verify(const QString &password);
    void setAsync(const QString &password, QObject *context, const Completion &done);
    void verifyAsync(const QString &password, QObject *context, const Completion &done);
    bool isDeriving() const { return !m_workers.isEmpty(); }
    // A new data key kept without a primary password; the values are sealed again under it.
    // Refused while the flag is set.
    Q_REQUIRED_RESULT int restoreDefaultKey();
    // The same, and the flag cleared in that write: if the logins cannot be sealed again, the
    // primary password stays.
    Q_REQUIRED_RESULT int remove();

    // Whether the primary password has been entered (or set) in this run.
    bool isUnlocked() const { return m_unlocked; }
    void setUnlocked(bool value) { m_unlocked = value; }

signals:
    // Logins of an earlier launcher kept under a primary password have just been moved to version 4.
    void movedFromVersion3();

private:
    struct Derivation;
    using Prepare = int (PrimaryPassword::*)(const QString &, Derivation *);
    using Finish = int (PrimaryPassword::*)(Derivation &);

    // prepare returns a result when it is done already, or -1 when the derivation has to run.
    int run(Prepare prepare, Finish finish, const QString &password);
    void runAsync(Prepare prepare, Finish finish, const QString &password, QObject *context,
                  const Completion &done);
    int unlockedBy(int result);
    // A new data key for the derivation to wrap.
    static int prepareWrap(Derivation *job);
    int prepareVerify(const QString &password, Derivation *job);
    int finishVerify(Derivation &job);
    int prepareSet(const QString &password, Derivation *job);
    int finishSet(Derivation &job);
    int moveKeyUnprotected(bool clearFlag);

    SealedLoginTable &m_logins;
    Version3Logins &m_version3;
    bool m_unlocked = false;
    QList<QThread *> m_workers;
};
