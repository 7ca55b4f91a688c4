#include "app/argumentvector.h"

ArgumentVector::ArgumentVector()
{
    // Reserved up front so that no copy is ever moved and the slots stay valid.
    m_copies.reserve(maxCount);
}

void ArgumentVector::append(const QByteArray &argument)
{
    if (m_count >= maxCount || m_copies.size() >= static_cast<size_t>(maxCount))
        return;
    m_copies.emplace_back(argument.constData(), static_cast<size_t>(argument.size()));
    m_slots[m_count] = m_copies.back().data();
    ++m_count;
}

void ArgumentVector::appendProcessArguments(int argc, char **argv)
{
    for (int i = 0; i < argc; ++i)
        append(QByteArray(argv[i]));
}

void ArgumentVector::appendSwitches(const QStringList &switches)
{
    for (const QString &value : switches)
        append(value.toUtf8());
}
