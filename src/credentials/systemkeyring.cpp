/*
 * Keeps the data key as one binary entry in the system credential store by running QtKeychain
 * read, write and delete jobs synchronously. Each public call builds a job for the service and
 * entry name, and runJob waits for it in a local event loop bounded by the time-out. finish then
 * turns QtKeychain's error code, or the lack of an answer, into a Status and the last error text.
 * Both calls that handle key bytes wipe their copies.
 */
#include "credentials/systemkeyring.h"

#include "credentials/credentialstoreprobe.h"
#include "credentials/sodiumsupport.h"

#include <QByteArray>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <qt5keychain/keychain.h>

#include <atomic>

namespace {

Q_LOGGING_CATEGORY(lcKeyring, "launcher.credentials.keyring")

std::atomic_bool fallbackLogged { false };

// The defaults describe a job that never answered: not finished and OtherError, which finish
// reports as Unavailable.
struct JobOutcome
{
    bool finished = false;
    int error = QKeychain::OtherError;
    QString errorText;
    QByteArray data;
};

// Starts job and waits for it for at most timeoutMs. The job deletes itself once it finishes,
// also when that happens after this function has given up on it.
JobOutcome runJob(QKeychain::Job *job, int timeoutMs, QKeychain::ReadPasswordJob *reader = nullptr)
{
    JobOutcome outcome;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer); // a coarse timer may end the wait 5 % early
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The loop is this connection's context, so when the function returns and the loop is
    // destroyed the connection goes too, and a late finish cannot write into the dead outcome. The
    // reader's bytes are copied here, before the self-deleting job is gone.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&outcome, &loop, reader](QKeychain::Job *done) {
        outcome.finished = true;
        outcome.error = done->error();
        outcome.errorText = done->errorString();
        if (reader && done->error() == QKeychain::NoError)
            outcome.data = reader->binaryData();
        loop.quit();
    });
    job->setAutoDelete(true);
    job->start();
    // start() may answer at once; the loop then has nothing left to wait for.
    if (!outcome.finished) {
        timer.start(timeoutMs);
        // User input is held back during the wait; other events, including the job's own, still
        // run.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return outcome;
}

} // namespace

SystemKeyring::SystemKeyring(const QString &organisation, const QString &gameName, int timeoutMs)
    : m_service(serviceName(organisation, gameName))
    , m_timeoutMs(timeoutMs)
{
}

QString SystemKeyring::serviceName(const QString &organisation, const QString &gameName)
{
    return organisation.trimmed() + QLatin1Char(' ') + gameName.trimmed();
}

QString SystemKeyring::dataKeyEntry()
{
    return QStringLiteral("saved-logins-data-key");
}

SystemKeyring::Status SystemKeyring::load(DataKey *key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(dataKeyEntry());
    // The job is passed again as the reader so that the entry's bytes are copied out in the
    // finished handler.
    JobOutcome outcome = runJob(job, m_timeoutMs, job);
    Status status = finish(outcome.error, outcome.errorText, outcome.finished);
    if (status == Ok) {
        DataKey found = DataKey::fromBytes(reinterpret_cast<const unsigned char *>(outcome.data.constData()),
                                           outcome.data.size());
        // An entry of the wrong form is Unavailable rather than NotFound, so it is never taken for
        // a missing entry.
        if (found.isNull()) {
            m_lastErrorText = QStringLiteral("the stored entry is not a data key");
            status = Unavailable;
        } else if (key) {
            *key = std::move(found);
        }
    }
    SodiumSupport::wipe(outcome.data);
    return status;
}

SystemKeyring::Status SystemKeyring::store(const DataKey &key)
{
    if (key.isNull()) {
        m_lastErrorText = QStringLiteral("no key to store");
        return Unavailable;
    }
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(dataKeyEntry());
    QByteArray raw(reinterpret_cast<const char *>(key.constData()), DataKey::Size);
    job->setBinaryData(raw);
    // The wipe zeroes this copy only when no other QByteArray shares its bytes; otherwise it just
    // drops the reference.
    SodiumSupport::wipe(raw);
    const JobOutcome outcome = runJob(job, m_timeoutMs);
    return finish(outcome.error, outcome.errorText, outcome.finished);
}

SystemKeyring::Status SystemKeyring::remove()
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(dataKeyEntry());
    const JobOutcome outcome = runJob(job, m_timeoutMs);
    return finish(outcome.error, outcome.errorText, outcome.finished);
}

SystemKeyring::Status SystemKeyring::finish(int keychainError, const QString &errorText, bool finished)
{
    Status status = Unavailable;
    if (!finished) {
        // With the default time-out this reads: no answer within 5000 ms.
        m_lastErrorText = QStringLiteral("no answer within %1 ms").arg(m_timeoutMs);
    } else {
        // A successful call clears any text left by an earlier failure.
        m_lastErrorText = keychainError == QKeychain::NoError ? QString() : errorText;
        switch (keychainError) {
        case QKeychain::NoError:
            status = Ok;
            break;
        case QKeychain::EntryNotFound:
            status = NotFound;
            break;
        case QKeychain::AccessDeniedByUser:
            status = Denied;
            break;
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
            status = NoStore;
            break;
        default:
            // QtKeychain reports a missing Secret Service like any other error; the bus answered
            // quickly, so asking it which services exist does not hang.
            status = systemCredentialStoreExists() ? Unavailable : NoStore;
            break;
        }
    }
    // NoStore is logged only the first time in a process and Unavailable on every call; Ok,
    // NotFound and Denied are not logged.
    if (status == NoStore && !fallbackLogged.exchange(true)) {
        qCWarning(lcKeyring).noquote() << "Saved logins: no system credential store (" + m_lastErrorText
                + "); the key is kept in the settings file";
    } else if (status == Unavailable) {
        qCWarning(lcKeyring).noquote() << "Saved logins: the system credential store failed (" + m_lastErrorText + ")";
    }
    return status;
}
