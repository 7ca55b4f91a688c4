#pragma once

class QString;
class QWidget;

// The message boxes that tell the player about the saved logins as a whole.
namespace CredentialMessages {

// The saved logins cannot be read, so nothing was changed; the credentials window offers to
// start over.
void showUnreadable(QWidget *parent);
// Why a change of the saved logins failed (a CredentialStore result code): the system's
// credential store did not answer, or the saved logins cannot be read.
void showSaveFailed(QWidget *parent, int result);
// The system's credential store did not answer, so the login is still waiting; true when the
// player asks to try again.
bool askRetryPendingLogin(QWidget *parent);
// Logins kept under a primary password have been moved from the earlier format: copies of the
// earlier settings file reveal that password. True when the player wants to change it now.
bool askChangeAfterEarlierLaunchers(QWidget *parent);
// The player logged in with a saved name and another password than the saved one; true when
// the saved password is to be updated (Esc or closing keeps the saved one).
bool askUpdateSavedPassword(QWidget *parent, const QString &userName);
// The key of the saved logins sits in the settings file as it is, because the system has no
// credential store. True when the player wants to set a primary password now.
bool askProtectUnprotectedKey(QWidget *parent);
// Asks before saved logins are removed (No / Yes); true when the player confirmed.
bool confirmRemoval(QWidget *parent, const QString &title, const QString &text);

// Before the first login is saved: save it (the default), set a primary password first, not this
// time, or never for this account (offered only where the login has a name, which the question
// shows). Esc or closing the box does not save, for this login only.
enum class FirstSaveChoice { SetPrimaryPassword, Save, DontSave, Never };
FirstSaveChoice askPrimaryPasswordBeforeFirstSave(QWidget *parent, const QString &userName);
// Resetting, for a player who forgot the primary password, removes every saved login; true when
// the player wants that.
bool confirmResetAfterForgottenPrimaryPassword();
// The saved logins lose their protection; true when the player confirmed.
bool confirmPrimaryPasswordRemoval();

} // namespace CredentialMessages
