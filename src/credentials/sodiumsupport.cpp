#include "credentials/sodiumsupport.h"

#include <QByteArray>
#include <QString>

#include <sodium.h>

namespace SodiumSupport {

bool ensureInitialised()
{
    // sodium_init() is itself safe to call repeatedly; the static keeps the answer in one place.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

void wipe(QByteArray &buffer)
{
    if (!buffer.isEmpty() && !buffer.isDetached()) {
        buffer.clear();
        return;
    }
    if (!buffer.isEmpty())
        sodium_memzero(buffer.data(), size_t(buffer.size()));
    buffer.clear();
}

void wipe(QString &text)
{
    if (!text.isEmpty() && !text.isDetached()) {
        text.clear();
        return;
    }
    if (!text.isEmpty())
        sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}

} // namespace SodiumSupport
