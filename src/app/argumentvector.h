#pragma once

#include <QStringList>

#include <string>
#include <vector>

// The argument vector handed to QApplication: the process arguments followed by the browser
// switches, at most 64 entries. Each slot points into an owned copy whose storage never moves,
// and the vector must outlive the application object, which keeps the pointers and the count.
class ArgumentVector
{
public:
    static constexpr int maxCount = 64;

    ArgumentVector();
    ArgumentVector(const ArgumentVector &) = delete;
    ArgumentVector &operator=(const ArgumentVector &) = delete;

    // Dropped without a message once maxCount entries are held.
    void append(const QByteArray &argument);
    void appendProcessArguments(int argc, char **argv);
    // Each switch as UTF-8.
    void appendSwitches(const QStringList &switches);

    // Passed by reference to QApplication, which may lower it when it takes arguments away.
    int &count() { return m_count; }
    char **data() { return m_slots; }

private:
    std::vector<std::string> m_copies;
    // One slot more than maxCount stays null, so the array ends like a C argv.
    char *m_slots[maxCount + 1] = {};
    int m_count = 0;
};
