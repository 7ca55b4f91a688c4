/*
 * Wraps each message about the saved logins in a modal QMessageBox built on the stack, with every
 * fixed text taken from interfaceText. exec() blocks until the player answers. Each ask or confirm
 * function then turns the clicked button into a bool or a FirstSaveChoice by comparing it with the
 * buttons it added. Only the one accepting button gives true, so closing the box answers no.
 */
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
    // Only the store's SystemStoreUnavailable code gets its own warning; every other failure code
    // is reported as unreadable logins.
    if (result == CredentialStore::SystemStoreUnavailable)
        QMessageBox::warning(parent, interfaceText(TextId::Error), interfaceText(TextId::CredentialStoreNotAnswering));
    else
        showUnreadable(parent);
}

bool askRetryPendingLogin(QWidget *parent)
{
    // A local box run by exec() is modal and destroyed on return, so the clicked button is read
    // before the function ends.
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(interfaceText(TextId::SavePasswordTitle));
    box.setText(interfaceText(TextId::CredentialStoreNotAnswering));
    box.addButton(interfaceText(TextId::Cancel), QMessageBox::RejectRole);
    QPushButton *retry = box.addButton(interfaceText(TextId::Retry), QMessageBox::AcceptRole);
    box.setDefaultButton(retry);
    box.exec();
    // Only the Retry button counts; Cancel, Esc or the title bar's close button all give false.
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
    // Change is the default, so Enter leads to the change; Close or closing the box returns false.
    box.setDefaultButton(change);
    box.exec();
    return box.clickedButton() == change;
}

bool askUpdateSavedPassword(QWidget *parent, const QString &userName)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(interfaceText(TextId::UpdatePasswordTitle));
    // The name comes from the page: shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    // The %1 in the question text takes the name; with plain text set above, any tags in a name
    // appear as literal characters.
    box.setText(interfaceText(TextId::UpdatePasswordQuestion).arg(userName));
    QPushButton *keep = box.addButton(interfaceText(TextId::KeepSavedPassword), QMessageBox::RejectRole);
    QPushButton *update = box.addButton(interfaceText(TextId::UpdatePassword), QMessageBox::AcceptRole);
    box.setDefaultButton(update);
    // Esc answers Keep, so only a click on Update replaces the saved password.
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == update;
}

bool askProtectUnprotectedKey(QWidget *parent)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(interfaceText(TextId::UnprotectedKeyTitle));
    box.setText(interfaceText(TextId::UnprotectedKeyNote));
    QPushButton *close = box.addButton(interfaceText(TextId::Close), QMessageBox::RejectRole);
    QPushButton *set = box.addButton(interfaceText(TextId::SetPrimaryPasswordButton), QMessageBox::AcceptRole);
    box.setDefaultButton(set);
    box.setEscapeButton(close);
    box.exec();
    return box.clickedButton() == set;
}

bool confirmRemoval(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setFixedWidth(500);
    box.setText(text);
    // The roles set where each button sits in the platform's order; the result rests only on
    // whether Yes was clicked.
    QPushButton *no = box.addButton(interfaceText(TextId::No), QMessageBox::NoRole);
    QPushButton *yes = box.addButton(interfaceText(TextId::Yes), QMessageBox::ApplyRole);
    // A question that deletes defaults to the safe answer.
    box.setDefaultButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

FirstSaveChoice askPrimaryPasswordBeforeFirstSave(QWidget *parent, const QString &userName)
{
    QMessageBox box(parent);
    box.setMinimumWidth(400);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(interfaceText(TextId::RememberMyCredentials));
    // The name comes from the page: shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    // With no name the box asks in general terms and the saving info becomes the main text; with a
    // name, the info moves below, joined to the shared-computer advice.
    box.setText(userName.isEmpty() ? interfaceText(TextId::SaveLoginsInfo)
                                   : interfaceText(TextId::SaveLoginQuestion).arg(userName));
    box.setInformativeText(userName.isEmpty() ? interfaceText(TextId::SharedComputerAdvice)
                                              : interfaceText(TextId::SaveLoginsInfo) + QLatin1Char(' ')
                                                    + interfaceText(TextId::SharedComputerAdvice));
    QPushButton *dontSave = box.addButton(interfaceText(TextId::DontSave), QMessageBox::RejectRole);
    // Stays null when the name is empty, so a login without a name has no Never choice; the test
    // at the end checks it before comparing.
    QPushButton *never = nullptr;
    if (!userName.isEmpty())
        never = box.addButton(interfaceText(TextId::NeverForThisAccount), QMessageBox::DestructiveRole);
    QPushButton *setPrimaryButton = box.addButton(interfaceText(TextId::SetPrimaryPasswordButton), QMessageBox::ApplyRole);
    QPushButton *save = box.addButton(interfaceText(TextId::Save), QMessageBox::AcceptRole);
    box.setDefaultButton(save);
    // Esc and the title bar's close button answer "Don't Save", never a choice that saves or
    // that lasts.
    box.setEscapeButton(dontSave);
    box.exec();
    if (box.clickedButton() == save)
        return FirstSaveChoice::Save;
    if (box.clickedButton() == setPrimaryButton)
        return FirstSaveChoice::SetPrimaryPassword;
    if (never && box.clickedButton() == never)
        return FirstSaveChoice::Never;
    // Don't Save, Esc and closing the box all end here.
    return FirstSaveChoice::DontSave;
}

bool confirmResetAfterForgottenPrimaryPassword()
{
    // No parent: the box is not tied to any window.
    QMessageBox box;
    box.setWindowTitle(interfaceText(TextId::ForgotPrimaryPasswordTitle));
    box.setFixedWidth(500);
    // Rich text lets the warning be centred and shown in red; every piece is an interface text,
    // none comes from the page.
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("<p align='center'>") + interfaceText(TextId::ResetPrimaryPasswordInfo) + QStringLiteral("<br>")
                + QStringLiteral("<p align='center'> <font color='red'>") + interfaceText(TextId::ResetRemovesLogins)
                + QStringLiteral("</font> <br>") + QStringLiteral("<p align='center'>") + interfaceText(TextId::ProceedQuestion)
                + QStringLiteral("<br>"));
    QPushButton *no = box.addButton(interfaceText(TextId::No), QMessageBox::NoRole);
    QPushButton *resetButton = box.addButton(interfaceText(TextId::YesReset), QMessageBox::ApplyRole);
    // No is the default, so Enter does not reset.
    box.setDefaultButton(no);
    box.exec();
    return box.clickedButton() == resetButton;
}

bool confirmPrimaryPasswordRemoval()
{
    QMessageBox box;
    box.setWindowTitle(interfaceText(TextId::RemovePrimaryPassword));
    box.setText(interfaceText(TextId::RemovePrimaryPasswordWarning));
    box.setFixedWidth(400);
    QPushButton *cancel = box.addButton(interfaceText(TextId::Cancel), QMessageBox::NoRole);
    QPushButton *removeIt = box.addButton(interfaceText(TextId::YesRemoveIt), QMessageBox::ApplyRole);
    // Cancel is the default; only Yes, remove it returns true.
    box.setDefaultButton(cancel);
    box.exec();
    return box.clickedButton() == removeIt;
}

} // namespace CredentialMessages
