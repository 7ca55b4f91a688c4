/*
 * Builds a small xdg-open shell script in a temporary folder, puts that folder first on PATH and
 * reads back the log that the script appends to. Each run of the script writes its arguments as
 * one line, so the log lists opened addresses in the order they arrived. opened, waitForOpened and
 * openedBeforeSentinel all read that same log, and clear deletes it so that counting starts again
 * from zero. The destructor restores the saved PATH.
 */
#include "standindesktop.h"

#include <QDesktopServices>
#include <QFile>
#include <QTest>
#include <QUrl>

StandInDesktop::StandInDesktop()
    : m_log(m_dir.filePath(QStringLiteral("opened.log")))
    , m_oldPath(qgetenv("PATH"))
{
    if (!m_dir.isValid())
        return;
    QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
    if (!script.open(QIODevice::WriteOnly))
        return;
    // The script joins all its arguments with spaces into one line, so one opened address is one
    // log line.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + QFile::encodeName(m_log) + "'\n");
    script.close();
    // The owner's execute bit lets the shell run the script when it is found through PATH.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
    // Qt would try a browser named by these before its own list; keep them out of the way.
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    m_valid = true;
}

StandInDesktop::~StandInDesktop()
{
    qputenv("PATH", m_oldPath);
}

QStringList StandInDesktop::opened() const
{
    QFile file(m_log);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The final newline makes split return an empty last item: "a\nb\n" gives three items, and
    // dropping the empty one leaves two.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

bool StandInDesktop::waitForOpened(int count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return opened().size() >= count; }, timeoutMs);
}

void StandInDesktop::clear()
{
    QFile::remove(m_log);
}

QStringList StandInDesktop::openedBeforeSentinel()
{
    static const QString sentinel = QStringLiteral("https://www.veltrix.com/sentinel");
    const int before = opened().size();
    QDesktopServices::openUrl(QUrl(sentinel));
    if (!waitForOpened(before + 1))
        return {QStringLiteral("sentinel never arrived")};
    // The sentinel may overtake an address handed over just before it, because each opener is its
    // own process, so this waits a little longer for such stragglers.
    QTest::qWait(200);
    QStringList all = opened();
    all.removeOne(sentinel);
    return all;
}
