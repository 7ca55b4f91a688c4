/*
 * Merges the launcher's Blink feature opt-out into the Chromium flags, either by extending the
 * last --disable-blink-features switch or by appending a new one. apply writes the result back to
 * the environment variable.
 */
#include "webengine/engineswitches.h"

#include <QList>
#include <QtGlobal>

namespace EngineSwitches {

QByteArray withLauncherSwitches(const QByteArray &flags)
{
    const QByteArray option = "--disable-blink-features=";
    QList<QByteArray> parts = flags.simplified().split(' ');
    parts.removeAll(QByteArray());
    // Walking from the end finds the last occurrence, which is the one Chromium reads.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        QByteArray &part = *it;
        if (!part.startsWith(option))
            continue;
        // Chromium reads only the last of a repeated switch: the features go into the one there.
        const QList<QByteArray> features = part.mid(option.size()).split(',');
        if (!features.contains(disabledBlinkFeatures))
            part += (features.constLast().isEmpty() ? "" : ",") + QByteArray(disabledBlinkFeatures);
        return parts.join(' ');
    }
    parts.append(option + disabledBlinkFeatures);
    return parts.join(' ');
}

void apply()
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", withLauncherSwitches(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
}

} // namespace EngineSwitches
