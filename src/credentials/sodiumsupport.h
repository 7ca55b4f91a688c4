#pragma once

class QByteArray;
class QString;

// libsodium set-up and secret hygiene shared by the version-4 credential units.
namespace SodiumSupport {
// Initialises libsodium once per process (thread-safe); false when it cannot be used, and every
// version-4 operation then fails instead of running with an unseeded random generator.
bool ensureInitialised();

// Overwrites the bytes of a buffer that held secret material and empties it. Qt containers share
// their data implicitly, so this reaches only the copy it is given: callers keep secrets in one
// unshared buffer and wipe that.
void wipe(QByteArray &buffer);
void wipe(QString &text);
} // namespace SodiumSupport
