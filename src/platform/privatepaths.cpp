/*
 * Keeps the launcher's files and folders closed to group and others on Unix; elsewhere every
 * function reports success without doing anything. New entries are made by mkdir or open with mode
 * 0700 or 0600, then set to that mode explicitly in case the umask changed it. Entries that
 * already exist go through restrictToOwner. It lstats the path, refuses links, opens the path with
 * O_NOFOLLOW and has tightenDescriptor change the mode on the descriptor. isPrivateDirectory is
 * the final check of ensurePrivateDirectory.
 */
#include "platform/privatepaths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {
// This mask includes setuid, setgid and sticky, so a folder of mode 01700 does not count as 0700
// in isPrivateDirectory.
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kPrivateDirectoryMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

bool isOwnedByMe(const struct stat &status)
{
    // The effective user id, which owns what this process creates.
    return status.st_uid == ::geteuid();
}

// Works on the open descriptor, so a folder or file swapped for a link in between is not followed.
bool tightenDescriptor(int fd, const QString &path)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return false;
    if (!isOwnedByMe(status)) {
        qWarning().noquote() << "Not tightening" << path << "- it belongs to another user";
        return false;
    }
    // For example, 0644 becomes 0600 and 04755 becomes 04700: only the group and other bits are
    // cleared.
    const mode_t current = status.st_mode & kPermissionBits;
    if ((current & 077) == 0)
        return true;
    // The owner's own bits stay as the player left them.
    if (::fchmod(fd, current & ~mode_t(077)) != 0) {
        qWarning().noquote() << "Cannot make" << path << "private:" << qt_error_string(errno);
        return false;
    }
    return true;
}
} // namespace
#endif

bool isPrivateDirectory(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat status;
    // lstat is used so that a link to a private folder is judged as a link and fails the folder
    // test.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && isOwnedByMe(status)
        && (status.st_mode & kPermissionBits) == kPrivateDirectoryMode;
#else
    Q_UNUSED(path)
    return true;
#endif
}

bool ensurePrivateDirectory(const QString &path)
{
#ifdef Q_OS_UNIX
    if (path.isEmpty())
        return false;
    const QByteArray nativePath = QFile::encodeName(path);
    // Any existing entry (folder, file or link) gives EEXIST and is then judged by
    // isPrivateDirectory.
    if (::mkdir(nativePath.constData(), kPrivateDirectoryMode) == 0) {
        // The umask may have taken owner bits away. Nobody else can swap our new entry in a sticky
        // or private parent.
        ::chmod(nativePath.constData(), kPrivateDirectoryMode);
    } else if (errno != EEXIST) {
        return false;
    }
    return isPrivateDirectory(path);
#else
    Q_UNUSED(path)
    return true;
#endif
}

bool restrictToOwner(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray nativePath = QFile::encodeName(path);
    struct stat status;
    if (::lstat(nativePath.constData(), &status) != 0)
        return errno == ENOENT;
    if (S_ISLNK(status.st_mode)) {
        qWarning().noquote() << "Not tightening" << path << "- it is a symbolic link";
        return false;
    }
    // O_NONBLOCK keeps the open from blocking on a FIFO; O_DIRECTORY makes the open fail when a
    // folder was replaced by something else after the lstat.
    const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK
        | (S_ISDIR(status.st_mode) ? O_DIRECTORY : 0);
    const int fd = ::open(nativePath.constData(), flags);
    if (fd < 0)
        return false;
    const bool tightened = tightenDescriptor(fd, path);
    ::close(fd);
    return tightened;
#else
    Q_UNUSED(path)
    return true;
#endif
}

bool makePrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // QFileInfo treats a dangling link as not existing; it goes on to restrictToOwner, which
    // refuses links.
    if (!info.exists() && !info.isSymLink()) {
        QDir().mkpath(info.absolutePath());
#ifdef Q_OS_UNIX
        if (::mkdir(QFile::encodeName(path).constData(), kPrivateDirectoryMode) != 0 && errno != EEXIST)
            return false;
#else
        return QDir().mkpath(path);
#endif
    }
    return restrictToOwner(path);
}

bool ensurePrivateFile(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray nativePath = QFile::encodeName(path);
    // O_EXCL never opens an existing entry, not even through a link; EEXIST sends the path to
    // restrictToOwner instead.
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          kPrivateFileMode);
    if (fd >= 0) {
        // Exactly 0600 whatever the umask: the file is new and ours.
        const bool madePrivate = ::fchmod(fd, kPrivateFileMode) == 0;
        ::close(fd);
        return madePrivate;
    }
    if (errno != EEXIST)
        return false;
    return restrictToOwner(path);
#else
    Q_UNUSED(path)
    return true;
#endif
}

qint64 currentUserId()
{
#ifdef Q_OS_UNIX
    return static_cast<qint64>(::geteuid());
#else
    return -1;
#endif
}
