/*
 * Owns the three primary-password dialogs, all built at once on the same parent and reached
 * through guarded pointers, so each entry point quietly does nothing once its dialog has been
 * deleted. askPrimaryPassword and showSet store a granted and a cancel action and then open their
 * dialog modally. The set dialog's success and cancel signals, and the enter dialog's accept
 * signal, run the stored action through runPending. offerPrimaryPassword routes the answer to the
 * first-save question to those actions. The forgot and remove requests pass a confirmation box
 * first.
 */
#include "login/primarypassworddialogs.h"

#include "credentials/credentialstore.h"
#include "login/briefnotice.h"
#include "login/credentialmessages.h"
#include "login/enterprimarypassworddialog.h"
#include "login/manageprimarypassworddialog.h"
#include "login/setprimarypassworddialog.h"
#include "texts/interfacetext.h"

#include <QCoreApplication>

PrimaryPasswordDialogs::PrimaryPasswordDialogs(CredentialStore *store, QWidget *parent, Qt::WindowFlags flags)
    : m_store(store)
    , m_setDialog(new SetPrimaryPasswordDialog(store, parent, flags))
    , m_enterDialog(new EnterPrimaryPasswordDialog(store, parent, flags))
    , m_manageDialog(new ManagePrimaryPasswordDialog(store, parent, flags))
{
    // Both success signals share one slot, so the stored granted action runs when either the set
    // dialog or the enter dialog succeeds.
    connect(m_setDialog, &SetPrimaryPasswordDialog::primaryPasswordSet, this, &PrimaryPasswordDialogs::runGranted);
    connect(m_setDialog, &SetPrimaryPasswordDialog::cancelled, this, &PrimaryPasswordDialogs::runCancel);
    connect(m_enterDialog, &EnterPrimaryPasswordDialog::passwordAccepted, this, &PrimaryPasswordDialogs::runGranted);
    connect(m_enterDialog, &EnterPrimaryPasswordDialog::forgotRequested, this,
            &PrimaryPasswordDialogs::resetForgottenPassword);
    connect(m_manageDialog, &ManagePrimaryPasswordDialog::removeRequested, this, &PrimaryPasswordDialogs::confirmRemoval);
}

PrimaryPasswordDialogs::~PrimaryPasswordDialogs()
{
    // Deleting widgets needs the application object, so once it is gone the dialogs are left
    // alone. A dialog already deleted with its parent yields null here, and deleting null does
    // nothing.
    if (QCoreApplication::instance()) {
        delete m_setDialog.data();
        delete m_enterDialog.data();
        delete m_manageDialog.data();
    }
}

QDialog *PrimaryPasswordDialogs::setPasswordDialog() const
{
    return m_setDialog;
}

QDialog *PrimaryPasswordDialogs::enterPasswordDialog() const
{
    return m_enterDialog;
}

QDialog *PrimaryPasswordDialogs::managePasswordDialog() const
{
    return m_manageDialog;
}

void PrimaryPasswordDialogs::reparent(QWidget *parent, Qt::WindowFlags flags)
{
    // A dialog that was deleted along with an earlier parent is skipped.
    for (QDialog *dialog : {setPasswordDialog(), enterPasswordDialog(), managePasswordDialog()}) {
        if (dialog)
            dialog->setParent(parent, flags);
    }
}

void PrimaryPasswordDialogs::runPending(Action &action)
{
    if (!action)
        return;
    m_callbackReplaced = false;
    // If the running action calls askPrimaryPassword or showSet, the slot receives a new action
    // and m_callbackReplaced becomes true. The copy keeps the running function alive while that
    // happens, and the slot is then left holding the new action instead of being cleared.
    const Action current = action;  // the action may store a new one in its own slot
    current();
    if (!m_callbackReplaced)
        action = Action();
}

void PrimaryPasswordDialogs::runGranted()
{
    runPending(m_onGranted);
}

void PrimaryPasswordDialogs::runCancel()
{
    runPending(m_onCancel);
}

void PrimaryPasswordDialogs::askPrimaryPassword(const Action &onGrantedAction, const Action &onCancelAction)
{
    if (!m_enterDialog)
        return;
    m_onGranted = onGrantedAction;
    m_onCancel = onCancelAction;
    m_callbackReplaced = true;
    m_enterDialog->execEmpty();
}

void PrimaryPasswordDialogs::showSet(const Action &onDone, const Action &onCancelAction)
{
    if (!m_setDialog)
        return;
    m_onGranted = onDone;
    m_onCancel = onCancelAction;
    m_callbackReplaced = true;
    m_setDialog->execEmpty();
}

void PrimaryPasswordDialogs::showManage()
{
    if (m_manageDialog)
        m_manageDialog->showEmpty();
}

void PrimaryPasswordDialogs::offerPrimaryPassword(const Action &onGrantedAction, const Action &onDeclinedAction,
                                                  const QString &userName, const Action &onNeverAction)
{
    if (!m_setDialog)
        return;  // the main window is gone

    // Only the first save is asked about: with one or more stored logins, the granted action runs
    // at once.
    if (m_store->storedLoginCount() > 0) {
        onGrantedAction();
        return;
    }

    // The name is passed only when there is a never action; otherwise an empty name goes to the
    // question.
    switch (CredentialMessages::askPrimaryPasswordBeforeFirstSave(m_setDialog->parentWidget(),
                                                                  onNeverAction ? userName : QString())) {
    case CredentialMessages::FirstSaveChoice::SetPrimaryPassword:
        showSet(onGrantedAction, onDeclinedAction);
        break;
    case CredentialMessages::FirstSaveChoice::Save:
        onGrantedAction();
        break;
    case CredentialMessages::FirstSaveChoice::Never:
        onNeverAction();
        break;
    case CredentialMessages::FirstSaveChoice::DontSave:
        if (onDeclinedAction)
            onDeclinedAction();
        break;
    }
}

void PrimaryPasswordDialogs::resetForgottenPassword()
{
    if (!CredentialMessages::confirmResetAfterForgottenPrimaryPassword())
        return;
    // The logins are reset before the dialog closes, so the modal exec inside askPrimaryPassword
    // returns with the saved logins already gone.
    m_store->resetSavedLogins();
    if (m_enterDialog) {
        m_enterDialog->close();
        BriefNotice::show(m_enterDialog->parentWidget(), interfaceText(TextId::SavedLoginsResetNotice));
    }
}

void PrimaryPasswordDialogs::confirmRemoval()
{
    if (CredentialMessages::confirmPrimaryPasswordRemoval() && m_manageDialog)
        m_manageDialog->removePrimaryPassword();
}
