#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>

// Tells when the computer gains a network address, by looking at the network interfaces every
// few seconds while it is started: an interface that is up and running (not loopback) with an
// address it did not have at the last look. Works the same on every platform and costs nothing
// while stopped; the platform's own network notices (Qt's bearer management) are deprecated in
// Qt 5.15 and need a plug-in per platform.
class NetworkWatch : public QObject
{
    Q_OBJECT
public:
    // The addresses of the usable interfaces, as text.
    using AddressSource = std::function<QSet<QString>()>;

    static constexpr int PollMs = 2000;

    explicit NetworkWatch(QObject *parent = nullptr);

    static QSet<QString> systemAddresses();
    // Where the addresses come from (tests); the system's by default.
    void setAddressSource(AddressSource source) { m_source = std::move(source); }

    // The first look only notes what is there.
    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }

public slots:
    // One look now.
    void poll();

signals:
    void addressAppeared();

private:
    AddressSource m_source;
    QTimer m_timer;
    QSet<QString> m_known;
};
