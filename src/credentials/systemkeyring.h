#pragma once

#include "credentials/datakey.h"

#include <QString>

// The data key in the operating system's credential store (Windows Credential Manager, macOS
// Keychain, the Secret Service on Linux) through QtKeychain, one entry per game: service
// "<organisation> <game>", key DataKeyEntry. Each call waits for its answer in a local event loop
// for at most the time-out and then reports Unavailable; a job still running after that finishes
// on its own and deletes itself.
//
// Only where there is no store at all (NoStore) may the caller keep the key in the settings file
// instead (CredentialSettings::PlainDataKeyKey, as DataKey::toBase64()); the first NoStore answer in
// a process logs that once. A store that fails or does not answer in time is Unavailable: the key
// must then wait, never go into the file.
class SystemKeyring
{
public:
    enum Status {
        Ok,          // done; for load(), the key was there
        NotFound,    // the store answered and holds no such entry
        Denied,      // the user refused access: not a reason to fall back to the settings file
        Unavailable, // an error, a malformed entry or no answer in time: try again later
        NoStore,     // the system has no credential store at all (QtKeychain has no back end,
                     // no Secret Service on the session bus)
    };

    static constexpr int DefaultTimeoutMs = 5000;

    SystemKeyring(const QString &organisation, const QString &gameName, int timeoutMs = DefaultTimeoutMs);

    static QString serviceName(const QString &organisation, const QString &gameName);
    static QString dataKeyEntry();

    QString service() const { return m_service; }
    int timeoutMs() const { return m_timeoutMs; }

    Status load(DataKey *key);
    Status store(const DataKey &key);
    Status remove();

    // QtKeychain's error text of the last call (it never contains the key).
    QString lastErrorText() const { return m_lastErrorText; }
    // Whether a store answered the last call at all (Ok, NotFound or Denied).
    static bool answered(Status status) { return status != Unavailable && status != NoStore; }

private:
    Status finish(int keychainError, const QString &errorText, bool finished);

    QString m_service;
    int m_timeoutMs;
    QString m_lastErrorText;
};
