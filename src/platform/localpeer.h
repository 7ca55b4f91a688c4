#pragma once

#include <QtGlobal>

// The user id of the process at the other end of a connected local socket (the descriptor of a
// QLocalSocket), as the kernel recorded it when the connection was made; -1 when the system
// cannot tell.
qint64 localPeerUserId(qintptr socketDescriptor);

// Whether that process runs as expectedUserId. False when the user cannot be told, except on
// Windows, where the server's pipe admits only the player's processes (QLocalServer's
// UserAccessOption) and no user id is compared.
bool localPeerRunsAs(qintptr socketDescriptor, qint64 expectedUserId);
