/*
 * Asks the kernel for the peer's user id: SO_PEERCRED on Linux, getpeereid on other Unix systems,
 * and a fixed -1 elsewhere.
 */
#include "platform/localpeer.h"

#if defined(Q_OS_LINUX)
#include <sys/socket.h>
#include <sys/types.h>
#elif defined(Q_OS_UNIX)
#include <sys/types.h>
#include <unistd.h>
#endif

qint64 localPeerUserId(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return -1;
#if defined(Q_OS_LINUX)
    struct ucred credentials = {};
    socklen_t length = sizeof credentials;
    // A reply of unexpected length counts as a failure, so a partly filled ucred is not read as
    // user 0.
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials)
        return -1;
    return static_cast<qint64>(credentials.uid);
#elif defined(Q_OS_UNIX)
    uid_t user = 0;
    gid_t group = 0;
    if (::getpeereid(static_cast<int>(socketDescriptor), &user, &group) != 0)
        return -1;
    return static_cast<qint64>(user);
#else
    return -1;
#endif
}

bool localPeerRunsAs(qintptr socketDescriptor, qint64 expectedUserId)
{
#ifdef Q_OS_UNIX
    const qint64 peer = localPeerUserId(socketDescriptor);
    // A failed lookup (-1) never matches, even when expectedUserId is itself negative.
    return peer >= 0 && peer == expectedUserId;
#else
    Q_UNUSED(socketDescriptor)
    Q_UNUSED(expectedUserId)
    return true;
#endif
}
