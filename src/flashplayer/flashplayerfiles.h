#pragma once

#include <QString>
#include <QStringList>

// The Flash player (Ruffle's web build) that ships beside the launcher executable, in
// <application folder>/flashplayer/. Only the files the build recorded are ever served.
class FlashPlayerFiles
{
public:
    // The launcher was built with the player and every one of its files is present.
    static bool isAvailable();
    static bool isBuiltIn();
    static QString version();
    static QString folder();
    // Names of the files pages may load, exactly as they sit in the folder.
    static QStringList servedNames();
    // text/javascript or application/wasm; empty for a name that is not served.
    static QByteArray contentType(const QString &name);
};
