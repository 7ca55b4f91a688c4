/*
 * Polls the system's interfaces on a timer and signals when a look finds an address that the
 * previous look lacked. A lost address only updates the remembered set. start() takes the
 * baseline, so the first poll compares against it.
 */
#include "browser/networkwatch.h"

#include <QNetworkInterface>

NetworkWatch::NetworkWatch(QObject *parent)
    : QObject(parent)
    , m_source(&NetworkWatch::systemAddresses)
{
    m_timer.setInterval(PollMs);
    connect(&m_timer, &QTimer::timeout, this, &NetworkWatch::poll);
}

QSet<QString> NetworkWatch::systemAddresses()
{
    QSet<QString> addresses;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        // Interfaces that are down, not running or loopback add nothing, so their addresses never
        // count.
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries())
            addresses.insert(entry.ip().toString());
    }
    return addresses;
}

void NetworkWatch::start()
{
    if (m_timer.isActive())
        return;
    m_known = m_source();
    m_timer.start();
}

void NetworkWatch::stop()
{
    m_timer.stop();
    m_known.clear();
}

void NetworkWatch::poll()
{
    const QSet<QString> now = m_source();
    // Set difference: known {A} and now {A, B} gives {B}, a gain; now {} gives nothing.
    const bool gained = !(now - m_known).isEmpty();
    m_known = now;
    if (gained)
        emit addressAppeared();
}
