/*
 * Shows the credential-wide message boxes using interface texts, and blocks until the player
 * closes them.
 */
#include "credentials/credentialmessages.h"

#include "texts/interfacetext.h"

#include <QMessageBox>
#include <QPushButton>

namespace CredentialMessages {

void showUnreadable(QWidget *parent)
{
    QMessageBox::critical(parent, interfaceText(TextId::Error), interfaceText(TextId::ErrorLoadingCredentials));
}

bool confirmRemoval(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setFixedWidth(500);
    box.setText(text);
    box.addButton(interfaceText(TextId::No), QMessageBox::NoRole);
    QPushButton *yes = box.addButton(interfaceText(TextId::Yes), QMessageBox::ApplyRole);
    // Yes is the default button, so Enter confirms; closing the box any way other than Yes returns
    // false.
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace CredentialMessages
