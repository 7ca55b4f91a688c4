#pragma once

#include <QStringList>
#include <QTemporaryDir>

// Stands in for the player's desktop: puts an "xdg-open" of its own first on PATH, which records
// every address it is handed instead of opening it. Qt's desktop services on X11 hand every
// address they open to xdg-open, so this sees all that the launcher and the web engine give the
// desktop, of any scheme. Create it before the first QDesktopServices::openUrl of the process (Qt
// looks the opener up once), and register no QDesktopServices URL handlers beside it.
class StandInDesktop
{
public:
    StandInDesktop();
    ~StandInDesktop();

    bool isValid() const { return m_valid; }
    // Every address handed over so far, oldest first.
    QStringList opened() const;
    // Waits until at least count addresses have arrived (the opener runs as its own process).
    bool waitForOpened(int count, int timeoutMs = 10000) const;
    // What has arrived once a known address, opened now, has arrived after it (the opener runs
    // as its own process, so an address handed over earlier may still be on its way); the known
    // address itself is left out.
    QStringList openedBeforeSentinel();
    void clear();

private:
    QTemporaryDir m_dir;
    QString m_log;
    QByteArray m_oldPath;
    bool m_valid = false;
};
