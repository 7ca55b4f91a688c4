#pragma once

class QString;
class QWidget;

// The message boxes that tell the player about the saved logins as a whole.
namespace CredentialMessages {

// The saved logins cannot be read, so nothing was changed; the credentials window offers to
// start over.
void showUnreadable(QWidget *parent);
// Asks before saved logins are removed (No / Yes); true when the player confirmed.
bool confirmRemoval(QWidget *parent, const QString &title, const QString &text);

} // namespace CredentialMessages
