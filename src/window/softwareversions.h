#pragma once

#include <QString>

// The versions of what the launcher is made of, as the About box and the diagnostics show them.
class SoftwareVersions
{
public:
    static QString launcher();
    // The Qt the launcher runs on (qVersion(), not the one it was built with).
    static QString qt();
    static QString webEngine();
    // Qt WebEngine 5.15 has no call for it: read from the engine's own user agent, which the
    // launcher's pages never see (their profile sends the launcher's). Empty when it says none.
    static QString chromium();
    static QString chromiumFromUserAgent(const QString &userAgent);
    // The bundled Flash player ("Ruffle 0.6.0"); empty when the build has none or its files are
    // missing.
    static QString flashPlayer();
};
