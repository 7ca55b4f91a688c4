#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The system credential store a test process meets, as the test's CTest entry says in
// LAUNCHER_TEST_KEYRING: "present" (run-test.sh's keyring mode: a real Secret Service on a private
// session bus), "absent" (a bus address where nothing listens) or "silent" (a bus that takes
// connections and never answers them).
class KeyringScenario
{
public:
    KeyringScenario()
        : m_name(qEnvironmentVariable("LAUNCHER_TEST_KEYRING", QStringLiteral("absent")))
    {
    }
    ~KeyringScenario()
    {
        if (m_silentSocket >= 0)
            ::close(m_silentSocket);
    }
    KeyringScenario(const KeyringScenario &) = delete;
    KeyringScenario &operator=(const KeyringScenario &) = delete;

    QString name() const { return m_name; }
    bool isPresent() const { return m_name == QLatin1String("present"); }
    bool isSilent() const { return m_name == QLatin1String("silent"); }

    // Points the session bus where the scenario says. Null on success, otherwise what failed.
    const char *setUp()
    {
        if (!m_scratch.isValid())
            return "no scratch folder";
        if (m_name == QLatin1String("absent")) {
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_scratch.filePath(QStringLiteral("no-bus")).toUtf8());
            return nullptr;
        }
        if (isPresent()) {
            // Only run-test.sh's keyring mode says "present", and it runs the test on a bus of its own.
            return qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ? "no private session bus" : nullptr;
        }
        if (!isSilent())
            return "LAUNCHER_TEST_KEYRING is neither present, absent nor silent";
        const QByteArray path = m_scratch.filePath(QStringLiteral("silent-bus")).toUtf8();
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (size_t(path.size()) >= sizeof address.sun_path)
            return "the silent bus's path is too long";
        qstrcpy(address.sun_path, path.constData());
        m_silentSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (m_silentSocket < 0 || ::bind(m_silentSocket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            return "the silent bus cannot be bound";
        // Connections wait in the backlog: the client's handshake is never read nor answered.
        if (::listen(m_silentSocket, 16) != 0)
            return "the silent bus cannot listen";
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);
        return nullptr;
    }

private:
    QString m_name;
    QTemporaryDir m_scratch;
    int m_silentSocket = -1;
};
