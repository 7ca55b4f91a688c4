/*
 * Reports whether a desktop credential store can be reached: on Unix other than macOS it asks the
 * session bus about each known service name, and elsewhere it answers true without checking
 * anything.
 */
#include "credentials/credentialstoreprobe.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStringList>

bool systemCredentialStoreExists()
{
    // The services QtKeychain talks to on Linux.
    const QStringList services{QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd5"),
                               QStringLiteral("org.kde.kwalletd")};
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface *daemon = bus.interface();
    if (!daemon)
        return false;
    for (const QString &service : services) {
        if (daemon->isServiceRegistered(service).value())
            return true;
    }
    // A service that is not running but that the bus can start on demand also counts, so a store
    // that has not started yet is still found.
    const QStringList activatable = daemon->activatableServiceNames().value();
    for (const QString &service : services) {
        if (activatable.contains(service))
            return true;
    }
    return false;
}
#else
bool systemCredentialStoreExists()
{
    return true;
}
#endif
