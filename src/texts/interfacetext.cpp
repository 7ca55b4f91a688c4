/*
 * Maps the launcher's numbered interface texts to English source strings and translates each one
 * at the moment it is asked for. The strings are marked with QT_TRANSLATE_NOOP under the context
 * "QObject", which lets the translation tools extract them without translating them here.
 * interfaceText then looks them up through QObject::tr in that same context, so whichever
 * translator is installed at call time decides the result. Ids are counted from 1, so id n reads
 * entry n-1 of the table. The interface language code is kept on its own, beside the translation
 * lookup: setInterfaceLanguage stores it and interfaceLanguage reports it, but interfaceText never
 * reads it.
 */
#include "texts/interfacetext.h"

#include <QObject>

namespace {
// Index 0 is id 1. Several ids share a source text (and with it one translation).
const char *const kSourceTexts[interfaceTextCount] = {
    QT_TRANSLATE_NOOP("QObject", "An update is available. Please update the application before proceeding."),
    QT_TRANSLATE_NOOP("QObject", "Loading..."),
    QT_TRANSLATE_NOOP("QObject", "View Saved Logins"),
    QT_TRANSLATE_NOOP("QObject", "My Credentials"),
    QT_TRANSLATE_NOOP("QObject", "Manage Saved Passwords"),
    QT_TRANSLATE_NOOP("QObject", "Delete Saved Passwords"),
    QT_TRANSLATE_NOOP("QObject", "Are you sure you want to delete all saved passwords?"),
    QT_TRANSLATE_NOOP("QObject", "Edit"),
    QT_TRANSLATE_NOOP("QObject", "Remove"),
    QT_TRANSLATE_NOOP("QObject", "Are you sure?"),
    QT_TRANSLATE_NOOP("QObject", "Save Password"),
    QT_TRANSLATE_NOOP("QObject", "Do you want to save the password for this user?"),
    QT_TRANSLATE_NOOP("QObject", "You can change your decision from the Password Manager under file menu"),
    QT_TRANSLATE_NOOP("QObject", "Confirm"),
    QT_TRANSLATE_NOOP("QObject", "Edit"),
    QT_TRANSLATE_NOOP("QObject", "Username"),
    QT_TRANSLATE_NOOP("QObject", "Password"),
    QT_TRANSLATE_NOOP("QObject", "Add"),
    QT_TRANSLATE_NOOP("QObject", "Cancel"),
    QT_TRANSLATE_NOOP("QObject", "Set Primary Password"),
    QT_TRANSLATE_NOOP("QObject", "Set a Primary Password to protect your credentials on this computer."),
    QT_TRANSLATE_NOOP("QObject", "Set"),
    QT_TRANSLATE_NOOP("QObject", "Cancel"),
    QT_TRANSLATE_NOOP("QObject", "New Primary Password"),
    QT_TRANSLATE_NOOP("QObject", "Confirm Primary Password"),
    QT_TRANSLATE_NOOP("QObject", "Primary Passwords entered do not match"),
    QT_TRANSLATE_NOOP("QObject", "Password Required"),
    QT_TRANSLATE_NOOP("QObject", "Please enter your Primary Password"),
    QT_TRANSLATE_NOOP("QObject", "Forgot Primary Password?"),
    QT_TRANSLATE_NOOP("QObject", "Ok"),
    QT_TRANSLATE_NOOP("QObject", "Enter Primary Password"),
    QT_TRANSLATE_NOOP("QObject", "Incorrect Primary Password entered"),
    QT_TRANSLATE_NOOP("QObject", "Forgot Primary Password"),
    QT_TRANSLATE_NOOP("QObject", "You can reset the Primary Password."),
    QT_TRANSLATE_NOOP("QObject", "Remember My Credentials"),
    QT_TRANSLATE_NOOP("QObject", "We can save usernames and passwords that you use to access the game."),
    QT_TRANSLATE_NOOP("QObject", "Continue without Primary Password"),
    QT_TRANSLATE_NOOP("QObject", "Set Primary Password"),
    QT_TRANSLATE_NOOP("QObject", "&File"),
    QT_TRANSLATE_NOOP("QObject", "Home"),
    QT_TRANSLATE_NOOP("QObject", "Quit"),
    QT_TRANSLATE_NOOP("QObject", "&View"),
    QT_TRANSLATE_NOOP("QObject", "Full Screen"),
    QT_TRANSLATE_NOOP("QObject", "Zoom In"),
    QT_TRANSLATE_NOOP("QObject", "Zoom Out"),
    QT_TRANSLATE_NOOP("QObject", "Minimize"),
    QT_TRANSLATE_NOOP("QObject", "&Settings"),
    QT_TRANSLATE_NOOP("QObject", "Passwords"),
    QT_TRANSLATE_NOOP("QObject", "Clear Cache"),
    QT_TRANSLATE_NOOP("QObject", "Cache is cleared"),
    QT_TRANSLATE_NOOP("QObject", "Reload current page"),
    QT_TRANSLATE_NOOP("QObject", "Set Primary Password"),
    QT_TRANSLATE_NOOP("QObject", "If you share your computer with anyone, it is recommended that you use a primary password."),
    QT_TRANSLATE_NOOP("QObject", "Manage Primary Password"),
    QT_TRANSLATE_NOOP("QObject", "Add Credentials"),
    QT_TRANSLATE_NOOP("QObject", "Primary Password"),
    QT_TRANSLATE_NOOP("QObject", "Remove Primary Password"),
    QT_TRANSLATE_NOOP("QObject", "Change Primary Password"),
    QT_TRANSLATE_NOOP("QObject", "Yes, Remove it"),
    QT_TRANSLATE_NOOP("QObject", "Resetting your Primary Password will remove all of your saved usernames and passwords."),
    QT_TRANSLATE_NOOP("QObject", "Do you want to proceeed?"),
    QT_TRANSLATE_NOOP("QObject", "No"),
    QT_TRANSLATE_NOOP("QObject", "Yes, Reset"),
    QT_TRANSLATE_NOOP("QObject", "If you share your computer with anyone, it is recommended that you use a Primary Password."),
    QT_TRANSLATE_NOOP("QObject", "Yes"),
    QT_TRANSLATE_NOOP("QObject", "Save"),
    QT_TRANSLATE_NOOP("QObject", "Error"),
    QT_TRANSLATE_NOOP("QObject", "Error loading credentials. Please clear all your credentials and try again."),
    QT_TRANSLATE_NOOP("QObject", "If you remove your Primary Password your credentials will not be protected in case your computer is compromised."),
    QT_TRANSLATE_NOOP("QObject", "Close"),
    QT_TRANSLATE_NOOP("QObject", "No Primary Password entered"),
    QT_TRANSLATE_NOOP("QObject", "Forward"),
    QT_TRANSLATE_NOOP("QObject", "Back"),
    QT_TRANSLATE_NOOP("QObject", "Reload"),
    QT_TRANSLATE_NOOP("QObject", "Stop"),
    QT_TRANSLATE_NOOP("QObject", "Copy"),
    QT_TRANSLATE_NOOP("QObject", "Paste"),
    QT_TRANSLATE_NOOP("QObject", "Checking the Primary Password, please wait..."),
    QT_TRANSLATE_NOOP("QObject", "Protecting your saved logins, please wait..."),
    QT_TRANSLATE_NOOP("QObject", "The saved logins are damaged and cannot be opened. This does not mean that the Primary Password is wrong."),
    QT_TRANSLATE_NOOP("QObject", "The system's credential store did not answer or refused access, so nothing was saved. Make sure that it is running and unlocked, then try again."),
    QT_TRANSLATE_NOOP("QObject", "Retry"),
    QT_TRANSLATE_NOOP("QObject", "Protect Your Primary Password"),
    QT_TRANSLATE_NOOP("QObject", "Your saved logins are now stored in a stronger format. Copies of the settings file written by earlier versions of the launcher (for example in backups) still reveal your Primary Password to anyone who has them. If such a copy may exist, change your Primary Password now."),
    QT_TRANSLATE_NOOP("QObject", "Press F11 to leave full screen"),
    QT_TRANSLATE_NOOP("QObject", "Primary Password set"),
    QT_TRANSLATE_NOOP("QObject", "Primary Password changed"),
    QT_TRANSLATE_NOOP("QObject", "Primary Password removed"),
    QT_TRANSLATE_NOOP("QObject", "Saved logins and Primary Password reset"),
    QT_TRANSLATE_NOOP("QObject", "Mute"),
    QT_TRANSLATE_NOOP("QObject", "Stay"),
    QT_TRANSLATE_NOOP("QObject", "The game is still running. Do you really want to quit?"),
    QT_TRANSLATE_NOOP("QObject", "Keyboard Shortcuts"),
    QT_TRANSLATE_NOOP("QObject", "Actual Size"),
    QT_TRANSLATE_NOOP("QObject", "Zoom %1%"),
    QT_TRANSLATE_NOOP("QObject", "Leave the page's full screen"),
    QT_TRANSLATE_NOOP("QObject", "Reload the page (not during the game)"),
    QT_TRANSLATE_NOOP("QObject", "Ctrl+Mouse Wheel"),
    QT_TRANSLATE_NOOP("QObject", "Zoom In or Out"),
    QT_TRANSLATE_NOOP("QObject", "Don't Save"),
    QT_TRANSLATE_NOOP("QObject", "Update Saved Password"),
    QT_TRANSLATE_NOOP("QObject", "You logged in as %1 with a different password than the saved one. Do you want to update the saved password?"),
    QT_TRANSLATE_NOOP("QObject", "Update"),
    QT_TRANSLATE_NOOP("QObject", "Keep the Saved One"),
    QT_TRANSLATE_NOOP("QObject", "Protect Your Saved Logins"),
    QT_TRANSLATE_NOOP("QObject", "This computer has no credential store, so the key that protects your saved logins is kept in the launcher's settings file. Anyone who can read your files can read your saved passwords. Set a Primary Password to protect them."),
    QT_TRANSLATE_NOOP("QObject", "No saved logins yet. The launcher offers to save a login when you log in to the game."),
    QT_TRANSLATE_NOOP("QObject", "Show"),
    QT_TRANSLATE_NOOP("QObject", "Hide"),
    QT_TRANSLATE_NOOP("QObject", "About %1"),
    QT_TRANSLATE_NOOP("QObject", "Copy Diagnostics"),
    QT_TRANSLATE_NOOP("QObject", "The diagnostics are on the clipboard."),
    QT_TRANSLATE_NOOP("QObject", "Send Usage Statistics"),
    QT_TRANSLATE_NOOP("QObject", "Trying again in %1 s"),
    QT_TRANSLATE_NOOP("QObject", "Trying again..."),
    QT_TRANSLATE_NOOP("QObject", "Launcher version %1"),
    QT_TRANSLATE_NOOP("QObject", "Flash player: %1"),
    QT_TRANSLATE_NOOP("QObject", "Software Licences"),
    QT_TRANSLATE_NOOP("QObject", "Usage Statistics"),
    QT_TRANSLATE_NOOP("QObject", "While usage statistics are on, the launcher sends these events to %1:"),
    QT_TRANSLATE_NOOP("QObject", "Usage statistics are off: the launcher sends nothing."),
    QT_TRANSLATE_NOOP("QObject", "The user ID is the instance and user number from the installer. No name, password or page content is sent."),
    QT_TRANSLATE_NOOP("QObject", "You can turn them on or off under Settings > Send Usage Statistics."),
    QT_TRANSLATE_NOOP("QObject", "This build names no analytics service, so nothing is sent."),
};
}

