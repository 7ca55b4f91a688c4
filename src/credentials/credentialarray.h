#pragma once

#include <QString>

class QSettings;

namespace CredentialSettings {

// The number of saved logins of one game, for a settings object inside the credentials group.
// The stored array size is trusted only as far as entries are really there: a damaged size (huge,
// negative, not a number) reads the entries that are present instead of looping or allocating by it.
int credentialArraySize(QSettings &settings, const QString &game);

} // namespace CredentialSettings
