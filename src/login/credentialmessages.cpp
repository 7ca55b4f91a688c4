#include "login/credentialmessages.h"

#include "credentials/credentialstore.h"
#include "texts/interfacetext.h"

#include <QMessageBox>
#include <QPushButton>

namespace CredentialMessages {

void showUnreadable(QWidget *parent)
{
    QMessageBox::critical(parent, interfaceText(TextId::Error), interfaceText(TextId::ErrorLoadingCredentials));
}

void showSaveFailed(QWidget *parent, int result)
{
    if (result == CredentialStore::SystemStoreUnavailable)
        QMessageBox::warning(parent, interfaceText(TextId::Error), interfaceText(TextId::CredentialStoreNotAnswering));
    else
        showUnreadable(parent);
}

bool askRetryPendingLogin(QWidget *parent)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(interfaceText(TextId::SavePasswordTitle));
    box.setText(interfaceText(TextId::CredentialStoreNotAnswering));
    box.addButton(interfaceText(TextId::Cancel), QMessageBox::RejectRole);
    QPushButton *retry = box.addButton(interfaceText(TextId::Retry), QMessageBox::AcceptRole);
    box.setDefaultButton(retry);
    box.exec();
    return box.clickedButton() == retry;
}

bool askChangeAfterEarlierLaunchers(QWidget *parent)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(interfaceText(TextId::EarlierLaunchersTitle));
    box.setText(interfaceText(TextId::EarlierLaunchersNote));
    box.addButton(interfaceText(TextId::Close), QMessageBox::RejectRole);
    QPushButton *change = box.addButton(interfaceText(TextId::ChangePrimaryPassword), QMessageBox::AcceptRole);
    box.setDefaultButton(change);
    box.exec();
    return box.clickedButton() == change;
}

bool confirmRemoval(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setFixedWidth(500);
    box.setText(text);
    box.addButton(interfaceText(TextId::No), QMessageBox::NoRole);
    QPushButton *yes = box.addButton(interfaceText(TextId::Yes), QMessageBox::ApplyRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace CredentialMessages