namespace {
// Empty until setInterfaceLanguage stores a code, and empty again when it stores an empty one.
// interfaceLanguage reports both cases as "en".
QString g_interfaceLanguage;
}

// Reports the stored code, falling back to English when nothing has been stored, so callers always
// get a non-empty code.
QString interfaceLanguage()
{
    // For example, after setInterfaceLanguage("de") this gives "de", and after
    // setInterfaceLanguage("") it gives "en" again.
    return g_interfaceLanguage.isEmpty() ? QStringLiteral("en") : g_interfaceLanguage;
}

// Stores the code as given, with no check of its form. It only changes what interfaceLanguage
// reports; it does not install or change the translator that interfaceText goes through.
void setInterfaceLanguage(const QString &code)
{
    // A later call replaces the earlier code, so the last call wins.
    g_interfaceLanguage = code;
}

// The result depends on the translators installed when this is called, not when the text was first
// shown. A caller that keeps a returned string must ask again after the language changes.
QString interfaceText(int id)
{
    // The valid ids are 1 to interfaceTextCount. An id of 0, a negative id or 100 gives the
    // literal "unknown", which is not passed through tr and so stays English in every language.
    if (id < 1 || id > interfaceTextCount)
        return QStringLiteral("unknown");
    // The context given to tr must be the same "QObject" used in QT_TRANSLATE_NOOP, or the
    // catalogue entry would not be found. For example, id 19 (Cancel) reads entry 18 and id 23
    // (SetCancel) reads entry 22. Both hold "Cancel", so they always share one translation; the
    // same holds for ids 8 and 15 ("Edit"). Giving one of them its own wording means changing its
    // source text.
    return QObject::tr(kSourceTexts[id - 1]);
}
