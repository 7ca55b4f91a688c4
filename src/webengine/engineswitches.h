#pragma once

#include <QByteArray>

// Chromium switches the launcher sets for every page, whatever the drawing path.
namespace EngineSwitches {

// The web features a page of the launcher never gets: the File System Access pickers
// (showOpenFilePicker, showSaveFilePicker, showDirectoryPicker), which let a page have a file
// written or read without a download the player clicked.
constexpr const char *disabledBlinkFeatures = "FileSystemAccess";

// The flags with the launcher's switches added; a --disable-blink-features already there keeps
// its features.
QByteArray withLauncherSwitches(const QByteArray &flags);

// Before the web engine starts: adds the switches to QTWEBENGINE_CHROMIUM_FLAGS.
void apply();

} // namespace EngineSwitches
