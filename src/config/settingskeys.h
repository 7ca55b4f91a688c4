#pragma once

#include <QString>

// Every key the launcher reads or writes in its settings (QSettings: the organisation's file, see
// INSTALL.md), with what it means and the value taken while it is missing. The names are part of
// the stored format: settings written by earlier builds are read with exactly these names.
// Header-only and Qt Core alone, so that the saved logins' core library, which links no other Qt
// module, reads the same table.
namespace SettingsKeys {

// The player's identity, written by the page's saveUserID and at start from the installer's name.
// Missing: tracking sends nothing ("User is not set").
inline const QString UserId = QStringLiteral("userId");
// The game instance the player plays on; decides the analytics environment. Missing: 0.
inline const QString Instance = QStringLiteral("instance");
// The installer's file name, left by the installer; "userId" and "instance" are read out of it.
inline const QString InstallerFilePath = QStringLiteral("installerFilePath");
// When the launcher last started (milliseconds since the epoch).
inline const QString ExecutionTimestamp = QStringLiteral("ExecutionTimestamp");
// One-time mark: the saved logins of earlier builds were cleared once for this user profile.
inline const QString ResetPasswordManagerMark = QStringLiteral("resetpasswordmanagerinfo");
// Present (any value): developer mode (the developer menu, dropping files on the view).
inline const QString Developer = QStringLiteral("kelpo");
// The page zoom of every tab. Missing: ZoomFactorDefault; removed again when set back to it.
inline const QString ZoomFactor = QStringLiteral("zoomFactor");
inline constexpr double ZoomFactorDefault = 1.0;
// The game's sound is off. Missing: on (the key is removed when the sound is turned on).
inline const QString Muted = QStringLiteral("view/muted");
inline constexpr bool MutedDefault = false;
// The Flash content is scaled to the window. Missing: FitGameToWindowDefault; only "false" is kept.
inline const QString FitGameToWindow = QStringLiteral("view/fitGameToWindow");
inline constexpr bool FitGameToWindowDefault = true;
// How the web engine draws ("gpu", "software", ...), below LAUNCHER_DRAWING_PATH. Missing: probed.
inline const QString DrawingPath = QStringLiteral("view/drawingPath");
// Whether the Flash player gets WebGL on a software rasterizer, below LAUNCHER_FLASH_WEBGL
// ("true"/"false"). Missing: on.
inline const QString SoftwareWebGL = QStringLiteral("view/softwareWebGL");
// The window's normal geometry, whether it was maximized and the name of its screen.
inline const QString WindowGeometry = QStringLiteral("window/geometry");
inline const QString WindowMaximized = QStringLiteral("window/maximized");
inline const QString WindowScreen = QStringLiteral("window/screen");
// The player allows usage statistics. Missing: UsageStatisticsDefault.
inline const QString UsageStatistics = QStringLiteral("usageStatistics");
inline constexpr bool UsageStatisticsDefault = true;
// Present while the maintenance tool runs an update started by the launcher.
inline const QString Updating = QStringLiteral("updating");
// The package version the player was last told about, so that it is announced once.
inline const QString AnnouncedVersion = QStringLiteral("update/announcedVersion");

} // namespace SettingsKeys

// Group and key names of the saved logins. They are part of the stored format: settings written
// by earlier builds are read with exactly these names.
namespace CredentialSettings {
// One array per game, named by the game name.
inline const QString CredentialsGroup = QStringLiteral("47e55cef3e9bcfbc9e5a1a1913ac7f98");
inline const QString UserNameKey = QStringLiteral("d0525454ed00ce80acfb8168b32bed27");
inline const QString PasswordKey = QStringLiteral("ded81eab7c88d4f439997a6e0b19d928");
// The entry count QSettings keeps beside an array's entries.
inline const QString ArraySizeKey = QStringLiteral("size");
// "ENCRYPTKEY" enciphered under the key in use at the last save.
inline const QString VerifierGroup = QStringLiteral("d2d773c8732aca927d6983a83a905bb1");
inline const QString VerifierKey = QStringLiteral("d2d773c8732aca927d6983a83a905bb1");
inline const QString VerifierText = QStringLiteral("ENCRYPTKEY");
inline const QString PrimaryPasswordGroup = QStringLiteral("d65e204ad1ec56b251caae17d0c441a9");
inline const QString PrimaryPasswordKey = QStringLiteral("d65e204ad1ec56b251caae17d0c441a9");
inline const QString RememberGroup = QStringLiteral("eecac6a0f98cceda7c99dd5e6d0b855f");
inline const QString RememberKey = QStringLiteral("eecac6a0f98cceda7c99dd5e6d0b855f");
// Version 4 (see datakey.h, wrappeddatakey.h, systemkeyring.h). The data key is kept in exactly
// one place. With a primary password: WrappedDataKey text, which holds the Argon2id salt and cost
// itself (no separate keys for them) and serves as the verifier. Without one: in the system
// credential store, or, where none answers, its Base64 here under PlainDataKey. DataKeyLocation
// says which ("primary", "keyring", "settings"), so that a credential store that does not answer
// on a later start is told apart from a key that never existed.
inline const QString WrappedDataKeyGroup = QStringLiteral("3469e2f863fdaad45a96798b656130ea");
inline const QString WrappedDataKeyKey = QStringLiteral("3469e2f863fdaad45a96798b656130ea");
inline const QString PlainDataKeyGroup = QStringLiteral("54284cf8363bf0b75d9ecedb108b843f");
inline const QString PlainDataKeyKey = QStringLiteral("54284cf8363bf0b75d9ecedb108b843f");
inline const QString DataKeyLocationGroup = QStringLiteral("179a37358c6ecfe21f0bfe037fa1ad69");
inline const QString DataKeyLocationKey = QStringLiteral("179a37358c6ecfe21f0bfe037fa1ad69");
// "due" once logins kept under a primary password have been moved from version 3, "shown" once
// the player has been told that copies of the earlier file reveal that password.
inline const QString EarlierLauncherNoteGroup = QStringLiteral("0769b2a9fea39d16da3e0d52c3c1e0e9");
inline const QString EarlierLauncherNoteKey = QStringLiteral("0769b2a9fea39d16da3e0d52c3c1e0e9");
// "shown" once the player has been told that the data key sits in the settings in the clear
// (no primary password and no system credential store).
inline const QString UnprotectedKeyNoteGroup = QStringLiteral("de97f1c182c32af7e5f496a54da0eff6");
inline const QString UnprotectedKeyNoteKey = QStringLiteral("de97f1c182c32af7e5f496a54da0eff6");
// The user names the player asked never to save, one list per game, named by the game name. Kept
// apart from the saved logins so that their stored format stays as it is.
inline const QString NeverSavedGroup = QStringLiteral("neverSavedLogins");
// Left behind by older builds; removed when the store is attached to the main window.
inline const QString ObsoleteKeys[] = {
    QStringLiteral("dfcbee6a9678fe405c439d5b6d978282"),
    QStringLiteral("270143ebcd70e579a9bea841ed0e7b0b"),
    QStringLiteral("vdLOkFC89J"),
};
} // namespace CredentialSettings
