#pragma once

class QWidget;

// The message boxes that tell the player about the saved logins as a whole.
namespace CredentialMessages {

// The saved logins cannot be read, so nothing was changed; the credentials window offers to
// start over.
void showUnreadable(QWidget *parent);
// Asks before every saved login is removed; true when the player confirmed.
bool confirmRemoveAll(QWidget *parent);

} // namespace CredentialMessages
