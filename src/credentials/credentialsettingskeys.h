#pragma once

#include <QString>

// Group and key names of the credential data in the settings store. They are part of the stored
// format: settings written by earlier builds are read with exactly these names.
namespace CredentialSettings {
// One array per game, named by the game name.
inline const QString CredentialsGroup = QStringLiteral("47e55cef3e9bcfbc9e5a1a1913ac7f98");
inline const QString UserNameKey = QStringLiteral("d0525454ed00ce80acfb8168b32bed27");
inline const QString PasswordKey = QStringLiteral("ded81eab7c88d4f439997a6e0b19d928");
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
