/*
 * Changes or removes the primary password in a modeless dialog opened by showEmpty(). Both Change
 * and Remove first check the current password through DerivationProgress. Change then checks the
 * new pair with newPasswordProblem and derives the new key. Remove only emits removeRequested,
 * leaving the owner to act and call removePrimaryPassword(). Each success closes the dialog and
 * leaves a BriefNotice on its parent window.
 */
#include "login/manageprimarypassworddialog.h"

#include "credentials/credentialstore.h"
#include "login/briefnotice.h"
#include "login/passworddialogparts.h"
#include "texts/interfacetext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace PasswordDialogParts;

ManagePrimaryPasswordDialog::ManagePrimaryPasswordDialog(CredentialStore *store, QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , m_store(store)
    , m_progress(this)
{
    createFields();
    createButtons();
    createLayout();
    createConnections();
}

void ManagePrimaryPasswordDialog::createFields()
{
    m_currentEdit = createPasswordEdit(QStringLiteral("manageCurrentEdit"), interfaceText(TextId::EnterPrimaryPassword));
    m_currentErrorLabel = createErrorLabel(QStringLiteral("manageCurrentErrorLabel"));
    m_newEdit = createPasswordEdit(QStringLiteral("manageNewEdit"), interfaceText(TextId::NewPrimaryPassword));
    m_confirmEdit = createPasswordEdit(QStringLiteral("manageConfirmEdit"), interfaceText(TextId::ConfirmPrimaryPassword));
    m_newErrorLabel = createErrorLabel(QStringLiteral("manageNewErrorLabel"));
    // One width for the three fields keeps them lined up in the centred layout.
    for (QLineEdit *edit : {m_currentEdit, m_newEdit, m_confirmEdit})
        edit->setFixedWidth(400);
}

void ManagePrimaryPasswordDialog::createButtons()
{
    m_removeButton = createButton(QStringLiteral("removeButton"), interfaceText(TextId::RemovePrimaryPassword));
    m_changeButton = createButton(QStringLiteral("changeButton"), interfaceText(TextId::ChangePrimaryPassword));
    m_closeButton = createButton(QStringLiteral("manageCloseButton"), interfaceText(TextId::Close));
    // Enter applies what the player filled in.
    m_changeButton->setDefault(true);
    keepOffTheKeyboard(m_removeButton);
}

void ManagePrimaryPasswordDialog::createLayout()
{
    auto *layout = new QVBoxLayout;
    addLabelledField(layout, m_currentEdit, Qt::AlignCenter);
    layout->addWidget(m_currentErrorLabel, 0, Qt::AlignCenter);
    addLabelledField(layout, m_newEdit, Qt::AlignCenter);
    addLabelledField(layout, m_confirmEdit, Qt::AlignCenter);
    layout->addWidget(m_newErrorLabel, 0, Qt::AlignCenter);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->addWidget(m_removeButton);
    buttons->addWidget(m_changeButton);
    buttons->addWidget(m_closeButton);
    finishDialog(this, interfaceText(TextId::ManagePrimaryPassword), layout, m_progress, buttons);
}

void ManagePrimaryPasswordDialog::createConnections()
{
    connect(m_changeButton, &QPushButton::clicked, this, &ManagePrimaryPasswordDialog::changeClicked);
    connect(m_removeButton, &QPushButton::clicked, this, &ManagePrimaryPasswordDialog::removeClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
}

void ManagePrimaryPasswordDialog::showEmpty()
{
    m_currentEdit->clear();
    m_newEdit->clear();
    m_confirmEdit->clear();
    m_currentErrorLabel->clear();
    m_newErrorLabel->clear();
    m_closeButton->setFocus(Qt::OtherFocusReason);
    m_newEdit->deselect();
    m_confirmEdit->deselect();
    m_currentEdit->setFocus(Qt::OtherFocusReason);
    // show() rather than exec(): the dialog is modeless and this returns at once.
    show();
}

int ManagePrimaryPasswordDialog::verifyCurrentPassword()
{
    const QString password = m_currentEdit->text();
    const int result = m_progress.verifyPrimaryPassword(m_store, password);
    // Only a positive result is a failure to show. -1 means the dialog went away, so nothing of it
    // is touched, and 0 is a match.
    if (result > 0) {
        m_currentErrorLabel->setText(unlockFailureText(result));
        // The next try replaces the wrong one.
        m_currentEdit->setFocus(Qt::OtherFocusReason);
        m_currentEdit->selectAll();
    }
    return result;
}

void ManagePrimaryPasswordDialog::changeClicked()
{
    // Any non-zero result stops here: a failure already shows its reason, and -1 means the dialog
    // is gone.
    if (verifyCurrentPassword() != 0)
        return;
    m_currentErrorLabel->clear();
    const QString problem = newPasswordProblem(m_newEdit, m_confirmEdit);
    // An empty problem clears an earlier message; a non-empty one stops before any key is derived.
    m_newErrorLabel->setText(problem);
    if (!problem.isEmpty())
        return;
    const QString password = m_newEdit->text();
    const int result = m_progress.setPrimaryPassword(m_store, password);
    // 0 closes the dialog with a notice, and a positive code shows the unreadable-logins text. -1,
    // a dialog gone during derivation, touches nothing.
    if (result == 0) {
        close();
        BriefNotice::show(parentWidget(), interfaceText(TextId::PrimaryPasswordChangedNotice));
    } else if (result > 0) {
        m_newErrorLabel->setText(interfaceText(TextId::ErrorLoadingCredentials));
    }
}

void ManagePrimaryPasswordDialog::removeClicked()
{
    if (verifyCurrentPassword() != 0)
        return;
    m_currentErrorLabel->clear();
    // The removal itself is left to whoever handles the signal, through removePrimaryPassword().
    emit removeRequested();
}

void ManagePrimaryPasswordDialog::removePrimaryPassword()
{
    // Called directly, not through DerivationProgress, so the dialog is not set busy during the
    // removal.
    const int result = m_store->primaryPassword().remove();
    // The system store not answering gets its own text; any other non-zero result is shown as
    // unreadable logins, and the dialog stays open.
    if (result == 0) {
        close();
        BriefNotice::show(parentWidget(), interfaceText(TextId::PrimaryPasswordRemovedNotice));
    }
    else if (result == CredentialStore::SystemStoreUnavailable)
        m_currentErrorLabel->setText(interfaceText(TextId::CredentialStoreNotAnswering));
    else
        m_currentErrorLabel->setText(interfaceText(TextId::ErrorLoadingCredentials));
}
