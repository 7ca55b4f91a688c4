#pragma once

#include <QString>

// The catalogue ids of the launcher's short interface texts; the numbers are the catalogue's.
enum class TextId {
    UpdateAvailable = 1,
    Loading = 2,
    ViewSavedLogins = 3,
    MyCredentials = 4,
    ManageSavedPasswords = 5,
    DeleteSavedPasswords = 6,
    DeleteAllConfirm = 7,
    Edit = 8,
    Remove = 9,
    AreYouSure = 10,
    SavePasswordTitle = 11,
    SavePasswordQuestion = 12,
    ChangeDecisionHint = 13,
    Confirm = 14,
    EditTitle = 15,
    Username = 16,
    Password = 17,
    Add = 18,
    Cancel = 19,
    SetPrimaryPasswordTitle = 20,
    SetPrimaryPasswordInfo = 21,
    Set = 22,
    SetCancel = 23,
    NewPrimaryPassword = 24,
    ConfirmPrimaryPassword = 25,
    PrimaryPasswordsDoNotMatch = 26,
    PasswordRequired = 27,
    EnterPrimaryPasswordPrompt = 28,
    ForgotPrimaryPasswordLink = 29,
    Ok = 30,
    EnterPrimaryPassword = 31,
    IncorrectPrimaryPassword = 32,
    ForgotPrimaryPasswordTitle = 33,
    ResetPrimaryPasswordInfo = 34,
    RememberMyCredentials = 35,
    SaveLoginsInfo = 36,
    ContinueWithoutPrimaryPassword = 37,
    SetPrimaryPasswordButton = 38,
    FileMenu = 39,
    Home = 40,
    Quit = 41,
    ViewMenu = 42,
    FullScreen = 43,
    ZoomIn = 44,
    ZoomOut = 45,
    Minimize = 46,
    SettingsMenu = 47,
    Passwords = 48,
    ClearCache = 49,
    CacheCleared = 50,
    ReloadCurrentPage = 51,
    SetPrimaryPasswordAction = 52,
    SharedComputerHint = 53,
    ManagePrimaryPassword = 54,
    AddCredentials = 55,
    PrimaryPasswordMenu = 56,
    RemovePrimaryPassword = 57,
    ChangePrimaryPassword = 58,
    YesRemoveIt = 59,
    ResetRemovesLogins = 60,
    ProceedQuestion = 61,
    No = 62,
    YesReset = 63,
    SharedComputerAdvice = 64,
    Yes = 65,
    Save = 66,
    Error = 67,
    ErrorLoadingCredentials = 68,
    RemovePrimaryPasswordWarning = 69,
    Close = 70,
    NoPrimaryPasswordEntered = 71,
    Forward = 72,
    Back = 73,
    Reload = 74,
    Stop = 75,
    Copy = 76,
    Paste = 77,
    CheckingPrimaryPassword = 78,
    ProtectingSavedLogins = 79,
    SavedLoginsDamaged = 80,
    CredentialStoreNotAnswering = 81,
    Retry = 82,
    EarlierLaunchersTitle = 83,
    EarlierLaunchersNote = 84,
    FullScreenHint = 85,
    PrimaryPasswordSetNotice = 86,
    PrimaryPasswordChangedNotice = 87,
    PrimaryPasswordRemovedNotice = 88,
    SavedLoginsResetNotice = 89,
    DontSave = 90,
    UpdatePasswordTitle = 91,
    UpdatePasswordQuestion = 92,
    UpdatePassword = 93,
    KeepSavedPassword = 94,
    UnprotectedKeyTitle = 95,
    UnprotectedKeyNote = 96,
    NoSavedLogins = 97,
    ShowPassword = 98,
    HidePassword = 99,
};

// The launcher's short interface texts by catalogue id (1 to 99), translated at the moment they are
// asked for (context "QObject"). Any other id gives the untranslated "unknown".
QString interfaceText(int id);
inline QString interfaceText(TextId id)
{
    return interfaceText(int(id));
}

// The language the interface texts are shown in, as a BCP 47 code ("de"); "en" until the start-up
// step has installed a catalogue of another language.
QString interfaceLanguage();
// Set by the start-up step; an empty code means the texts as written (English).
void setInterfaceLanguage(const QString &code);

// Number of entries in the catalogue.
constexpr int interfaceTextCount = 99;
