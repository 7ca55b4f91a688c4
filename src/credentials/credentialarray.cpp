/*
 * Counts one game's saved logins from the array QSettings keeps under the game's group.
 */
#include "credentials/credentialarray.h"

#include "config/settingskeys.h"

#include <QSet>
#include <QSettings>

namespace CredentialSettings {

int credentialArraySize(QSettings &settings, const QString &game)
{
    settings.beginGroup(game);
    bool numeric = false;
    const int stored = settings.value(ArraySizeKey).toInt(&numeric);
    const QStringList entries = settings.childGroups();
    settings.endGroup();

    // Entries are numbered from 1 without gaps; count how far that run goes.
    const QSet<QString> present(entries.cbegin(), entries.cend());
    int run = 0;
    // The run cannot exceed the number of child groups, so the loop ends even when names repeat or
    // are not numbers.
    while (run < entries.size() && present.contains(QString::number(run + 1)))
        ++run;
    // Example: entries "1", "2" and "4" with a stored size of 5 give a run of 2, so 2 is returned.
    // A stored size of 1 is returned as is, and a non-numeric or negative size falls back to the
    // run.
    if (numeric && stored >= 0 && stored <= run)
        return stored;
    return run;
}

} // namespace CredentialSettings
