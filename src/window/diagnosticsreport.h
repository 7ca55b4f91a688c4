#pragma once

#include <QString>

class PasswordManager;
class Tracking;

// What "Copy diagnostics" hands to the clipboard for a support request: versions, platform,
// screens, where the launcher keeps its state, how the saved logins are kept (format and where
// their key lives, never a key, password or user name), whether usage statistics are sent and the
// last lines of the launcher's log. In English, for whoever helps the player; the player's home
// folder is written as "~".
class DiagnosticsReport
{
public:
    static constexpr int LogLines = 60;

    DiagnosticsReport(PasswordManager *passwordManager, const Tracking *tracking);
    QString text() const;

private:
    QString versionLines() const;
    QString platformLines() const;
    QString screenLines() const;
    QString folderLines() const;
    QString savedLoginLines() const;
    QString usageStatisticsLine() const;
    QString logLines() const;

    PasswordManager *m_passwordManager;
    const Tracking *m_tracking;
};
